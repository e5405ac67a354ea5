#pragma once

#include "applocks.h"
#include "data/sql/parameter.h"
#include "data/tds/tls/tlsendpoint.h"
#include "requestlog.h"
#include "serverconfig.h"
#include "tdsserver/packets.h"
#include "tdsserver/requests.h"
#include "tdsserver/response.h"
#include "tdsserver/statementtext.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <memory>
#include <mutex>

namespace b2b::sqlite {
class ProcedureCatalog;
class SqliteBackend;
struct ProcedureCall;
} // namespace b2b::sqlite

namespace b2b::erpsim {

// What all connections of one server share.
struct ServerContext {
    explicit ServerContext(ServerConfig configuration);

    ServerConfig config;
    RequestLog log;
    // The certificate of an encrypting server, loaded once for all
    // connections; null when it offers no encryption.
    std::unique_ptr<tdstls::ServerCredentials> credentials;
    std::atomic<int> requestCount{0};
    std::shared_ptr<const sqlite::ProcedureCatalog> catalog;
    AppLocks locks;

    // Requests by connection id, so that a benchmark can count what one
    // client's action cost while other connections come and go.
    // Returns the request's number over all connections.
    int countRequest(int connectionId);
    QHash<int, int> requestCounts() const;

    // Faults may be added while the server runs (by request number), so that
    // a test can aim at the requests of one action after a connection is up.
    void addFaults(const FaultPlan &faults);
    bool dropsRequest(int number) const;
    bool losesAnswer(int number) const;
    std::optional<ServerMessage> failureFor(int number) const;

private:
    mutable std::mutex m_faultsMutex;
    mutable std::mutex m_countsMutex;
    QHash<int, int> m_requestCounts;
};

// One client connection's conversation, apart from its socket: it takes
// each client message and gives the answer to send. PRELOGIN and LOGIN7
// come first; after the login, batches, RPCs, transaction requests and
// attentions. The session has its own connection to the database file.
class Session {
public:
    Session(ServerContext &context, int connectionId);
    ~Session();

    // What the PRELOGIN answer agreed on: after it, the TLS handshake.
    enum class Encryption { None, Session, LoginOnly };
    struct Reply {
        QByteArray tokens; // the answer's token stream (or PRELOGIN data)
        bool send = true;
        bool close = false; // close the connection after sending
        Encryption encryption = Encryption::None;
    };
    Reply handle(const Message &message);

    // Whether the requests now arrive encrypted; every log entry says so.
    void setEncrypted(bool encrypted) { m_encrypted = encrypted; }
    // Logs the finished handshake of this connection.
    void logHandshake(const QString &description);

    // Logs why the connection is being closed without an answer.
    void logClosed(const QString &reason);
    int packetSize() const { return m_packetSize; }

private:
    Reply handlePrelogin(const Message &message, QJsonObject &entry);
    Reply handleLogin(const Message &message, QJsonObject &entry);
    Reply handleBatch(const Message &message, QJsonObject &entry);
    Reply handleRpc(const Message &message, QJsonObject &entry);
    Reply handleTransaction(const Message &message, QJsonObject &entry);
    Reply injectedFailure(const Message &message, const ServerMessage &failure);

    Reply failedRequest(const Message &message, QJsonObject &entry, const QString &reason,
                        int number);
    void runStatements(Response &out, const QString &text, sql::ParameterList &variables,
                       bool inProcedure);
    void runStatement(Response &out, const BatchStatement &statement, sql::ParameterList &variables,
                      bool inProcedure);
    void runExec(Response &out, const BatchStatement &statement, sql::ParameterList &variables);
    // Where the variable is in `variables`, -1 when it is not there.
    qsizetype variablePosition(const sql::ParameterList &variables, const QString &name) const;
    sql::ParameterList callVariables(const sqlite::ProcedureCall &call,
                                     const sql::ParameterList &variables,
                                     QList<qsizetype> &positions) const;
    void writeExecResult(Response &out, const sql::ExecResult &result);
    void executeSql(Response &out, const RpcCall &call, QJsonObject &entry);
    void runNestedExecuteSql(Response &out, const sqlite::ProcedureCall &call,
                             const sql::ParameterList &variables);
    void logNestedProcedure(const sqlite::ProcedureCall &call, const sql::ParameterList &variables);
    void callProcedure(Response &out, const RpcCall &call, QJsonObject &entry);
    // sp_getapplock: the lock is held until this session's transaction ends.
    int applicationLock(const sql::ParameterList &arguments);
    void changeTransaction(Response &out, TransactionRequest request);
    // The session's database, with the transaction begun on it when one is due.
    sqlite::SqliteBackend &database();

    ServerContext &m_context;
    int m_connectionId;
    enum class State { Prelogin, Login, LoggedIn } m_state = State::Prelogin;
    std::unique_ptr<sqlite::SqliteBackend> m_backend;
    QString m_database;
    int m_packetSize = 4096;
    int m_requestNumber = 0;
    bool m_encrypted = false;
    quint64 m_transactionId = 0;
    bool m_databaseTransactionDue = false; // begun, and SQLite's not yet
    // The calls that the statements of the current sp_executesql request
    // made, for its log entry, and the types its variables were declared with.
    QJsonArray m_nestedCalls;
    QHash<QString, QString> m_declaredTypes; // bare name, case folded -> type as declared
    qint64 m_lastRowCount = 0;               // @@ROWCOUNT
    // The current sp_executesql request's variables: bare name, case folded -> position.
    QHash<QString, qsizetype> m_variableIndex;
};

} // namespace b2b::erpsim
