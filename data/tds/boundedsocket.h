#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace b2b::tds {

// A non-blocking TCP socket (POSIX) whose every wait ends by a deadline,
// so that the relay's thread can poll it beside db-lib's socket and the
// login never waits longer than the dealer's time-out.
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

    // Waits until the descriptor is ready for `events` (poll's); false when
    // the deadline passed first.
    static bool waitFor(int descriptor, short events, Clock::time_point deadline);
    // Milliseconds left to the deadline for poll(): -1 without one.
    static int pollTimeout(Clock::time_point deadline);

private:
    int m_descriptor = -1;
};

} // namespace b2b::tds
