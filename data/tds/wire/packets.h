#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The TDS packet framing and the PRELOGIN option table, as both ends speak
// them: the client's TLS relay and the server library of the simulator and
// the gateway.
namespace b2b::tdswire {

constexpr qsizetype kHeaderSize = 8;
// The status bit of a message's last packet.
constexpr quint8 kEndOfMessage = 0x01;

// The length a packet's header gives (header included); `header` holds at
// least kHeaderSize bytes.
quint16 packetLength(QByteArrayView header);

// `payload` as packets of `type` of at most `packetSize` bytes (never below
// 512, the least a peer may agree on), numbered from 1, the last one marked
// as the end of the message.
QByteArray packetize(quint8 type, QByteArrayView payload, qsizetype packetSize);

} // namespace b2b::tdswire
