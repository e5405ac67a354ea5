/*
 * Resolves the host, connects a datagram socket to the first address found, and sends the question
 * again and again until a datagram comes back or the deadline passes.
 */
#include "platform/udpquestion.h"

#include "platform/boundedsocket.h"

#include <cerrno>
#include <memory>
#include <netdb.h>
#include <sys/socket.h>

namespace b2b::platform {

std::optional<QByteArray> askOverUdp(const QString &host, int port, const QByteArray &question,
                                     std::chrono::steady_clock::time_point deadline,
                                     std::chrono::milliseconds retry)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *addresses = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints,
                      &addresses)
        != 0)
        return std::nullopt;
    // From here on the address list is freed on every return path.
    const std::unique_ptr<addrinfo, void (*)(addrinfo *)> owned(addresses, ::freeaddrinfo);

    const BoundedSocket socket(::socket(addresses->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // A connected UDP socket takes datagrams only from that peer, and a port-unreachable report
    // arrives as an error on it.
    if (!socket.isValid()
        || ::connect(socket.descriptor(), addresses->ai_addr, addresses->ai_addrlen) < 0)
        return std::nullopt;
    const int descriptors[] = {socket.descriptor()};
    bool ready[] = {false};
    while (std::chrono::steady_clock::now() < deadline) {
        ::send(socket.descriptor(), question.constData(), size_t(question.size()), MSG_NOSIGNAL);
        // Each wait ends at the next resend or at the deadline, whichever is sooner: with 3 s left
        // and a 1 s retry it waits 1 s.
        const auto again = std::min(deadline, std::chrono::steady_clock::now() + retry);
        const BoundedSocket::Wait wait = BoundedSocket::waitForReadable(descriptors, again, ready);
        if (wait == BoundedSocket::Wait::TimedOut)
            continue;
        if (wait == BoundedSocket::Wait::Failed)
            return std::nullopt;
        // 64 KiB holds any UDP payload, so no answer is cut short.
        QByteArray answer(64 * 1024, Qt::Uninitialized);
        const ssize_t n = ::recv(socket.descriptor(), answer.data(), size_t(answer.size()), 0);
        if (n > 0)
            return answer.first(n);
        // An empty read, EAGAIN or EINTR only leads to asking again.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return std::nullopt; // nobody listens: the host said so
    }
    return std::nullopt;
}

} // namespace b2b::platform
