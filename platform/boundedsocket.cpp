/*
 * Wraps a POSIX TCP descriptor so that connecting, sending and reading are non-blocking and
 * bounded by a steady-clock deadline. Waiting goes through poll: waitFor watches one descriptor
 * for one event and waitForReadable watches several. Both recompute the time left on each pass, so
 * interruptions and the cap on a single poll neither shorten nor stretch the wait. The object owns
 * its descriptor: a move hands it over and leaves -1 behind, destruction closes it, and shutdown
 * only ends the traffic. Errors are thrown as Failure values that tell time-out, peer closure,
 * unknown host and system errno apart.
 */
#include "platform/boundedsocket.h"

#include "platform/loopbackpeer.h"

#include <QVarLengthArray>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace b2b::platform {

namespace {

BoundedSocket::Failure systemFailure(int error)
{
    return {BoundedSocket::Failure::Kind::System, error, QString::fromLocal8Bit(strerror(error))};
}

void makeNonBlocking(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL, 0);
    ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

// Milliseconds left to the deadline for poll(): -1 without one.
int pollTimeout(BoundedSocket::Clock::time_point deadline)
{
    if (deadline == BoundedSocket::kNoDeadline)
        return -1;
    // duration_cast truncates, so 250.4 ms left becomes 250 and the +1 gives 251. A past deadline
    // clamps to 0, and anything above one day is capped, which the callers' loops make up by
    // polling again.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - BoundedSocket::Clock::now())
                          .count();
    // Rounded up, so that a wait does not end a moment before its deadline.
    return int(std::clamp<qint64>(left + 1, 0, 24 * 3600 * 1000));
}

// Waits until the descriptor is ready for `events` (poll's); false when
// the deadline passed first.
bool waitFor(int descriptor, short events, BoundedSocket::Clock::time_point deadline)
{
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, pollTimeout(deadline));
        if (ready > 0)
            return true; // readiness, hang-up or error: the next call tells which
        // Any other poll error counts as ready, so the send or recv that follows meets the error
        // and reports it.
        if (ready < 0 && errno != EINTR)
            return true;
        // EINTR falls through here and loops with a freshly computed timeout. Without a deadline
        // poll waits indefinitely and never returns 0.
        if (ready == 0 && BoundedSocket::Clock::now() >= deadline)
            return false;
    }
}

} // namespace

BoundedSocket::BoundedSocket(int descriptor)
    : m_descriptor(descriptor)
{
    // A negative descriptor is stored as the invalid state, and nothing is called on it.
    if (m_descriptor >= 0)
        makeNonBlocking(m_descriptor);
}

BoundedSocket::~BoundedSocket()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// The source is left at -1, so its destructor closes nothing.
BoundedSocket::BoundedSocket(BoundedSocket &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{}

BoundedSocket &BoundedSocket::operator=(BoundedSocket &&other) noexcept
{
    // Self-assignment is skipped, or the descriptor would be closed and then kept.
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

BoundedSocket BoundedSocket::connect(const QString &host, int port, Clock::time_point deadline)
{
    // The name is looked up by the system's resolver, whose wait is its own
    // (db-lib's lookup is no different).
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_ADDRCONFIG only returns address families this machine has configured.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *addresses = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (const int result = ::getaddrinfo(name.constData(), service.constData(), &hints, &addresses);
        result != 0) {
        throw Failure{Failure::Kind::UnknownHost, 0, QString::fromLocal8Bit(gai_strerror(result))};
    }
    // The address list is freed on every exit, including the throws below.
    const std::unique_ptr<addrinfo, void (*)(addrinfo *)> owned(addresses, ::freeaddrinfo);

    // Kept only when no address was tried at all; each failed attempt replaces it, so the last
    // address's error is the one thrown.
    Failure last{Failure::Kind::System, ECONNREFUSED, {}};
    for (const addrinfo *address = addresses; address; address = address->ai_next) {
        BoundedSocket socket(::socket(address->ai_family,
                                      address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                      address->ai_protocol));
        if (!socket.isValid()) {
            last = systemFailure(errno);
            continue;
        }
        // A non-blocking connect normally reports EINPROGRESS; any other error moves on to the
        // next address.
        if (::connect(socket.m_descriptor, address->ai_addr, address->ai_addrlen) < 0) {
            if (errno != EINPROGRESS) {
                last = systemFailure(errno);
                continue;
            }
            // A time-out ends the whole connect, because the remaining addresses share the same
            // deadline.
            if (!waitFor(socket.m_descriptor, POLLOUT, deadline))
                throw Failure{Failure::Kind::TimedOut, 0, {}};
            int error = 0;
            socklen_t length = sizeof(error);
            ::getsockopt(socket.m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                last = systemFailure(error);
                continue;
            }
        }
        // Small packets both ways: each must leave at once.
        const int yes = 1;
        ::setsockopt(socket.m_descriptor, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        return socket;
    }
    // Only the initial value lacks text, which is the case when the resolver returned no address.
    if (last.text.isEmpty())
        last = systemFailure(last.systemError);
    throw last;
}

void BoundedSocket::sendAll(QByteArrayView bytes, Clock::time_point deadline) const
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE that would end the
        // process.
        const ssize_t n =
            ::send(m_descriptor, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The kernel buffer is full: wait until it drains, then send the rest from the same
        // offset.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(m_descriptor, POLLOUT, deadline))
                throw Failure{Failure::Kind::TimedOut, 0, {}};
            continue;
        }
        if (n < 0 && errno == EPIPE)
            throw Failure{Failure::Kind::Closed, EPIPE, QString::fromLocal8Bit(strerror(EPIPE))};
        throw systemFailure(errno);
    }
}

QByteArray BoundedSocket::readAvailable(qsizetype most, bool *closed) const
{
    QByteArray data(most, Qt::Uninitialized);
    for (;;) {
        // Asks for at most `most` bytes and never waits, since the descriptor is non-blocking.
        const ssize_t n = ::recv(m_descriptor, data.data(), size_t(most), 0);
        if (n > 0) {
            data.truncate(n);
            return data;
        }
        // recv returning 0 is the peer's orderly close. A reset further down is reported the same
        // way, not thrown.
        if (n == 0) {
            *closed = true;
            return {};
        }
        if (errno == EINTR)
            continue;
        // Nothing has arrived yet: an empty result with `closed` untouched.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {};
        if (errno == ECONNRESET) {
            *closed = true;
            return {};
        }
        throw systemFailure(errno);
    }
}

QByteArray BoundedSocket::readExactly(qsizetype size, Clock::time_point deadline) const
{
    QByteArray data;
    while (data.size() < size) {
        bool closed = false;
        // Asks only for the remainder, so no byte past `size` is taken from the stream. E.g. with
        // 10 wanted and 4 arrived, the next call asks for 6.
        const QByteArray part = readAvailable(size - data.size(), &closed);
        if (closed)
            throw Failure{Failure::Kind::Closed, 0, {}};
        if (!part.isEmpty()) {
            data += part;
            continue;
        }
        // Waits for more data and then loops to read it.
        if (!waitFor(m_descriptor, POLLIN, deadline))
            throw Failure{Failure::Kind::TimedOut, 0, {}};
    }
    return data;
}

void BoundedSocket::shutdown() const
{
    if (m_descriptor >= 0)
        shutdown(m_descriptor);
}

void BoundedSocket::shutdown(int descriptor)
{
    ::shutdown(descriptor, SHUT_RDWR);
}

BoundedSocket BoundedSocket::listenOnLoopback(quint16 *port)
{
    // The constructor makes the listener non-blocking, so accept() returns at once when no
    // connection is pending.
    BoundedSocket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed port lets the system choose one; getsockname then reads it back, with `length`
    // serving as both input and output.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The backlog of 1 matches the single connection the listener is meant for.
    if (!listener.isValid()
        || ::bind(listener.m_descriptor, reinterpret_cast<sockaddr *>(&address), length) < 0
        || ::listen(listener.m_descriptor, 1) < 0
        || ::getsockname(listener.m_descriptor, reinterpret_cast<sockaddr *>(&address), &length)
               < 0)
        throw systemFailure(errno);
    *port = ntohs(address.sin_port);
    return listener;
}

BoundedSocket BoundedSocket::accept(bool *retry) const
{
    // A failed accept4 gives -1, for which the constructor calls nothing, so errno below is still
    // accept4's.
    BoundedSocket peer(::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC));
    *retry = !peer.isValid() && (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED);
    return peer;
}

bool BoundedSocket::isOwnLoopbackPeer() const
{
    return platform::isOwnLoopbackPeer(m_descriptor);
}

BoundedSocket::Wait BoundedSocket::waitForReadable(std::span<const int> descriptors,
                                                   Clock::time_point deadline,
                                                   std::span<bool> ready)
{
    // Flags are cleared first so a time-out or failure reports none. `ready` must be at least as
    // long as `descriptors`.
    std::ranges::fill(ready, false);
    QVarLengthArray<pollfd, 4> waits;
    for (const int descriptor : descriptors)
        waits.append({descriptor, POLLIN, 0});
    for (;;) {
        const int count = ::poll(waits.data(), nfds_t(waits.size()), pollTimeout(deadline));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return Wait::Failed;
        if (count == 0) {
            // Only the one-day cap on a single poll can end it early; poll again for the rest.
            if (Clock::now() < deadline)
                continue;
            return Wait::TimedOut;
        }
        for (qsizetype i = 0; i < waits.size(); ++i)
            ready[size_t(i)] = waits[i].revents != 0;
        return Wait::Ready;
    }
}

} // namespace b2b::platform
