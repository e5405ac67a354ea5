#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace b2b::tds::prelogin {

// TDS packet types and the PRELOGIN encryption values the relay deals in.
constexpr quint8 kPreloginPacket = 0x12;
constexpr quint8 kReplyPacket = 0x04;
constexpr qsizetype kHeaderSize = 8;
// Every client starts with packets of this size, before a LOGIN7 could
// agree on another; the handshake travels in them.
constexpr qsizetype kPacketSize = 4096;
// The status bit of a message's last packet.
constexpr quint8 kEndOfMessage = 0x01;

namespace encrypt {
constexpr quint8 off = 0x00; // the LOGIN7 alone
constexpr quint8 on = 0x01;
constexpr quint8 notSupported = 0x02;
constexpr quint8 required = 0x03;
} // namespace encrypt

// `payload` as packets of `type`, the last one marked as the end of the message.
QByteArray packets(quint8 type, QByteArrayView payload);

// The length a packet's header gives (header included).
quint16 packetLength(QByteArrayView header);

// Our PRELOGIN to the server, asking for `encryption`.
QByteArray request(quint8 encryption);

// What a server's PRELOGIN answer says; nothing when its table is broken.
struct Answer {
    quint8 encryption = encrypt::notSupported;
    QByteArray version; // 6 bytes, or empty when the server gave none
};
std::optional<Answer> parseAnswer(QByteArrayView payload);

// The answer db-lib hears on its loopback link: the server's version, no
// encryption (the relay carries it), no instance mismatch, no MARS.
QByteArray libraryAnswer(const Answer &server);

} // namespace b2b::tds::prelogin
