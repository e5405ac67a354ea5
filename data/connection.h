#pragma once

#include "data/sql/backend.h"
#include "data/sql/connectionprofile.h"
#include "data/worker.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace b2b::data {

// The program's one database connection. It owns the backend chosen by the
// connection profile and keeps it usable: when the session is lost outside a
// transaction, it is opened again at once with the same profile. Reopening
// is bounded (a few attempts with a pause between them) and ends in a
// Turkish DatabaseError naming the last cause, so a dead server never makes
// the program spin.
//
// A session lost inside a transaction is never replaced behind the
// caller's back: the rest of the transaction would run on a session that
// knows nothing of its first half. The transaction fails with the
// database's message, and the connection refuses further commands until
// the transaction is rolled back (TransactionGuard does that) or open() is
// called; the next command after that opens a new session.
//
// The session lives on the connection's own thread (worker()): the backend
// is made, used and closed there only. Requests (data/request.h) run there
// in order; a command called from another thread is carried there and
// waited for, for code that does not post requests yet. Inside a request
// the worker's cancel ends the command: every command after it throws
// sql::CancelledError before it goes out, and the running one is
// interrupted (sql::Backend::interrupt()); a session lost to the interrupt
// is not reopened until the next command.
class Connection : public QObject {
    Q_OBJECT

public:
    using BackendFactory = std::function<std::unique_ptr<sql::Backend>(
        const sql::ConnectionProfile &, const sql::BackendOptions &)>;

    struct ReconnectPolicy {
        int attempts = 3;
        std::chrono::milliseconds pause{500};
    };

    explicit Connection(BackendFactory factory, QObject *parent = nullptr);
    // Stops the worker (cancelling what runs) and closes the session.
    ~Connection() override;

    Worker &worker() { return m_worker; }

    // The "connection text". Setting a different profile drops the current
    // session without reopening it; setting the same one changes nothing.
    void setProfile(const sql::ConnectionProfile &profile);
    sql::ConnectionProfile profile() const { return m_profile; }

    void setOptions(const sql::BackendOptions &options);
    sql::BackendOptions options() const { return m_options; }

    void setReconnectPolicy(ReconnectPolicy policy);

    // Opens the session if it is not open, and ends the refusal that follows
    // a transaction lost with its session. Throws DatabaseError.
    void open();
    // Closes the session and does nothing else; the next command opens it
    // again. An open transaction is given up (the server rolls it back).
    void close();
    bool isOpen() const;

    // Run on the open session (opening it first). `timeoutSeconds` bounds
    // this one command; 0 means the installation's query time-out
    // (BackendOptions::queryTimeoutSeconds).
    //
    // When the session is lost before the answer arrives (outside a
    // transaction), it is reopened. A statement that only reads is then run
    // once more on the new session, since repeating it changes nothing; any
    // other command is not repeated (it may have done its work) and the
    // error, which says isConnectionLost(), is rethrown.
    //
    // With `rows`, the first result set's rows go to it as they are read
    // (sql::Backend::executeInto); a read run once more starts it over.
    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params,
                            int timeoutSeconds = 0, sql::RowSink *rows = nullptr);
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params,
                                  int timeoutSeconds = 0, sql::RowSink *rows = nullptr);
    // Runs the calls as few requests as possible (see sql::Backend::executeBatch);
    // one ExecResult per call, in call order. Never repeated after a loss.
    QList<sql::ExecResult> executeBatch(QList<sql::Call> &calls, int timeoutSeconds = 0);

    // One transaction at a time on the session (opening it first);
    // TransactionGuard pairs them with the scope that needs them. Inside a
    // request, the commit first makes the request uncancellable: once the
    // commit may have gone out, a cancel is refused (and one that came
    // before throws sql::CancelledError instead of committing).
    void beginTransaction();
    void commitTransaction();
    // Never throws; does nothing when no transaction is open.
    void rollbackTransaction() noexcept;
    bool inTransaction() const;

    // "sqlserver" or "sqlite" once a backend exists, else empty.
    QString backendKind() const;

Q_SIGNALS:
    // Emitted on the session thread; receivers on other threads get them queued.
    void connected();
    void disconnected();
    // The session was lost and is being opened again (between attempts the
    // worker pauses; stopping it or cancelling the request ends the wait).
    void reconnecting();
    // The reopen that reconnecting() announced is over: `reopened` says
    // whether a new session stands (false: given up or cancelled).
    void reconnectEnded(bool reopened);

private:
    void ensureUsable();
    void reopenAfterDisconnect();
    void throwIfCancelled() const;
    void interruptSession() noexcept;
    void replaceBackend(std::unique_ptr<sql::Backend> backend);
    template <typename Command> auto run(int timeoutSeconds, Command &&command);

    BackendFactory m_factory;
    sql::ConnectionProfile m_profile;
    sql::BackendOptions m_options;
    ReconnectPolicy m_policy;
    // Swapped on the session thread only; the lock lets a cancel on another
    // thread reach the backend of the moment.
    std::mutex m_backendLock;
    std::unique_ptr<sql::Backend> m_backend;
    // The session broke inside a transaction: commands are refused until
    // the transaction is rolled back or the connection is opened again.
    QString m_lostTransactionMessage;
    // Last, so that its thread ends before anything it uses.
    mutable Worker m_worker;
};

} // namespace b2b::data
