/*
 * Sits between the socket and the packet layer. Bytes pass through unchanged until a handshake is
 * started. After that, the server side of TLS runs inside PRELOGIN packets, and then whole packet
 * streams are encrypted and decrypted. The state moves from Plain to Handshake to Encrypted, and
 * back to Plain at loginRead() when only the login was to be encrypted. receive() returns the
 * plain packets for the assembler, along with any handshake reply to write. send() returns the
 * bytes to write for outgoing packets. TLS failures are rethrown as ProtocolError, which ends the
 * connection.
 */
#include "tlstransport.h"

#include "bytes.h"
#include "packets.h"

#include <QtEndian>

namespace b2b::tdsserver {

namespace {

// The handshake's answer goes in packets of the size every client starts
// with, before a LOGIN7 could agree on another.
constexpr int kHandshakePacketSize = 4096;

} // namespace

TlsTransport::TlsTransport(const tdstls::ServerCredentials *credentials)
    : m_credentials(credentials)
{}

void TlsTransport::startHandshake(bool loginOnly)
{
    // Null credentials mean no certificate is available, so agreeing to encryption is a protocol
    // error here.
    if (!m_credentials)
        throw ProtocolError(QStringLiteral("encryption was agreed without a certificate"));
    m_endpoint = std::make_unique<tdstls::Endpoint>(tdstls::Endpoint::Role::Server, m_credentials);
    m_loginOnly = loginOnly;
    m_state = State::Handshake;
}

TlsTransport::Received TlsTransport::receive(QByteArrayView wire)
{
    Received received;
    switch (m_state) {
    case State::Plain:
        received.packets = wire.toByteArray();
        return received;
    case State::Encrypted:
        received.packets = decrypt(wire);
        return received;
    case State::Handshake:
        break;
    }

    // Handshake bytes may arrive split across reads or several packets at a time, so they are
    // buffered until whole packets can be taken.
    m_handshakeBytes.append(wire);
    constexpr qsizetype header = MessageAssembler::headerSize;
    QByteArray handshakeOutput;
    try {
        while (m_state == State::Handshake && m_handshakeBytes.size() >= header) {
            const auto type = quint8(m_handshakeBytes[0]);
            const quint16 length = qFromBigEndian<quint16>(m_handshakeBytes.constData() + 2);
            // Every handshake packet must be a PRELOGIN, and only its payload after the header
            // goes to the TLS endpoint.
            if (type != quint8(PacketType::Prelogin))
                throw ProtocolError(
                    QStringLiteral("packet type 0x%1 where the TLS handshake was due")
                        .arg(uint(type), 2, 16, QChar(u'0')));
            if (length < header)
                throw ProtocolError(
                    QStringLiteral("packet length %1 is shorter than its header").arg(length));
            if (m_handshakeBytes.size() < length)
                break;
            m_endpoint->feed(QByteArrayView(m_handshakeBytes).sliced(header, length - header));
            m_handshakeBytes.remove(0, length);
            // Output from every packet in this read is collected and answered as a single PRELOGIN
            // message.
            const bool done = m_endpoint->handshake();
            handshakeOutput += m_endpoint->takeOutput();
            if (done)
                m_state = State::Encrypted;
        }
    } catch (const tdstls::TlsError &error) {
        // The alert the endpoint wrote is lost with the connection: the
        // client learns of it by the close.
        throw ProtocolError(QString::fromUtf8(error.what()));
    }
    if (!handshakeOutput.isEmpty())
        received.answer = packetize(PacketType::Prelogin, handshakeOutput, kHandshakePacketSize);
    if (m_state == State::Encrypted) {
        // What followed the last handshake packet is already TLS.
        received.packets = decrypt(std::exchange(m_handshakeBytes, {}));
    }
    return received;
}

QByteArray TlsTransport::decrypt(QByteArrayView records)
{
    if (records.isEmpty())
        return {};
    m_endpoint->feed(records);
    try {
        return m_endpoint->read(&m_closedByPeer);
    } catch (const tdstls::TlsError &error) {
        throw ProtocolError(QString::fromUtf8(error.what()));
    }
}

QByteArray TlsTransport::send(QByteArrayView packets)
{
    // In Plain and Handshake, outgoing packets are returned unencrypted.
    if (m_state != State::Encrypted)
        return packets.toByteArray();
    try {
        m_endpoint->write(packets);
    } catch (const tdstls::TlsError &error) {
        throw ProtocolError(QString::fromUtf8(error.what()));
    }
    return m_endpoint->takeOutput();
}

void TlsTransport::loginRead()
{
    // With a login-only agreement, the endpoint is dropped after the LOGIN7 has been read. Every
    // later receive() and send() then passes bytes through unchanged.
    if (m_state == State::Encrypted && m_loginOnly) {
        m_state = State::Plain;
        m_endpoint.reset();
    }
}

} // namespace b2b::tdsserver
