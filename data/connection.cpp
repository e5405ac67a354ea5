#include "connection.h"

#include "data/sql/databaseerror.h"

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
    if (isOpen())
        return;
    if (!m_backend)
        m_backend = m_factory(m_profile, m_options);
    m_backend->open();
    Q_EMIT connected();
}

void Connection::close()
{
    if (!m_backend)
        return;
    m_backend->close();
    Q_EMIT disconnected();
    reopenAfterDisconnect();
}

void Connection::ensureOpen()
{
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
    throw DatabaseError(QStringLiteral("Veritabanı bağlantısı %1 denemede yeniden kurulamadı: %2")
                            .arg(m_policy.attempts)
                            .arg(lastError));
}

template <typename Call> sql::ExecResult Connection::run(int timeoutSeconds, Call &&call)
{
    ensureOpen();
    try {
        // Set on every command, so one dataset's time-out never carries over
        // to the next command.
        m_backend->setCommandTimeout(timeoutSeconds);
        return call(*m_backend);
    } catch (const DatabaseError &) {
        if (!m_backend->isOpen()) {
            Q_EMIT disconnected();
            reopenAfterDisconnect();
        }
        throw;
    }
}

sql::ExecResult Connection::execute(const QString &statement, const sql::ParameterList &params,
                                    int timeoutSeconds)
{
    return run(timeoutSeconds,
               [&](sql::Backend &backend) { return backend.execute(statement, params); });
}

sql::ExecResult Connection::callProcedure(const QString &name, sql::ParameterList &params,
                                          int timeoutSeconds)
{
    return run(timeoutSeconds,
               [&](sql::Backend &backend) { return backend.callProcedure(name, params); });
}

} // namespace b2b::data
