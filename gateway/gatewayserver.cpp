#include "gatewayserver.h"

#include "tdsserver/bytes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace b2b::gateway {

namespace {

constexpr int kBacklog = 128;

bool sendAll(int socket, const QByteArray &data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            ::send(socket, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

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

GatewayServer::GatewayServer(GatewayConfig config, GatewayContext::ErpFactory erp)
    : m_context(std::move(config), std::move(erp))
{}

GatewayServer::~GatewayServer()
{
    stop();
}

void GatewayServer::listen()
{
    const GatewayConfig &config = m_context.config;
    if (!m_context.log.open(config.logPath))
        throw std::runtime_error("cannot open the log " + config.logPath.toStdString());
    if (config.encrypt)
        m_context.credentials =
            std::make_unique<tdstls::ServerCredentials>(config.certificatePath, config.keyPath);

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        systemFailure("socket");
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(config.port);
    address.sin_addr.s_addr = htonl(config.loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0)
        systemFailure("bind");
    if (::listen(m_listener, kBacklog) < 0)
        systemFailure("listen");
    socklen_t length = sizeof(address);
    if (::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) < 0)
        systemFailure("getsockname");
    m_port = ntohs(address.sin_port);
}

void GatewayServer::start()
{
    m_acceptThread = std::thread([this] { run(); });
}

void GatewayServer::run()
{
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
        connection->socket = socket;
        connection->peer = peerAddress(address);
        Connection &served = *connection;
        connection->thread = std::thread([this, &served] { serve(served); });
        m_connections.push_back(std::move(connection));
    }
}

void GatewayServer::reapFinished()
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

void GatewayServer::stop()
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
            if (connection->socket >= 0)
                ::shutdown(connection->socket, SHUT_RDWR);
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

void GatewayServer::serve(Connection &connection)
{
    GatewaySession session(m_context, connection.peer);
    tdsserver::TlsTransport transport(m_context.credentials.get());
    tdsserver::MessageAssembler assembler;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    try {
        for (bool open = true; open;) {
            while (std::optional<tdsserver::Message> message = assembler.next()) {
                const GatewaySession::Reply reply = session.handle(*message);
                if (message->type == tdsserver::PacketType::Login7)
                    transport.loginRead();
                if (!reply.tokens.isEmpty()
                    && !sendAll(connection.socket, transport.send(tdsserver::packetize(
                                                       tdsserver::PacketType::TabularResult,
                                                       reply.tokens, session.packetSize())))) {
                    open = false;
                    break;
                }
                if (reply.startTls)
                    transport.startHandshake(false);
                if (reply.close) {
                    open = false;
                    break;
                }
            }
            if (!open || transport.closedByPeer())
                break;
            // A session silent too long ends; the ERP rolls back what it left open.
            pollfd waiting{connection.socket, POLLIN, 0};
            const auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_context.config.idleTimeout);
            const int ready = ::poll(&waiting, 1, int(std::min<qint64>(idle.count(), INT_MAX)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            const ssize_t received =
                ::recv(connection.socket, buffer.data(), size_t(buffer.size()), 0);
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0)
                break; // the client has gone
            const tdsserver::TlsTransport::Received plain =
                transport.receive(QByteArrayView(buffer.constData(), received));
            if (!plain.answer.isEmpty() && !sendAll(connection.socket, plain.answer))
                break;
            assembler.feed(plain.packets);
        }
    } catch (const std::exception &) {
        // A connection that breaks the protocol is closed; nothing may end
        // the gateway.
    } catch (...) {
    }
    // Closed at once, so that a client still sending learns it; under the
    // lock, so that stop() never shuts down a number another connection has
    // reused meanwhile.
    {
        const std::lock_guard lock(m_mutex);
        ::close(connection.socket);
        connection.socket = -1;
    }
    connection.finished = true;
}

} // namespace b2b::gateway
