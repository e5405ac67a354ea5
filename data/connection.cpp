#include "connection.h"

#include "data/sql/databaseerror.h"
#include "readonlystatement.h"

#include <QThread>

namespace b2b::data {

using sql::DatabaseError;

Connection::Connection(BackendFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{}

Connection::~Connection()
{
    // Closing at the end of the run is final: no reopen.
    if (m_backend)
        m_backend->close();
}

void Connection::setProfile(const sql::ConnectionProfile &profile)
{
    if (profile == m_profile && m_backend)
        return;
    if (m_backend) {
        m_backend->close();
        m_backend.reset();
        Q_EMIT disconnected();
    }
    m_profile = profile;
}

bool Connection::isOpen() const
{
    return m_backend && m_backend->isOpen();
}

QString Connection::backendKind() const
{
    return m_backend ? m_backend->kind() : QString();
}

void Connection::open()
{
    m_lostTransactionMessage.clear();
    if (isOpen())
        return;
    if (!m_backend)
        m_backend = m_factory(m_profile, m_options);
    m_backend->open();
    Q_EMIT connected();
}

void Connection::close()
{
    if (!m_backend || !m_backend->isOpen())
        return;
    m_backend->close();
    Q_EMIT disconnected();
}

void Connection::ensureUsable()
{
    if (!m_lostTransactionMessage.isEmpty())
        throw sql::ConnectionLostError(m_lostTransactionMessage);
    if (!isOpen())
        open();
}

void Connection::reopenAfterDisconnect()
{
    QString lastError;
    for (int attempt = 1; attempt <= m_policy.attempts; ++attempt) {
        try {
            open();
            return;
        } catch (const DatabaseError &e) {
            lastError = e.message();
        }
        if (attempt < m_policy.attempts)
            QThread::msleep(static_cast<unsigned long>(m_policy.pause.count()));
    }
    // The command that lost the session got no answer, whatever the reopen says.
    throw sql::ConnectionLostError(
        QStringLiteral("Veritabanı bağlantısı %1 denemede yeniden kurulamadı: %2")
            .arg(m_policy.attempts)
            .arg(lastError));
}

template <typename Command> auto Connection::run(int timeoutSeconds, Command &&command)
{
    ensureUsable();
    const bool inTransaction = m_backend->inTransaction();
    try {
        // Set on every command, so one dataset's time-out never carries over
        // to the next command.
        m_backend->setCommandTimeout(timeoutSeconds);
        return command(*m_backend);
    } catch (const DatabaseError &error) {
        if (m_backend->isOpen())
            throw;
        Q_EMIT disconnected();
        if (inTransaction) {
            // Its first half died with the old session; see the class comment.
            m_lostTransactionMessage = error.message();
            throw;
        }
        reopenAfterDisconnect();
        throw;
    }
}

sql::ExecResult Connection::execute(const QString &statement, const sql::ParameterList &params,
                                    int timeoutSeconds)
{
    const auto command = [&](sql::Backend &backend) { return backend.execute(statement, params); };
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
                                          int timeoutSeconds)
{
    return run(timeoutSeconds,
               [&](sql::Backend &backend) { return backend.callProcedure(name, params); });
}

QList<sql::ExecResult> Connection::executeBatch(QList<sql::Call> &calls, int timeoutSeconds)
{
    return run(timeoutSeconds, [&](sql::Backend &backend) { return backend.executeBatch(calls); });
}

void Connection::beginTransaction()
{
    run(0, [](sql::Backend &backend) {
        backend.beginTransaction();
        return 0;
    });
}

void Connection::commitTransaction()
{
    run(0, [](sql::Backend &backend) {
        backend.commitTransaction();
        return 0;
    });
}

void Connection::rollbackTransaction() noexcept
{
    m_lostTransactionMessage.clear();
    if (m_backend && m_backend->isOpen() && m_backend->inTransaction())
        m_backend->rollbackTransaction();
}

bool Connection::inTransaction() const
{
    return m_backend && m_backend->isOpen() && m_backend->inTransaction();
}

} // namespace b2b::data
