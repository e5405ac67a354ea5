#pragma once

#include "data/tds/wire/packets.h"

#include <QByteArray>
#include <optional>

namespace b2b::tdsserver {

// The message types of the packet header.
enum class PacketType : quint8 {
    SqlBatch = 0x01,
    Rpc = 0x03,
    TabularResult = 0x04,
    Attention = 0x06,
    TransactionManager = 0x0E,
    Login7 = 0x10,
    Prelogin = 0x12,
};

// One client message, put together from its packets.
struct Message {
    PacketType type;
    QByteArray payload;
};

// Puts client messages together from the byte stream of a connection. A
// message may span packets; the last has the end-of-message bit. Broken
// framing (a header length below the header, a type changing within a
// message, a message beyond the size limit) throws ProtocolError: the
// connection cannot be read any further.
class MessageAssembler {
public:
    static constexpr qsizetype headerSize = tdswire::kHeaderSize;
    // Far above any request of the client (a few hundred KB of picture),
    // low enough that a lying client cannot make the simulator hoard memory.
    static constexpr qsizetype maxMessageSize = 64 * 1024 * 1024;

    void feed(QByteArrayView bytes) { m_buffer.append(bytes); }
    // The next complete message, or nothing until more bytes arrive.
    std::optional<Message> next();
    // Bytes a complete next packet still needs (at least 1).
    qsizetype bytesWanted() const;

private:
    QByteArray m_buffer;
    QByteArray m_message;
    std::optional<quint8> m_messageType;
};

// Splits a server message into packets of at most `packetSize` bytes.
QByteArray packetize(PacketType type, QByteArrayView payload, int packetSize);

} // namespace b2b::tdsserver
