#pragma once

#include "data/sql/backend.h"
#include "data/sql/connectionprofile.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace b2b::data {

// The program's one database connection. It owns the backend chosen by the
// connection profile and keeps it open: whenever the session is lost, or
// somebody closes it, the connection is opened again at once with the same
// profile. Reopening is bounded (a few attempts with a pause between them)
// and ends in a Turkish DatabaseError naming the last cause, so a dead
// server never makes the program spin.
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
    ~Connection() override;

    // The "connection text". Setting a different profile drops the current
    // session without reopening it; setting the same one changes nothing.
    void setProfile(const sql::ConnectionProfile &profile);
    sql::ConnectionProfile profile() const { return m_profile; }

    void setOptions(const sql::BackendOptions &options) { m_options = options; }
    sql::BackendOptions options() const { return m_options; }

    void setReconnectPolicy(ReconnectPolicy policy) { m_policy = policy; }

    // Opens the session if it is not open. Throws DatabaseError.
    void open();
    // Closes the session; the after-disconnect rule opens it again at once.
    void close();
    bool isOpen() const;

    // Run on the open session (opening it first). When the session turns out
    // to be lost, it is reopened and the original error is rethrown: the
    // statement is not repeated, since it may have done part of its work.
    // `timeoutSeconds` bounds this one command; 0 means the installation's
    // query time-out (BackendOptions::queryTimeoutSeconds).
    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params,
                            int timeoutSeconds = 0);
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params,
                                  int timeoutSeconds = 0);

    // "sqlserver" or "sqlite" once a backend exists, else empty.
    QString backendKind() const;

Q_SIGNALS:
    void connected();
    void disconnected();

private:
    void ensureOpen();
    void reopenAfterDisconnect();
    template <typename Call> sql::ExecResult run(int timeoutSeconds, Call &&call);

    BackendFactory m_factory;
    sql::ConnectionProfile m_profile;
    sql::BackendOptions m_options;
    ReconnectPolicy m_policy;
    std::unique_ptr<sql::Backend> m_backend;
};

} // namespace b2b::data
