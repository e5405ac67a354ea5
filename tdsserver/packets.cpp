/*
 * Reassembles client messages from the TDS packets read off a connection, and splits server
 * messages into packets. Bytes fed to MessageAssembler collect in a buffer. next() takes complete
 * packets off its front and appends each payload to the message in progress, until a packet
 * carries the end-of-message status bit. bytesWanted() tells the reader how much more the packet
 * at the front still needs. The type of a message's first packet is remembered, and every later
 * packet of that message must match it.
 */
#include "packets.h"

#include "bytes.h"
#include "data/tds/wire/packets.h"

#include <QtEndian>
#include <algorithm>

namespace b2b::tdsserver {

namespace {

// TabularResult is a PacketType, but it is the server's reply, so a client sending it is refused
// here.
bool isKnownRequestType(quint8 type)
{
    switch (PacketType(type)) {
    case PacketType::SqlBatch:
    case PacketType::Rpc:
    case PacketType::Attention:
    case PacketType::TransactionManager:
    case PacketType::Login7:
    case PacketType::Prelogin:
        return true;
    default:
        return false;
    }
}

} // namespace

qsizetype MessageAssembler::bytesWanted() const
{
    if (m_buffer.size() < headerSize)
        return headerSize - m_buffer.size();
    // The big-endian length at offset 2 counts the header and the payload together.
    const quint16 length = qFromBigEndian<quint16>(m_buffer.constData() + 2);
    // For example, a header length of 100 with 40 bytes buffered asks for 60. Once the whole
    // packet is buffered the difference is zero or negative, and the floor of 1 keeps the caller
    // reading.
    return std::max<qsizetype>(1, length - m_buffer.size());
}

std::optional<Message> MessageAssembler::next()
{
    // Loops because several packets may already be buffered, and a packet without the end bit only
    // adds to the message.
    for (;;) {
        if (m_buffer.size() < headerSize)
            return std::nullopt;
        const auto type = quint8(m_buffer[0]);
        const auto status = quint8(m_buffer[1]);
        const quint16 length = qFromBigEndian<quint16>(m_buffer.constData() + 2);
        if (length < headerSize)
            throw ProtocolError(
                QStringLiteral("packet length %1 is shorter than its header").arg(length));
        if (!isKnownRequestType(type))
            throw ProtocolError(
                QStringLiteral("unknown packet type 0x%1").arg(uint(type), 2, 16, QChar(u'0')));
        if (m_messageType && *m_messageType != type)
            throw ProtocolError(
                QStringLiteral("packet type changed from 0x%1 to 0x%2 within a message")
                    .arg(uint(*m_messageType), 2, 16, QChar(u'0'))
                    .arg(uint(type), 2, 16, QChar(u'0')));
        // Type and length are checked from the header alone, so broken framing fails before the
        // rest of the packet arrives.
        if (m_buffer.size() < length)
            return std::nullopt;
        // Checked before appending, so the collected payload never grows beyond maxMessageSize.
        if (m_message.size() + length - headerSize > maxMessageSize)
            throw ProtocolError(QStringLiteral("message longer than %1 bytes").arg(maxMessageSize));

        m_messageType = type;
        m_message.append(m_buffer.constData() + headerSize, length - headerSize);
        m_buffer.remove(0, length);
        if (status & tdswire::kEndOfMessage) {
            Message message{PacketType(type), std::move(m_message)};
            // Cleared after the move so the next message starts from an empty array whatever the
            // moved-from state is.
            m_message.clear();
            m_messageType.reset();
            return message;
        }
    }
}

QByteArray packetize(PacketType type, QByteArrayView payload, int packetSize)
{
    return tdswire::packetize(quint8(type), payload, packetSize);
}

} // namespace b2b::tdsserver
