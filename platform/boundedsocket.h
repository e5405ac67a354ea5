#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <span>

namespace b2b::platform {

// A non-blocking TCP socket whose every wait ends by a deadline, so that
// the encrypted link's relay can poll it beside db-lib's socket and the
// login never waits longer than the dealer's time-out. The descriptor is
// the system's socket handle (POSIX here; see docs/windows.md).
class BoundedSocket {
public:
    using Clock = std::chrono::steady_clock;
    // No deadline: the wait ends when the peer or shutdown() ends it.
    static constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

    // Why a wait ended without its bytes.
    struct Failure {
        enum class Kind { TimedOut, Closed, System, UnknownHost } kind;
        int systemError = 0; // errno for System
        QString text;        // the system's own words, for support
    };

    BoundedSocket() = default;
    // Takes `descriptor` over (and makes it non-blocking).
    explicit BoundedSocket(int descriptor);
    ~BoundedSocket();
    BoundedSocket(BoundedSocket &&other) noexcept;
    BoundedSocket &operator=(BoundedSocket &&other) noexcept;

    // Throws Failure; the first of the host's addresses that answers is taken.
    static BoundedSocket connect(const QString &host, int port, Clock::time_point deadline);
    // A socket listening on 127.0.0.1 at a port the system picks, for one
    // connection; `port` gets the port. Throws Failure.
    static BoundedSocket listenOnLoopback(quint16 *port);

    // A connection waiting on a listening socket; an invalid socket when
    // there is none yet or it went away before it was taken (`retry` set),
    // or when the listener is broken (`retry` cleared).
    BoundedSocket accept(bool *retry) const;
    // Whether the peer of this accepted loopback connection is a socket of
    // this very process (see loopbackpeer.h).
    bool isOwnLoopbackPeer() const;

    int descriptor() const { return m_descriptor; }
    bool isValid() const { return m_descriptor >= 0; }

    // Throws Failure.
    void sendAll(QByteArrayView bytes, Clock::time_point deadline) const;
    QByteArray readExactly(qsizetype size, Clock::time_point deadline) const;
    // What has arrived, at most `most` bytes, without waiting; empty once the
    // peer has closed (`closed` set). Throws Failure for a broken connection.
    QByteArray readAvailable(qsizetype most, bool *closed) const;

    // Ends both directions, waking whatever waits on the socket (another
    // thread may); the descriptor stays open until destruction so that its
    // number is not reused meanwhile.
    void shutdown() const;

    // Ends both directions of any socket by its descriptor (db-lib's own,
    // from another thread), waking whatever waits on it.
    static void shutdown(int descriptor);

    // Waits until any of `descriptors` can be read from (or has hung up or
    // failed); `ready` gets which, one flag for each (all false unless the
    // wait ends Ready).
    enum class Wait { Ready, TimedOut, Failed };
    static Wait waitForReadable(std::span<const int> descriptors, Clock::time_point deadline,
                                std::span<bool> ready);

private:
    int m_descriptor = -1;
};

} // namespace b2b::platform
