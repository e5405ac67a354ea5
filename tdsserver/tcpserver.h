#pragma once

#include "platform/tcplistener.h"

#include <QString>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace b2b::tdsserver {

// A TCP listener that serves each connection on a thread of its own, for the
// ERP simulator and the gateway alike. The connection's socket is closed as
// soon as its serving returns, so that a client still sending learns it at
// once.
class TcpServer {
public:
    struct Accepted {
        int socket = -1;
        int id = 0;   // counted from 1 in the order of acceptance
        QString peer; // the client's address
    };
    // Serves one connection until it ends; must not throw.
    using Serve = std::function<void(const Accepted &)>;

    explicit TcpServer(Serve serve);
    ~TcpServer();

    TcpServer(const TcpServer &) = delete;
    TcpServer &operator=(const TcpServer &) = delete;

    // Binds `port` (0: a free one) on 127.0.0.1 or on every address.
    // Throws std::runtime_error with the system's reason.
    void listen(quint16 port, bool loopbackOnly);
    quint16 port() const { return m_listener.port(); }

    // Accepts until stop(): run() in the calling thread, start() in a thread of its own.
    void run();
    void start();
    // Stops accepting, ends every connection and waits for their threads.
    void stop();

private:
    struct Connection {
        Accepted accepted;
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void serve(Connection &connection);
    void reapFinished();

    Serve m_serve;
    platform::TcpListener m_listener;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::list<std::unique_ptr<Connection>> m_connections;
};

} // namespace b2b::tdsserver
