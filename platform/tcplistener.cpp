/*
 * Wraps a blocking IPv4 listening socket and the plain calls used on each connection it accepts.
 * listen() binds, listens and reads back the port; accept() loops until a connection comes or
 * until shutdown() from another thread makes the socket fail; close() then releases the
 * descriptor.
 */
#include "platform/tcplistener.h"

#include <QByteArray>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace b2b::platform {

namespace {

constexpr int kBacklog = 128;

// Must run straight after the failing call, before anything else can overwrite errno.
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

TcpListener::~TcpListener()
{
    close();
}

void TcpListener::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void TcpListener::listen(quint16 port, bool loopbackOnly)
{
    m_descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0)
        systemFailure("socket");
    const int yes = 1;
    ::setsockopt(m_descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(m_descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0)
        systemFailure("bind");
    if (::listen(m_descriptor, kBacklog) < 0)
        systemFailure("listen");
    // With port 0 the system chose the port at bind, so getsockname reads it back and port() gives
    // the real number.
    socklen_t length = sizeof(address);
    if (::getsockname(m_descriptor, reinterpret_cast<sockaddr *>(&address), &length) < 0)
        systemFailure("getsockname");
    m_port = ntohs(address.sin_port);
}

std::optional<TcpListener::Accepted> TcpListener::accept() const
{
    for (;;) {
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        const int socket =
            ::accept4(m_descriptor, reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC);
        if (socket < 0) {
            // A signal, or a client that reset before being accepted, is no reason to stop
            // listening; any other error, as after shutdown(), ends the loop.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return std::nullopt; // shut down
        }
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        return Accepted{socket, peerAddress(address)};
    }
}

void TcpListener::shutdown() const
{
    if (m_descriptor >= 0)
        ::shutdown(m_descriptor, SHUT_RDWR);
}

namespace connection {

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

qsizetype receive(int socket, QByteArray &buffer)
{
    for (;;) {
        const ssize_t n = ::recv(socket, buffer.data(), size_t(buffer.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : qsizetype(n);
    }
}

bool waitReadable(int socket, std::chrono::milliseconds most)
{
    const auto deadline = std::chrono::steady_clock::now() + most;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{socket, POLLIN, 0};
        // The time left is clamped to poll's int range and never below zero: with 250 ms left it
        // waits 250 ms, and past the deadline it polls once with 0.
        const int ready = ::poll(&waiting, 1, int(std::clamp<qint64>(left.count(), 0, INT_MAX)));
        // After an interrupt the wait resumes with what remains of the original deadline, not the
        // whole span again.
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

void shutdown(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

void close(int socket)
{
    ::close(socket);
}

} // namespace connection

} // namespace b2b::platform
