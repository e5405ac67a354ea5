#pragma once

#include "serverconfig.h"
#include "tdsserver/tcpserver.h"

#include <QHash>
#include <memory>

namespace b2b::erpsim {

struct ServerContext;

// The simulated database server: listens on 127.0.0.1 and serves each
// client connection on a thread of its own, with its own session and
// database connection. A connection that breaks the protocol is closed and
// logged; the others go on.
class Server {
public:
    explicit Server(ServerConfig config);
    ~Server();

    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Opens the request log and binds the port (a free one for port 0).
    // Throws std::runtime_error with the reason.
    void listen();
    quint16 port() const { return m_tcp.port(); }

    // Serves until stop(): run() in the calling thread, start() in a thread of the server's.
    void run();
    void start();
    // Stops accepting, closes every connection and waits for their threads.
    void stop();

    // Requests served so far (PRELOGIN and LOGIN7 included), in all and by
    // connection id (the "connection" of the request log, counted from 1).
    int requestCount() const;
    QHash<int, int> requestCounts() const;
    // Adds faults for requests still to come (numbered as requestCount() counts).
    void addFaults(const FaultPlan &faults);

private:
    void serve(const tdsserver::TcpServer::Accepted &connection);

    std::unique_ptr<ServerContext> m_context;
    // Last: its connections end before the context they serve goes.
    tdsserver::TcpServer m_tcp;
};

} // namespace b2b::erpsim
