/*
 * Owns the gateway's shared context and a TCP server whose accept callback runs serve() for each
 * connection. listen() opens the log and, when encryption is on, loads the TLS credentials before
 * binding, so both exist before any connection is served. serve() runs one connection to its end:
 * it reads the socket, passes the bytes through the TLS transport, assembles TDS messages, hands
 * each to a GatewaySession and sends back the packetized reply.
 */
#include "gatewayserver.h"

#include "platform/tcplistener.h"
#include "tdsserver/bytes.h"

#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace b2b::gateway {

GatewayServer::GatewayServer(GatewayConfig config, GatewayContext::ErpFactory erp)
    : m_context(std::move(config), std::move(erp))
    , m_tcp([this](const tdsserver::TcpServer::Accepted &accepted) { serve(accepted); })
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

    m_tcp.listen(config.port, config.loopbackOnly);
}

void GatewayServer::start()
{
    m_tcp.start();
}

void GatewayServer::run()
{
    m_tcp.run();
}

void GatewayServer::stop()
{
    m_tcp.stop();
}

void GatewayServer::serve(const tdsserver::TcpServer::Accepted &connection)
{
    GatewaySession session(m_context, connection.peer);
    tdsserver::TlsTransport transport(m_context.credentials.get());
    tdsserver::MessageAssembler assembler;
    // One 64 KiB receive buffer per connection, reused for every read.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    try {
        for (bool open = true; open;) {
            // Every message already assembled is answered before the next read, since one read may
            // complete several.
            while (std::optional<tdsserver::Message> message = assembler.next()) {
                const GatewaySession::Reply reply = session.handle(*message);
                // The transport is told about the LOGIN7 right after it is handled, before its
                // answer is sent through the transport.
                if (message->type == tdsserver::PacketType::Login7)
                    transport.loginRead();
                if (!reply.tokens.isEmpty()
                    && !platform::connection::sendAll(
                        connection.socket,
                        transport.send(tdsserver::packetize(tdsserver::PacketType::TabularResult,
                                                            reply.tokens, session.packetSize())))) {
                    open = false;
                    break;
                }
                // The handshake starts only after the PRELOGIN answer has gone out in the clear.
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
            if (!platform::connection::waitReadable(
                    connection.socket, std::chrono::duration_cast<std::chrono::milliseconds>(
                                           m_context.config.idleTimeout)))
                break;
            const qsizetype received = platform::connection::receive(connection.socket, buffer);
            if (received <= 0)
                break; // the client has gone
            const tdsserver::TlsTransport::Received plain =
                transport.receive(QByteArrayView(buffer.constData(), received));
            // Whatever the transport has to send back in answer to the received bytes goes out
            // before the decrypted packets are assembled.
            if (!plain.answer.isEmpty()
                && !platform::connection::sendAll(connection.socket, plain.answer))
                break;
            assembler.feed(plain.packets);
        }
    } catch (const std::exception &) {
        // A connection that breaks the protocol is closed; nothing may end
        // the gateway.
    } catch (...) {
    }
}

} // namespace b2b::gateway
