/*
 * Wraps one GnuTLS session so that it never touches a socket. The pull and push callbacks get the
 * Endpoint as their transport pointer: pull reads from m_input and push appends to m_output, so
 * each GnuTLS call works only on bytes the caller fed in and leaves its output for the caller to
 * take. An empty input makes pull report EAGAIN, which handshake() and read() treat as "wait for
 * more" rather than as an error. ServerCredentials loads a certificate and key once for server
 * sessions, while a client session allocates its own empty credentials and frees them with the
 * session.
 */
#include "tlsendpoint.h"

#include <cerrno>
#include <cstring>

namespace b2b::tdstls {

namespace {

// What SQL Server offers a TDS 7.x client; see the class comment.
constexpr char kPriorities[] = "NORMAL:-VERS-ALL:+VERS-TLS1.2";

// GnuTLS reports errors as negative codes; zero and positive results pass.
void check(int result, const char *what)
{
    if (result < 0)
        throw TlsError(std::string(what) + ": " + gnutls_strerror(result));
}

} // namespace

ServerCredentials::ServerCredentials(const QString &certificatePath, const QString &keyPath)
{
    check(gnutls_certificate_allocate_credentials(&m_credentials), "credentials");
    const int loaded = gnutls_certificate_set_x509_key_file2(
        m_credentials, certificatePath.toLocal8Bit().constData(), keyPath.toLocal8Bit().constData(),
        GNUTLS_X509_FMT_PEM, nullptr, 0);
    // A throwing constructor gets no destructor call, so the credentials allocated above are freed
    // here before the error leaves.
    if (loaded < 0) {
        gnutls_certificate_free_credentials(m_credentials);
        throw TlsError("certificate " + certificatePath.toStdString() + " with key "
                       + keyPath.toStdString() + ": " + gnutls_strerror(loaded));
    }
}

ServerCredentials::~ServerCredentials()
{
    gnutls_certificate_free_credentials(m_credentials);
}

Endpoint::Endpoint(Role role, const ServerCredentials *credentials)
{
    check(gnutls_init(&m_session, role == Role::Server ? GNUTLS_SERVER : GNUTLS_CLIENT), "session");
    // Any failure after gnutls_init must release the session, and the client credentials if they
    // were allocated, because the destructor will not run; m_clientCredentials starts null, so the
    // check in the handler tells whether they exist.
    try {
        check(gnutls_priority_set_direct(m_session, kPriorities, nullptr), "priorities");
        if (role == Role::Server) {
            if (!credentials)
                throw TlsError("a server session needs its certificate");
            check(gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, credentials->handle()),
                  "credentials");
            gnutls_certificate_server_set_request(m_session, GNUTLS_CERT_IGNORE);
        } else {
            // A client session gets empty certificate credentials; the peer's chain is read
            // afterwards through peerCertificates().
            check(gnutls_certificate_allocate_credentials(&m_clientCredentials), "credentials");
            check(gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, m_clientCredentials),
                  "credentials");
        }
    } catch (...) {
        gnutls_deinit(m_session);
        if (m_clientCredentials)
            gnutls_certificate_free_credentials(m_clientCredentials);
        throw;
    }
    // Set only once the session can no longer fail, so the callbacks always receive a live
    // Endpoint.
    gnutls_transport_set_ptr(m_session, this);
    gnutls_transport_set_pull_function(m_session, &Endpoint::pull);
    gnutls_transport_set_push_function(m_session, &Endpoint::push);
}

Endpoint::~Endpoint()
{
    gnutls_deinit(m_session);
    if (m_clientCredentials)
        gnutls_certificate_free_credentials(m_clientCredentials);
}

ssize_t Endpoint::pull(gnutls_transport_ptr_t self, void *data, size_t size)
{
    auto *endpoint = static_cast<Endpoint *>(self);
    // With no fed bytes left, EAGAIN makes the GnuTLS call return GNUTLS_E_AGAIN, and a partial
    // record waits inside GnuTLS until more is fed.
    if (endpoint->m_input.isEmpty()) {
        gnutls_transport_set_errno(endpoint->m_session, EAGAIN);
        return -1;
    }
    // Takes as much as both sides allow: asked for 16384 with 5000 fed, it hands out 5000 and
    // empties m_input; asked for 5, it leaves 4995 for the next pull.
    const qsizetype taken = std::min<qsizetype>(qsizetype(size), endpoint->m_input.size());
    std::memcpy(data, endpoint->m_input.constData(), size_t(taken));
    endpoint->m_input.remove(0, taken);
    return taken;
}

ssize_t Endpoint::push(gnutls_transport_ptr_t self, const void *data, size_t size)
{
    static_cast<Endpoint *>(self)->m_output.append(static_cast<const char *>(data),
                                                   qsizetype(size));
    return ssize_t(size);
}

bool Endpoint::handshake()
{
    if (m_handshakeDone)
        return true;
    const int result = gnutls_handshake(m_session);
    if (result == GNUTLS_E_AGAIN || result == GNUTLS_E_INTERRUPTED)
        return false;
    if (result < 0) {
        // Tell the peer why, as far as TLS has a word for it.
        gnutls_alert_send_appropriate(m_session, result);
        throw TlsError(std::string("handshake: ") + gnutls_strerror(result));
    }
    m_handshakeDone = true;
    return true;
}

void Endpoint::write(QByteArrayView plain)
{
    qsizetype sent = 0;
    // gnutls_record_send may accept less than all the data, so the loop sends again from the first
    // byte not yet taken.
    while (sent < plain.size()) {
        // A record holds at most 16 KB: GnuTLS takes the data a record at a time.
        const ssize_t n =
            gnutls_record_send(m_session, plain.constData() + sent, size_t(plain.size() - sent));
        if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED)
            continue;
        check(int(n), "send");
        sent += n;
    }
}

QByteArray Endpoint::read(bool *closed)
{
    QByteArray plain;
    char buffer[16 * 1024];
    // Drains every complete record fed so far; GNUTLS_E_AGAIN means the rest is incomplete or
    // absent, and the text decrypted up to then is returned.
    for (;;) {
        const ssize_t n = gnutls_record_recv(m_session, buffer, sizeof(buffer));
        if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED)
            return plain;
        if (n == 0) {
            if (closed)
                *closed = true;
            return plain;
        }
        check(int(n), "receive");
        plain.append(buffer, n);
    }
}

void Endpoint::close()
{
    // Writing the alert never waits: the push function only collects it.
    gnutls_bye(m_session, GNUTLS_SHUT_WR);
}

QString Endpoint::description() const
{
    char *text = gnutls_session_get_desc(m_session);
    QString description = QString::fromUtf8(text ? text : "");
    gnutls_free(text);
    return description;
}

QList<QByteArray> Endpoint::peerCertificates() const
{
    unsigned int count = 0;
    // The list is null before a certificate handshake, which gives an empty chain; each entry is
    // copied out of the session's memory.
    const gnutls_datum_t *certificates = gnutls_certificate_get_peers(m_session, &count);
    QList<QByteArray> chain;
    for (unsigned int i = 0; certificates && i < count; ++i)
        chain.append(QByteArray(reinterpret_cast<const char *>(certificates[i].data),
                                qsizetype(certificates[i].size)));
    return chain;
}

} // namespace b2b::tdstls
