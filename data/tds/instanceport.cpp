#include "instanceport.h"

#include "boundedsocket.h"

#include <QStringList>
#include <QtEndian>
#include <cerrno>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace b2b::tds {

namespace {

constexpr char kInstanceRequest = 0x04; // one instance, asked of one server
constexpr char kAnswer = 0x05;
constexpr qsizetype kAnswerHeader = 3;
// UDP may lose the question: it is asked again after this long.
constexpr std::chrono::milliseconds kRetry(1000);

} // namespace

std::optional<int> InstancePort::fromAnswer(QByteArrayView answer, const QString &instance)
{
    if (answer.size() < kAnswerHeader || answer[0] != kAnswer)
        return std::nullopt;
    const quint16 size = qFromLittleEndian<quint16>(answer.data() + 1);
    if (answer.size() < kAnswerHeader + size)
        return std::nullopt;
    // "ServerName;ERP1;InstanceName;B2B;IsClustered;No;Version;16.0.1000.6;tcp;1433;;",
    // one such record for each instance, each ending in ";;".
    const QString text = QString::fromLocal8Bit(answer.sliced(kAnswerHeader, size));
    for (const QString &record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(u';');
        QString name;
        QString tcp;
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
            if (fields[i].compare(u"InstanceName", Qt::CaseInsensitive) == 0)
                name = fields[i + 1];
            else if (fields[i].compare(u"tcp", Qt::CaseInsensitive) == 0)
                tcp = fields[i + 1];
        }
        if (name.compare(instance, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int port = tcp.toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            return port;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> InstancePort::lookUp(const QString &host, const QString &instance,
                                        std::chrono::steady_clock::time_point deadline,
                                        int browserPort)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *addresses = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(browserPort).constData(),
                      &hints, &addresses)
        != 0)
        return std::nullopt;
    const std::unique_ptr<addrinfo, void (*)(addrinfo *)> owned(addresses, ::freeaddrinfo);

    const BoundedSocket socket(::socket(addresses->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid()
        || ::connect(socket.descriptor(), addresses->ai_addr, addresses->ai_addrlen) < 0)
        return std::nullopt;
    const QByteArray question = kInstanceRequest + instance.toLocal8Bit() + '\0';
    while (std::chrono::steady_clock::now() < deadline) {
        ::send(socket.descriptor(), question.constData(), size_t(question.size()), MSG_NOSIGNAL);
        const auto retry = std::min(deadline, std::chrono::steady_clock::now() + kRetry);
        if (!BoundedSocket::waitFor(socket.descriptor(), POLLIN, retry))
            continue;
        QByteArray answer(64 * 1024, Qt::Uninitialized);
        const ssize_t n = ::recv(socket.descriptor(), answer.data(), size_t(answer.size()), 0);
        if (n > 0)
            return fromAnswer(QByteArrayView(answer).first(n), instance);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return std::nullopt; // nobody listens: the host said so
    }
    return std::nullopt;
}

} // namespace b2b::tds
