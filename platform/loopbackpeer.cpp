#include "platform/loopbackpeer.h"

#include <QFile>
#include <QList>
#include <arpa/inet.h>
#include <dirent.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace b2b::platform {

namespace {

// An IPv4 end point as /proc/net/tcp writes it: the address's 32 bits in
// the machine's own order, then the port, both in hex ("0100007F:A1B2").
QByteArray tableEndPoint(const sockaddr_in &address)
{
    return QByteArray::number(quint32(address.sin_addr.s_addr), 16).rightJustified(8, '0').toUpper()
           + ':' + QByteArray::number(ntohs(address.sin_port), 16).rightJustified(4, '0').toUpper();
}

// The inode of the socket whose local end is `local` and remote end `remote`.
QByteArray socketInode(const QByteArray &local, const QByteArray &remote)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    table.readLine(); // the heading
    while (!table.atEnd()) {
        // sl local rem st queues timer retransmits uid timeout inode ...
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 9 && fields[1] == local && fields[2] == remote)
            return fields[9];
    }
    return {};
}

} // namespace

bool isOwnLoopbackPeer(int descriptor)
{
    sockaddr_in ours{};
    sockaddr_in peer{};
    socklen_t length = sizeof(ours);
    if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&ours), &length) < 0
        || ours.sin_family != AF_INET)
        return false;
    length = sizeof(peer);
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &length) < 0)
        return false;
    // The peer's socket: its local end is our remote one and the other way round.
    const QByteArray inode = socketInode(tableEndPoint(peer), tableEndPoint(ours));
    if (inode.isEmpty() || inode == "0")
        return false;
    const QByteArray wanted = "socket:[" + inode + ']';
    const std::unique_ptr<DIR, int (*)(DIR *)> descriptors(::opendir("/proc/self/fd"), ::closedir);
    if (!descriptors)
        return false;
    while (const dirent *entry = ::readdir(descriptors.get())) {
        char target[64];
        const QByteArray path = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t size = ::readlink(path.constData(), target, sizeof(target));
        if (size > 0 && QByteArrayView(target, size) == wanted)
            return true;
    }
    return false;
}

} // namespace b2b::platform
