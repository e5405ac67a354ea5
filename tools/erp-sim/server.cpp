/*
 * Connects a TCP listener to a read–answer loop for each connection. listen() opens the request
 * log, loads TLS credentials when encryption may be offered, and binds the port; start(), run()
 * and stop() pass straight to the TcpServer. serve() runs on the connection's own thread. It reads
 * bytes and passes them through the TlsTransport, which unwraps TLS records into plain packets. It
 * assembles those into messages, hands each message to a Session, and sends the packetized answer
 * back through the transport. The ServerContext (log, counters, faults, credentials) is shared by
 * every connection, while the Session, transport and assembler belong to one connection.
 */
#include "server.h"

#include "platform/tcplistener.h"
#include "session.h"
#include "tdsserver/packets.h"
#include "tdsserver/tlstransport.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace b2b::erpsim {

// m_context is declared before m_tcp, so the shared context exists before any accepted connection
// can reach serve().
Server::Server(ServerConfig config)
    : m_context(std::make_unique<ServerContext>(std::move(config)))
    , m_tcp([this](const tdsserver::TcpServer::Accepted &accepted) { serve(accepted); })
{}

Server::~Server()
{
    // Stopping here ends every connection thread while m_context is still alive; the members are
    // destroyed only afterwards.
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
    // An empty log path counts as success. A log that cannot be opened throws before the port is
    // bound, so nothing listens without it.
    if (!m_context->log.open(m_context->config.logPath))
        throw std::runtime_error("cannot open the request log "
                                 + m_context->config.logPath.toStdString());
    const TlsConfig &tls = m_context->config.tls;
    // Credentials are loaded only when encryption may be offered; otherwise each TlsTransport gets
    // a null pointer.
    if (tls.offer != EncryptionOffer::None)
        m_context->credentials =
            std::make_unique<tdstls::ServerCredentials>(tls.certificatePath, tls.keyPath);

    m_tcp.listen(m_context->config.port, true);
}

void Server::start()
{
    m_tcp.start();
}

void Server::run()
{
    m_tcp.run();
}

void Server::stop()
{
    m_tcp.stop();
}

namespace {

// The answer of a server that does not speak TLS where the handshake was
// due: bytes of no record type TLS knows.
QByteArray garbageHandshake()
{
    QByteArray junk(512, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char(0xE7 ^ (i * 31));
    // The bytes are wrapped as a PRELOGIN packet of at most 4096 bytes, so they reach the client
    // where its handshake reply is expected.
    return packetize(PacketType::Prelogin, junk, 4096);
}

} // namespace

void Server::serve(const tdsserver::TcpServer::Accepted &connection)
{
    // The Session lives for this call alone, and its destructor runs on every way out of serve(),
    // thrown exceptions included. That rolls back the database and releases the connection's
    // application locks.
    Session session(*m_context, connection.id);
    TlsTransport transport(m_context->credentials.get());
    const HandshakeFault fault = m_context->config.tls.fault;
    MessageAssembler assembler;
    // One 64 KiB buffer is reused for every receive on this connection.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    QString closeReason;
    // A failed send records a reason instead of throwing. The loop checks closeReason after each
    // reply and after each receive, and stops there.
    auto send = [&](const QByteArray &bytes) {
        if (!platform::connection::sendAll(connection.socket, bytes))
            closeReason = QStringLiteral("the client stopped reading");
    };
    try {
        for (;;) {
            bool closing = false;
            // Every message already assembled is answered, in order, before more bytes are read.
            // One receive holding two requests gets two answers.
            while (std::optional<Message> message = assembler.next()) {
                const Session::Reply reply = session.handle(*message);
                // FreeTDS and SQL Server both end a login-only session's TLS
                // right after the LOGIN7: its answer already travels plain.
                if (message->type == PacketType::Login7) {
                    // Called after handle(), so the LOGIN7's log entry shows the encryption state
                    // from before it. Called before the send, so the login answer leaves through
                    // the transport's state after the login.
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
                // The handshake starts only after the PRELOGIN answer has gone out, so that answer
                // always travels plain.
                if (reply.encryption != Session::Encryption::None)
                    transport.startHandshake(reply.encryption == Session::Encryption::LoginOnly);
                if (reply.close || !closeReason.isEmpty()) {
                    closing = true;
                    break;
                }
            }
            // A message that asked to close, or a failed send, ends the loop without another read.
            if (closing || transport.closedByPeer())
                break;
            // Zero or less means the peer closed or the read failed. Outside a handshake this is
            // the normal end, and no "closed" entry is logged.
            const qsizetype received = platform::connection::receive(connection.socket, buffer);
            if (received <= 0) {
                // A client that refuses the certificate often just hangs up.
                if (transport.handshaking())
                    closeReason = QStringLiteral("the client left during the TLS handshake");
                break; // the client has gone
            }
            const QByteArrayView bytes(buffer.constData(), received);
            // Bytes read during a handshake are thrown away here, so the transport never advances.
            if (transport.handshaking() && fault == HandshakeFault::Stall)
                continue; // read, never answered: the client has to give up by itself
            if (transport.handshaking() && fault == HandshakeFault::Garbage) {
                send(garbageHandshake());
                closeReason = QStringLiteral("answered the handshake with garbage");
                // Stays open, so that the client has to find out from the bytes.
                while (platform::connection::receive(connection.socket, buffer) > 0) {
                }
                break;
            }
            // Captured before receive(), which may finish the handshake. The comparison below then
            // sees the change in this round only.
            const bool wasHandshaking = transport.handshaking();
            const TlsTransport::Received plain = transport.receive(bytes);
            // answer holds the bytes the transport wants sent, such as its own handshake records.
            // plain.packets holds the decrypted TDS data.
            if (!plain.answer.isEmpty()) {
                if (m_context->config.latencyMs > 0)
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(m_context->config.latencyMs));
                send(plain.answer);
            }
            // Runs once per connection, on the receive that completes the handshake, and logs a
            // "tls" entry with the transport's description.
            if (wasHandshaking && transport.encrypted()) {
                session.setEncrypted(true);
                session.logHandshake(transport.description());
            }
            if (!closeReason.isEmpty())
                break;
            // Packets are fed to the assembler only after any send failure has been checked, so
            // nothing is handled for a client that stopped reading.
            assembler.feed(plain.packets);
        }
    } catch (const ProtocolError &error) {
        // Any exception ends this connection only. Its text becomes the close reason, and the
        // other connections keep running.
        closeReason = error.message();
    } catch (const std::exception &error) {
        closeReason = QString::fromUtf8(error.what());
    } catch (...) {
        // Nothing may end the whole server; this connection alone goes.
        closeReason = QStringLiteral("unknown exception");
    }
    // Drops, lost answers and ordinary hang-ups leave closeReason empty, so only abnormal ends get
    // a "closed" log entry.
    if (!closeReason.isEmpty())
        session.logClosed(closeReason);
}

} // namespace b2b::erpsim
