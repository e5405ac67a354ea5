/*
 * Frames a message payload into TDS packets and reads a packet's length back out of a header; both
 * use the big-endian 16-bit length at header offset 2.
 */
#include "packets.h"

#include <QtEndian>
#include <algorithm>

namespace b2b::tdswire {

quint16 packetLength(QByteArrayView header)
{
    return qFromBigEndian<quint16>(header.data() + 2);
}

QByteArray packetize(quint8 type, QByteArrayView payload, qsizetype packetSize)
{
    // With packetSize 4096 each packet carries 4096 - 8 = 4088 payload bytes; any size under 512
    // is treated as 512.
    const qsizetype room = std::max<qsizetype>(packetSize, 512) - kHeaderSize;
    QByteArray out;
    out.reserve(payload.size() + (payload.size() / room + 1) * kHeaderSize);
    quint8 packetId = 1;
    qsizetype offset = 0;
    // A do-while, so an empty payload still gives one header-only packet, marked as the end of the
    // message.
    do {
        const qsizetype chunk = std::min(room, payload.size() - offset);
        char header[kHeaderSize] = {};
        header[0] = char(type);
        header[1] = char(offset + chunk >= payload.size() ? kEndOfMessage : 0);
        qToBigEndian<quint16>(quint16(chunk + kHeaderSize), header + 2);
        header[6] = char(packetId++);
        out.append(header, kHeaderSize);
        out.append(payload.sliced(offset, chunk));
        offset += chunk;
    } while (offset < payload.size());
    return out;
}

} // namespace b2b::tdswire
