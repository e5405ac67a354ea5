#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <gnutls/gnutls.h>
#include <memory>
#include <stdexcept>
#include <utility>

namespace b2b::tdstls {

// A TLS failure: a broken handshake or record, or credentials that cannot be
// loaded. The text is GnuTLS's own, for logs and for the cause a message names.
class TlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A certificate chain and its private key, read from PEM files, shared by
// every connection of a server.
class ServerCredentials {
public:
    // Throws TlsError naming the file that could not be used.
    ServerCredentials(const QString &certificatePath, const QString &keyPath);
    ~ServerCredentials();
    ServerCredentials(const ServerCredentials &) = delete;
    ServerCredentials &operator=(const ServerCredentials &) = delete;

    gnutls_certificate_credentials_t handle() const { return m_credentials; }

private:
    gnutls_certificate_credentials_t m_credentials = nullptr;
};

// One TLS session held apart from any socket: the caller feeds it the bytes
// that arrived from the peer and takes the bytes to send, so that the same
// code serves a blocking client, a threaded server, a test and a fuzzer, and
// so that the caller decides how the bytes travel (TDS 7.x carries the
// handshake inside PRELOGIN packets, then TLS directly on the connection).
//
// Only TLS 1.2 is offered: it is what SQL Server speaks for TDS 7.x, and
// clients of that protocol (FreeTDS among them) send their first packet
// after the handshake as soon as their own last handshake message is
// written, which a TLS 1.3 server would read as part of the handshake.
class Endpoint {
public:
    enum class Role { Client, Server };

    // A server needs its credentials; a client takes none and checks the
    // peer's certificates itself once the handshake is done.
    Endpoint(Role role, const ServerCredentials *credentials = nullptr);
    ~Endpoint();
    Endpoint(const Endpoint &) = delete;
    Endpoint &operator=(const Endpoint &) = delete;

    // Bytes received from the peer.
    void feed(QByteArrayView bytes) { m_input.append(bytes); }
    // Bytes to send to the peer, taken out of the endpoint.
    QByteArray takeOutput() { return std::exchange(m_output, {}); }

    // Goes on with the handshake as far as the fed bytes allow: true once it
    // is complete. Throws TlsError when it fails (the alert to the peer, if
    // any, is in takeOutput()).
    bool handshake();
    bool handshakeDone() const { return m_handshakeDone; }

    // Encrypts data for the peer (into takeOutput()).
    void write(QByteArrayView plain);
    // Decrypts what the fed bytes hold so far; an incomplete record waits
    // for more. Throws TlsError for a record that does not decrypt; `closed`
    // is set when the peer ended the session.
    QByteArray read(bool *closed = nullptr);
    // Ends the session with the close alert (into takeOutput()).
    void close();
    // Bytes fed but not yet taken by the session (what followed the handshake).
    QByteArray takeUnread() { return std::exchange(m_input, {}); }

    // Protocol and cipher, for logs: "TLS1.2 ECDHE-RSA-AES-256-GCM...".
    QString description() const;
    // The peer's certificate chain as sent, DER, the peer's own first.
    QList<QByteArray> peerCertificates() const;

private:
    static ssize_t pull(gnutls_transport_ptr_t self, void *data, size_t size);
    static ssize_t push(gnutls_transport_ptr_t self, const void *data, size_t size);

    gnutls_session_t m_session = nullptr;
    gnutls_certificate_credentials_t m_clientCredentials = nullptr;
    QByteArray m_input;
    QByteArray m_output;
    bool m_handshakeDone = false;
};

} // namespace b2b::tdstls
