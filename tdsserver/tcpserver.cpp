#include "tdsserver/tcpserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace b2b::tdsserver {

namespace {

constexpr int kBacklog = 128;

[[noreturn]] void systemFailure(const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

QString peerAddress(const sockaddr_in &address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return QString::fromLatin1(text);
}

} // namespace

bool sendAll(int socket, QByteArrayView data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            ::send(socket, data.data() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

TcpServer::TcpServer(Serve serve)
    : m_serve(std::move(serve))
{}

TcpServer::~TcpServer()
{
    stop();
}

void TcpServer::listen(quint16 port, bool loopbackOnly)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        systemFailure("socket");
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0)
        systemFailure("bind");
    if (::listen(m_listener, kBacklog) < 0)
        systemFailure("listen");
    socklen_t length = sizeof(address);
    if (::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) < 0)
        systemFailure("getsockname");
    m_port = ntohs(address.sin_port);
}

void TcpServer::start()
{
    m_acceptThread = std::thread([this] { run(); });
}

void TcpServer::run()
{
    int nextId = 1;
    while (!m_stopping) {
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        const int socket =
            ::accept4(m_listener, reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // the listener was shut down
        }
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        const std::lock_guard lock(m_mutex);
        reapFinished();
        if (m_stopping) {
            ::close(socket);
            break;
        }
        auto connection = std::make_unique<Connection>();
        connection->accepted = {socket, nextId++, peerAddress(address)};
        Connection &served = *connection;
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
        ::close(connection.accepted.socket);
        connection.accepted.socket = -1;
    }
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
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        const std::lock_guard lock(m_mutex);
        for (const auto &connection : m_connections) {
            if (connection->accepted.socket >= 0)
                ::shutdown(connection->accepted.socket, SHUT_RDWR);
        }
    }
    for (const auto &connection : m_connections) {
        if (connection->thread.joinable())
            connection->thread.join();
    }
    m_connections.clear();
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
}

} // namespace b2b::tdsserver
