#pragma once

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <optional>

namespace b2b::platform {

// A TCP listener whose connections are served by blocking calls, each on a
// thread of its own: the simulator's and the gateway's.
class TcpListener {
public:
    struct Accepted {
        int socket = -1;
        QString peer; // the client's address
    };

    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener &) = delete;
    TcpListener &operator=(const TcpListener &) = delete;

    // Binds `port` (0: a free one) on 127.0.0.1 or on every address.
    // Throws std::runtime_error with the system's reason.
    void listen(quint16 port, bool loopbackOnly);
    quint16 port() const { return m_port; }

    // Waits for the next connection (small packets leave at once on it);
    // nothing once shutdown() has ended the listener.
    std::optional<Accepted> accept() const;
    // Ends accept() for good, from any thread.
    void shutdown() const;
    // Gives the port back; no accept() may be waiting any more.
    void close();

private:
    int m_descriptor = -1;
    quint16 m_port = 0;
};

// Blocking calls on an accepted connection.
namespace connection {

// Sends the whole of `data`; false once the peer has gone or stopped reading.
bool sendAll(int socket, QByteArrayView data);
// Fills the start of `buffer` with what arrives next and returns how much:
// 0 once the peer has closed, -1 when the connection broke.
qsizetype receive(int socket, QByteArray &buffer);
// Whether something arrives (or the peer closes) within `most`.
bool waitReadable(int socket, std::chrono::milliseconds most);
// Ends both directions, waking a thread blocked on the socket.
void shutdown(int socket);
void close(int socket);

} // namespace connection

} // namespace b2b::platform
