#pragma once

#include "data/tds/tls/tlsendpoint.h"

#include <QByteArray>
#include <memory>

namespace b2b::tdsserver {

// The bytes of one connection between its socket and its TDS packets, the
// way SQL Server carries TLS for TDS 7.x: plain packets up to the PRELOGIN
// answer; then the TLS handshake, its records carried as the payload of
// PRELOGIN (0x12) packets both ways; then TLS records straight on the
// connection, each holding TDS packets. A session agreed for the login alone
// goes back to plain packets once the LOGIN7 has been read.
//
// Nothing here knows sockets, sessions or requests, so that any server of
// TDS (the simulator, a gateway) can put it between its socket and its
// packet reader.
class TlsTransport {
public:
    // Without credentials the connection stays plain.
    explicit TlsTransport(const tdstls::ServerCredentials *credentials);

    // The PRELOGIN answer agreed on encryption: the client's next packets
    // carry the handshake. `loginOnly`: plain again after the LOGIN7.
    void startHandshake(bool loginOnly);

    struct Received {
        QByteArray packets; // TDS packets for the packet reader
        QByteArray answer;  // handshake bytes to send back at once
    };
    // Bytes from the socket. Throws ProtocolError when they break the
    // handshake's framing or TLS, or when a record does not decrypt.
    Received receive(QByteArrayView wire);
    // TDS packets to send: the bytes for the socket.
    QByteArray send(QByteArrayView packets);

    // The LOGIN7 has been read: a session agreed for the login alone goes on plain.
    void loginRead();

    bool handshaking() const { return m_state == State::Handshake; }
    bool encrypted() const { return m_state == State::Encrypted; }
    // Protocol and cipher of the finished handshake, for the log.
    QString description() const { return m_endpoint ? m_endpoint->description() : QString(); }
    // The session ended with the client's close alert.
    bool closedByPeer() const { return m_closedByPeer; }

private:
    QByteArray decrypt(QByteArrayView records);

    const tdstls::ServerCredentials *m_credentials;
    enum class State { Plain, Handshake, Encrypted } m_state = State::Plain;
    bool m_loginOnly = false;
    bool m_closedByPeer = false;
    std::unique_ptr<tdstls::Endpoint> m_endpoint;
    QByteArray m_handshakeBytes; // handshake packets not yet complete
};

} // namespace b2b::tdsserver
