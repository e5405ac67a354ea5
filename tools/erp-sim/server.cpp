#include "server.h"

#include "session.h"
#include "tdsserver/packets.h"
#include "tdsserver/tlstransport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace b2b::erpsim {

namespace {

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

} // namespace

Server::Server(ServerConfig config)
    : m_context(std::make_unique<ServerContext>(std::move(config)))
{}

Server::~Server()
{
    stop();
}

int Server::requestCount() const
{
    return m_context->requestCount;
}

QHash<int, int> Server::requestCounts() const
{
    return m_context->requestCounts();
}

void Server::addFaults(const FaultPlan &faults)
{
    m_context->addFaults(faults);
}

void Server::listen()
{
    if (!m_context->log.open(m_context->config.logPath))
        throw std::runtime_error("cannot open the request log "
                                 + m_context->config.logPath.toStdString());
    const TlsConfig &tls = m_context->config.tls;
    if (tls.offer != EncryptionOffer::None)
        m_context->credentials =
            std::make_unique<tdstls::ServerCredentials>(tls.certificatePath, tls.keyPath);

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        systemFailure("socket");
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_context->config.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0)
        systemFailure("bind");
    if (::listen(m_listener, 16) < 0)
        systemFailure("listen");
    socklen_t length = sizeof(address);
    if (::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) < 0)
        systemFailure("getsockname");
    m_port = ntohs(address.sin_port);
}

void Server::start()
{
    m_acceptThread = std::thread([this] { run(); });
}

void Server::run()
{
    int nextId = 1;
    while (!m_stopping) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // the listener was shut down
        }
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, 1 /* TCP_NODELAY */, &yes, sizeof(yes));
        const std::lock_guard lock(m_mutex);
        reapFinished();
        if (m_stopping) {
            ::close(socket);
            break;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection &served = *connection;
        const int id = nextId++;
        connection->thread = std::thread([this, &served, id] { serve(served, id); });
        m_connections.push_back(std::move(connection));
    }
}

void Server::reapFinished()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            ::close((*it)->socket);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::stop()
{
    if (m_stopping.exchange(true))
        return;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        const std::lock_guard lock(m_mutex);
        for (const auto &connection : m_connections)
            ::shutdown(connection->socket, SHUT_RDWR);
    }
    for (const auto &connection : m_connections) {
        if (connection->thread.joinable())
            connection->thread.join();
        ::close(connection->socket);
    }
    m_connections.clear();
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
}

namespace {

// The answer of a server that does not speak TLS where the handshake was
// due: bytes of no record type TLS knows.
QByteArray garbageHandshake()
{
    QByteArray junk(512, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char(0xE7 ^ (i * 31));
    return packetize(PacketType::Prelogin, junk, 4096);
}

} // namespace

void Server::serve(Connection &connection, int connectionId)
{
    Session session(*m_context, connectionId);
    TlsTransport transport(m_context->credentials.get());
    const HandshakeFault fault = m_context->config.tls.fault;
    MessageAssembler assembler;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    QString closeReason;
    auto send = [&](const QByteArray &bytes) {
        if (!sendAll(connection.socket, bytes))
            closeReason = QStringLiteral("the client stopped reading");
    };
    try {
        for (;;) {
            bool closing = false;
            while (std::optional<Message> message = assembler.next()) {
                const Session::Reply reply = session.handle(*message);
                // FreeTDS and SQL Server both end a login-only session's TLS
                // right after the LOGIN7: its answer already travels plain.
                if (message->type == PacketType::Login7) {
                    transport.loginRead();
                    session.setEncrypted(transport.encrypted());
                }
                if (reply.send) {
                    if (m_context->config.latencyMs > 0)
                        std::this_thread::sleep_for(
                            std::chrono::milliseconds(m_context->config.latencyMs));
                    send(transport.send(
                        packetize(PacketType::TabularResult, reply.tokens, session.packetSize())));
                }
                if (reply.encryption != Session::Encryption::None)
                    transport.startHandshake(reply.encryption == Session::Encryption::LoginOnly);
                if (reply.close || !closeReason.isEmpty()) {
                    closing = true;
                    break;
                }
            }
            if (closing || transport.closedByPeer())
                break;
            const ssize_t received =
                ::recv(connection.socket, buffer.data(), size_t(buffer.size()), 0);
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0) {
                // A client that refuses the certificate often just hangs up.
                if (transport.handshaking())
                    closeReason = QStringLiteral("the client left during the TLS handshake");
                break; // the client has gone
            }
            const QByteArrayView bytes(buffer.constData(), received);
            if (transport.handshaking() && fault == HandshakeFault::Stall)
                continue; // read, never answered: the client has to give up by itself
            if (transport.handshaking() && fault == HandshakeFault::Garbage) {
                send(garbageHandshake());
                closeReason = QStringLiteral("answered the handshake with garbage");
                // Stays open, so that the client has to find out from the bytes.
                while (::recv(connection.socket, buffer.data(), size_t(buffer.size()), 0) > 0) {
                }
                break;
            }
            const bool wasHandshaking = transport.handshaking();
            const TlsTransport::Received plain = transport.receive(bytes);
            if (!plain.answer.isEmpty()) {
                if (m_context->config.latencyMs > 0)
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(m_context->config.latencyMs));
                send(plain.answer);
            }
            if (wasHandshaking && transport.encrypted()) {
                session.setEncrypted(true);
                session.logHandshake(transport.description());
            }
            if (!closeReason.isEmpty())
                break;
            assembler.feed(plain.packets);
        }
    } catch (const ProtocolError &error) {
        closeReason = error.message();
    } catch (const std::exception &error) {
        closeReason = QString::fromUtf8(error.what());
    } catch (...) {
        // Nothing may end the whole server; this connection alone goes.
        closeReason = QStringLiteral("unknown exception");
    }
    if (!closeReason.isEmpty())
        session.logClosed(closeReason);
    // The descriptor stays open until the thread is joined, so that stop()
    // can never shut down a number that another connection has reused.
    ::shutdown(connection.socket, SHUT_RDWR);
    connection.finished = true;
}

} // namespace b2b::erpsim
