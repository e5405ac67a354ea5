#pragma once

#include "gateway/gatewaysession.h"
#include "tdsserver/tcpserver.h"

namespace b2b::gateway {

// The gateway's listener: each client connection is served on a thread of
// its own, with its own session and its own session with the ERP. A
// connection that breaks the protocol is closed; the others go on. No state
// is shared between sessions beyond the log, so that any number of
// gateways can stand behind a TCP load balancer.
class GatewayServer {
public:
    GatewayServer(GatewayConfig config, GatewayContext::ErpFactory erp);
    ~GatewayServer();

    GatewayServer(const GatewayServer &) = delete;
    GatewayServer &operator=(const GatewayServer &) = delete;

    // Opens the log, loads the certificate and binds the port (a free one
    // for port 0). Throws std::runtime_error with the reason.
    void listen();
    quint16 port() const { return m_tcp.port(); }

    // Serves until stop(): run() in the calling thread, start() in a thread of the server's.
    void run();
    void start();
    // Stops accepting, closes every connection and waits for their threads.
    void stop();

private:
    void serve(const tdsserver::TcpServer::Accepted &connection);

    GatewayContext m_context;
    // Last: its connections end before the context they serve goes.
    tdsserver::TcpServer m_tcp;
};

} // namespace b2b::gateway
