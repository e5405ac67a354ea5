#pragma once

#include "data/sql/backend.h"
#include "data/sql/connectionprofile.h"
#include "diagnostics.h"
#include "tlsrelay.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace b2b::tds {

struct BatchStatement;

// The session with the ERP's SQL Server over FreeTDS db-lib (TDS 7.4,
// client charset UTF-8, no freetds.conf needed). Unless the settings say
// Encrypt=off, db-lib reaches the server through a TlsRelay of the
// session's own, which carries the session inside TLS (tlsrelay.h). Statements travel through
// sp_executesql with typed parameters; procedures are called by RPC, or
// through sp_executesql when an argument is an empty text. Several calls of
// a batch go as one sp_executesql (batchstatement.h: db-lib sends one RPC
// per request). Transactions are begun and ended by statements, since
// db-lib has no transaction manager requests.
//
// A connection found dead after an operation is closed and reported as a
// ConnectionLostError, so that the owner can open it again and knows that
// the answer never arrived.
class TdsBackend : public sql::Backend {
public:
    TdsBackend(const sql::ConnectionProfile &profile, const sql::BackendOptions &options);
    ~TdsBackend() override;

    TdsBackend(const TdsBackend &) = delete;
    TdsBackend &operator=(const TdsBackend &) = delete;

    void open() override;
    void close() override;
    // An interrupted session counts as closed: the next open() makes a new one.
    bool isOpen() const override { return m_connection != nullptr && !m_interrupted; }

    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params) override;
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params) override;
    // The rows go to `rows` as dbnextrow() gives them.
    sql::ExecResult executeInto(const QString &statement, const sql::ParameterList &params,
                                sql::RowSink &rows) override;
    sql::ExecResult callProcedureInto(const QString &name, sql::ParameterList &params,
                                      sql::RowSink &rows) override;
    // A chunk of one call goes as that call alone; a chunk of several as
    // one sp_executesql request (see batchstatement.h).
    QList<sql::ExecResult> executeBatch(QList<sql::Call> &calls) override;
    // Sends a batch already written from the calls (BatchWriter, all of them
    // in one request) as it is, and hands each call its results, counts,
    // return status and outputs, as executeBatch does. The gateway runs the
    // batch it has compared with the client's this way, without writing it
    // again.
    QList<sql::ExecResult> executeWrittenBatch(const BatchStatement &batch,
                                               QList<sql::Call> &calls);
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() noexcept override;
    bool inTransaction() const override { return m_inTransaction; }
    void setCommandTimeout(int seconds) override;

    // Shuts db-lib's socket down: the command waiting for its answer ends at
    // once with the session lost, and the next command opens a new one.
    // db-lib offers no cancel that another thread may send: dbcancel() also
    // reads the rest of the answer, on the thread that waits for it, and
    // the check of dbsetinterrupt() is asked only once a second. With the
    // simulator's 500 ms answers a new session costs a login, less than
    // waiting out a query the dealer no longer wants.
    void interrupt() noexcept override;
    QString kind() const override { return QStringLiteral("sqlserver"); }

private:
    struct RpcArgument;

    tds_dblib_dbprocess *openConnection();
    void applyCommandTimeout();
    // `rows`, when set, takes the first result set's rows (executeInto()).
    sql::ExecResult runStatement(const QString &statement, const sql::ParameterList &params,
                                 sql::RowSink *rows);
    sql::ExecResult runProcedure(const QString &name, sql::ParameterList &params,
                                 sql::RowSink *rows);
    void runBatch(const QString &statement, sql::ExecResult &result, sql::RowSink *rows = nullptr);
    void runStatementRpc(const QString &statement, const QList<sql::Parameter> &parameters,
                         sql::ExecResult &result, sql::RowSink *rows = nullptr);
    void sendRpc(const QByteArray &procedure, QList<RpcArgument> &arguments);
    sql::ExecResult runCall(sql::Call &call);
    void readResults(sql::ExecResult &result, sql::RowSink *rows = nullptr);
    // Reads the results of a request; `endOfCall` is handed the end marker
    // of each call of a batch (see batchstatement.h), else null. `rows`,
    // when set, takes the rows of the first result set, which then stays
    // in the result with its columns alone.
    void readResultStream(sql::ExecResult *&current,
                          const std::function<void(const sql::ResultSet &)> &endOfCall,
                          sql::RowSink *rows = nullptr);
    // `returnStatusName` names the output variable that holds the return
    // status of a procedure called through a statement; empty for RPC calls.
    void readOutputParameters(sql::ParameterList &params, sql::ExecResult &result,
                              const QString &returnStatusName);
    // How far a request had got when it failed, which decides how the
    // connection is made ready for the next one.
    enum class Stage {
        Building, // nothing has left the client yet
        Sending,  // part of the request may sit in the library's buffer
        Answered, // the server has the request; its results may be pending
    };
    // Throws when the operation failed: a dead connection is closed first.
    void checkSucceeded(bool succeeded, Stage stage = Stage::Answered);
    [[noreturn]] void fail(Stage stage);

    sql::ConnectionProfile m_profile;
    sql::BackendOptions m_options;
    Diagnostics m_diagnostics;
    tds_dblib_dbprocess *m_connection = nullptr;
    // db-lib's socket of the open session, -1 without one; held under
    // m_socketLock, since interrupt() comes from another thread.
    int m_socket = -1;
    std::mutex m_socketLock;
    std::atomic<bool> m_interrupted = false;
    // Carries the session when it is encrypted; ends after db-lib's connection.
    std::unique_ptr<TlsRelay> m_relay;
    int m_commandTimeoutSeconds = 0; // 0: the installation's query time-out
    bool m_inTransaction = false;
};

} // namespace b2b::tds
