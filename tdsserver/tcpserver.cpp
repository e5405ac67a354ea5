/*
 * Accepts TCP connections on one thread and serves each connection on a thread of its own. Every
 * connection is kept in a list guarded by m_mutex. run() loops on accept until the listener is
 * shut down or m_stopping is set, and reaps finished connections each time a new one arrives.
 * serve() runs the callback, closes the socket and marks the connection finished. stop() returns
 * at once on a second call. Otherwise it shuts the listener, joins the accept thread, shuts down
 * sockets still open so that their serving ends, and then joins every connection thread.
 */
#include "tdsserver/tcpserver.h"

namespace b2b::tdsserver {

TcpServer::TcpServer(Serve serve)
    : m_serve(std::move(serve))
{}

TcpServer::~TcpServer()
{
    stop();
}

void TcpServer::listen(quint16 port, bool loopbackOnly)
{
    m_listener.listen(port, loopbackOnly);
}

void TcpServer::start()
{
    m_acceptThread = std::thread([this] { run(); });
}

void TcpServer::run()
{
    int nextId = 1;
    while (!m_stopping) {
        const std::optional<platform::TcpListener::Accepted> accepted = m_listener.accept();
        if (!accepted)
            break; // the listener was shut down
        const std::lock_guard lock(m_mutex);
        reapFinished();
        // stop() may have begun between accept and the lock. In that case the new socket is closed
        // rather than served.
        if (m_stopping) {
            platform::connection::close(accepted->socket);
            break;
        }
        auto connection = std::make_unique<Connection>();
        connection->accepted = {accepted->socket, nextId++, accepted->peer};
        Connection &served = *connection;
        // The reference stays valid because the Connection lives on the heap, and its list entry
        // is erased only after its thread has been joined.
        connection->thread = std::thread([this, &served] { serve(served); });
        m_connections.push_back(std::move(connection));
    }
}

void TcpServer::serve(Connection &connection)
{
    m_serve(connection.accepted);
    // Under the lock, so that stop() never shuts down a number another
    // connection has reused meanwhile.
    {
        const std::lock_guard lock(m_mutex);
        platform::connection::close(connection.accepted.socket);
        connection.accepted.socket = -1;
    }
    // Set only after the socket is closed, so reapFinished joins a thread that is about to return.
    connection.finished = true;
}

void TcpServer::reapFinished()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void TcpServer::stop()
{
    if (m_stopping.exchange(true))
        return;
    m_listener.shutdown();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        const std::lock_guard lock(m_mutex);
        for (const auto &connection : m_connections) {
            // A socket of -1 was already closed by serve().
            if (connection->accepted.socket >= 0)
                platform::connection::shutdown(connection->accepted.socket);
        }
    }
    // Joined outside the lock, because serve() takes the same lock to close its socket and would
    // otherwise wait forever.
    for (const auto &connection : m_connections) {
        if (connection->thread.joinable())
            connection->thread.join();
    }
    m_connections.clear();
    m_listener.close();
}

} // namespace b2b::tdsserver
