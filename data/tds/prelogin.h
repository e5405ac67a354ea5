#pragma once

#include "data/tds/wire/packets.h"
#include "data/tds/wire/prelogintable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace b2b::tds::prelogin {

// TDS packet types and the PRELOGIN encryption values the relay deals in.
constexpr quint8 kPreloginPacket = 0x12;
constexpr quint8 kReplyPacket = 0x04;
using tdswire::kEndOfMessage;
using tdswire::kHeaderSize;
using tdswire::packetLength;
// Every client starts with packets of this size, before a LOGIN7 could
// agree on another; the handshake travels in them.
constexpr qsizetype kPacketSize = 4096;

namespace encrypt = tdswire::prelogin::encryption;

// `payload` as packets of `type`, the last one marked as the end of the message.
QByteArray packets(quint8 type, QByteArrayView payload);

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
