/*
 * Keeps one backend session behind a worker thread. Each public command either runs on that thread
 * or is handed to it through m_worker.call and waited for, then goes through run(). run() opens
 * the session on demand, sets the per-command time-out and sorts out failures. When a failed
 * command leaves the backend closed outside a transaction, reopenAfterDisconnect() retries open()
 * under m_policy and the original error is still thrown. Inside a transaction the message is kept
 * instead, and ensureUsable() refuses commands until open() or rollbackTransaction() clears it.
 */
#include "connection.h"

#include "data/sql/databaseerror.h"
#include "readonlystatement.h"

#include <QScopeGuard>

namespace b2b::data {

using sql::DatabaseError;

Connection::Connection(BackendFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
    m_worker.setInterrupter([this] { interruptSession(); });
}

Connection::~Connection()
{
    // The worker stops first: once its thread has ended, nothing else uses or swaps m_backend, so
    // closing it from this thread cannot race a command.
    m_worker.stop();
    // Closing at the end of the run is final: no reopen. The session thread
    // has ended, so this thread may close the backend.
    if (m_backend)
        m_backend->close();
}

// Every public command below first checks whether it runs on the session
// thread; called elsewhere it is carried there and waited for.

void Connection::setProfile(const sql::ConnectionProfile &profile)
{
    if (!m_worker.onSessionThread())
        return m_worker.call([&] { setProfile(profile); });
    if (profile == m_profile && m_backend)
        return;
    // A backend built by the factory for the old profile is not reused: it is closed and destroyed
    // here, and the next open() asks m_factory for a new one with the profile stored below.
    if (m_backend) {
        m_backend->close();
        replaceBackend(nullptr);
        Q_EMIT disconnected();
    }
    m_profile = profile;
}

void Connection::setOptions(const sql::BackendOptions &options)
{
    // Only stored here; m_factory sees the options the next time open() has to build a backend, so
    // an existing backend keeps the ones it was made with.
    m_worker.call([&] { m_options = options; });
}

void Connection::setReconnectPolicy(ReconnectPolicy policy)
{
    m_worker.call([&] { m_policy = policy; });
}

void Connection::replaceBackend(std::unique_ptr<sql::Backend> backend)
{
    // The old backend moves into this local and is destroyed only after the lock is released, so
    // an interrupt waiting on m_backendLock never waits for the old backend's teardown.
    std::unique_ptr<sql::Backend> old;
    {
        std::lock_guard lock(m_backendLock);
        old = std::exchange(m_backend, std::move(backend));
    }
}

void Connection::interruptSession() noexcept
{
    std::lock_guard lock(m_backendLock);
    if (m_backend)
        m_backend->interrupt();
}

bool Connection::isOpen() const
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { return isOpen(); });
    return m_backend && m_backend->isOpen();
}

QString Connection::backendKind() const
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { return backendKind(); });
    return m_backend ? m_backend->kind() : QString();
}

void Connection::open()
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { open(); });
    // Cleared before the early return, so calling open() always ends the refusal that follows a
    // transaction lost with its session.
    m_lostTransactionMessage.clear();
    if (isOpen())
        return;
    if (!m_backend)
        replaceBackend(m_factory(m_profile, m_options));
    m_backend->open();
    Q_EMIT connected();
}

void Connection::close()
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { close(); });
    if (!m_backend || !m_backend->isOpen())
        return;
    m_backend->close();
    Q_EMIT disconnected();
}

void Connection::throwIfCancelled() const
{
    if (m_worker.cancelRequested())
        throw sql::CancelledError();
}

void Connection::ensureUsable()
{
    throwIfCancelled();
    if (!m_lostTransactionMessage.isEmpty())
        throw sql::ConnectionLostError(m_lostTransactionMessage);
    if (!isOpen())
        open();
}

void Connection::reopenAfterDisconnect()
{
    Q_EMIT reconnecting();
    bool reopened = false;
    // On every way out, the throws included: what shows the wait ends it.
    const auto ended = qScopeGuard([this, &reopened] { Q_EMIT reconnectEnded(reopened); });
    QString lastError;
    // With 3 attempts and a 500 ms pause the sequence is open, pause, open, pause, open, then give
    // up; no pause follows the last attempt. An attempts value of 0 or less skips the loop and
    // throws at once.
    for (int attempt = 1; attempt <= m_policy.attempts; ++attempt) {
        throwIfCancelled();
        try {
            open();
            reopened = true;
            return;
        } catch (const DatabaseError &e) {
            lastError = e.message();
        }
        // A false result means the wait was ended early; the loop stops, and the check below turns
        // a cancel into CancelledError instead of the lost-connection error.
        if (attempt < m_policy.attempts && !m_worker.pause(m_policy.pause))
            break;
    }
    throwIfCancelled();
    // The command that lost the session got no answer, whatever the reopen says.
    throw sql::ConnectionLostError(
        QStringLiteral("Veritabanı bağlantısı %1 denemede yeniden kurulamadı: %2")
            .arg(m_policy.attempts)
            .arg(lastError));
}

template <typename Command> auto Connection::run(int timeoutSeconds, Command &&command)
{
    ensureUsable();
    // Read before the command, since a session that is lost can no longer say whether it held a
    // transaction.
    const bool inTransaction = m_backend->inTransaction();
    try {
        // Set on every command, so one dataset's time-out never carries over
        // to the next command.
        m_backend->setCommandTimeout(timeoutSeconds);
        return command(*m_backend);
    } catch (const DatabaseError &error) {
        // The interrupt's own error, or the session it closed; the next
        // command opens a new one.
        throwIfCancelled();
        if (m_backend->isOpen())
            throw;
        Q_EMIT disconnected();
        if (inTransaction) {
            // Its first half died with the old session; see the class comment.
            m_lostTransactionMessage = error.message();
            throw;
        }
        // Even after a successful reopen the original error is rethrown, so the caller still sees
        // the loss; a failed reopen throws its own ConnectionLostError instead.
        reopenAfterDisconnect();
        throw;
    }
}

sql::ExecResult Connection::execute(const QString &statement, const sql::ParameterList &params,
                                    int timeoutSeconds, sql::RowSink *rows)
{
    if (!m_worker.onSessionThread())
        return m_worker.call([&] { return execute(statement, params, timeoutSeconds, rows); });
    const auto command = [&](sql::Backend &backend) {
        return rows ? backend.executeInto(statement, params, *rows)
                    : backend.execute(statement, params);
    };
    try {
        return run(timeoutSeconds, command);
    } catch (const DatabaseError &error) {
        // Reopened by run(); a read is the one command that may safely go again.
        if (!error.isConnectionLost() || inTransaction() || !isOpen() || !onlyReads(statement))
            throw;
    }
    return run(timeoutSeconds, command);
}

sql::ExecResult Connection::callProcedure(const QString &name, sql::ParameterList &params,
                                          int timeoutSeconds, sql::RowSink *rows)
{
    if (!m_worker.onSessionThread())
        return m_worker.call([&] { return callProcedure(name, params, timeoutSeconds, rows); });
    return run(timeoutSeconds, [&](sql::Backend &backend) {
        return rows ? backend.callProcedureInto(name, params, *rows)
                    : backend.callProcedure(name, params);
    });
}

QList<sql::ExecResult> Connection::executeBatch(QList<sql::Call> &calls, int timeoutSeconds)
{
    if (!m_worker.onSessionThread())
        return m_worker.call([&] { return executeBatch(calls, timeoutSeconds); });
    return run(timeoutSeconds, [&](sql::Backend &backend) { return backend.executeBatch(calls); });
}

void Connection::beginTransaction()
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { beginTransaction(); });
    // Going through run() lets the begin open the session on demand; inTransaction is still false
    // then, so a session lost at this point is reopened rather than refused.
    run(0, [](sql::Backend &backend) {
        backend.beginTransaction();
        return 0;
    });
}

void Connection::commitTransaction()
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { commitTransaction(); });
    // A false result means a cancel came first; throwing here keeps the commit from being sent at
    // all.
    if (!m_worker.markUncancellable())
        throw sql::CancelledError();
    run(0, [](sql::Backend &backend) {
        backend.commitTransaction();
        return 0;
    });
}

void Connection::rollbackTransaction() noexcept
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { rollbackTransaction(); });
    // Cleared even when nothing is rolled back, so after a transaction was lost with its session
    // this call alone lets commands run again; the next one opens a new session.
    m_lostTransactionMessage.clear();
    if (m_backend && m_backend->isOpen() && m_backend->inTransaction())
        m_backend->rollbackTransaction();
}

bool Connection::inTransaction() const
{
    if (!m_worker.onSessionThread())
        return m_worker.call([this] { return inTransaction(); });
    return m_backend && m_backend->isOpen() && m_backend->inTransaction();
}

} // namespace b2b::data
