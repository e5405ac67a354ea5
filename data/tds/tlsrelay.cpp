#include "tlsrelay.h"

#include "certificatecheck.h"
#include "core/locale/errortexts.h"
#include "data/sql/databaseerror.h"
#include "data/tds/tls/tlsendpoint.h"
#include "diagnostics.h"
#include "loopbackpeer.h"
#include "prelogin.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sybdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace b2b::tds {

namespace {

using Failure = BoundedSocket::Failure;

// Far above any real server's certificates: a server that sends more is
// refused before the client holds it all.
constexpr qsizetype kMostHandshakeBytes = 1024 * 1024;
// What one read takes from a socket while the session runs.
constexpr qsizetype kChunk = 64 * 1024;

QString connectCause(const Failure &failure)
{
    switch (failure.kind) {
    case Failure::Kind::UnknownHost:
        return locale::ErrorTexts::withOriginal(locale::ErrorTexts::connectionCause(SYBEUHST, 0),
                                                failure.text);
    case Failure::Kind::TimedOut:
        return locale::ErrorTexts::connectionCause(SYBETIME, 0);
    case Failure::Kind::Closed:
    case Failure::Kind::System:
        break;
    }
    return locale::ErrorTexts::withOriginal(
        locale::ErrorTexts::connectionCause(SYBECONN, failure.systemError), failure.text);
}

} // namespace

TlsRelay::TlsRelay(const DataSource &source, int port, const sql::EncryptionOptions &options,
                   Clock::time_point deadline, int loginSeconds)
    : m_deadline(deadline)
{
    try {
        m_server = BoundedSocket::connect(source.host, port, deadline);
    } catch (const Failure &failure) {
        throw sql::DatabaseError(kConnectFailurePrefix + connectCause(failure));
    }
    const QString hostName =
        options.hostNameInCertificate.isEmpty() ? source.host : options.hostNameInCertificate;
    try {
        negotiate(hostName, options);
    } catch (const Failure &failure) {
        if (failure.kind == Failure::Kind::TimedOut)
            throw sql::DatabaseError(tlsmessage::timedOut(loginSeconds));
        throw sql::DatabaseError(tlsmessage::handshakeFailed(
            failure.text.isEmpty()
                ? QStringLiteral("sunucu bağlantıyı kapattı.")
                : QStringLiteral("sunucu bağlantıyı kapattı (%1).").arg(failure.text)));
    } catch (const tdstls::TlsError &error) {
        throw sql::DatabaseError(tlsmessage::handshakeFailed(QString::fromUtf8(error.what())));
    }
    listen();
    if (::pipe2(m_wake, O_CLOEXEC) < 0) {
        throw sql::DatabaseError(kConnectFailurePrefix + QString::fromLocal8Bit(strerror(errno))
                                 + u'.');
    }
    m_thread = std::thread([this] { run(); });
}

TlsRelay::~TlsRelay()
{
    const char stop = 0;
    if (::write(m_wake[1], &stop, 1) < 0) {
        // The shutdowns below end the thread as well.
    }
    // A send waiting for a peer that does not read ends here too.
    {
        const std::lock_guard lock(m_libraryMutex);
        m_library.shutdown();
    }
    m_server.shutdown();
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TlsRelay::negotiate(const QString &hostName, const sql::EncryptionOptions &options)
{
    m_server.sendAll(
        prelogin::packets(prelogin::kPreloginPacket, prelogin::request(prelogin::encrypt::on)),
        m_deadline);
    const std::optional<prelogin::Answer> answer = prelogin::parseAnswer(readServerPacket());
    if (!answer) {
        throw sql::DatabaseError(
            tlsmessage::handshakeFailed(QStringLiteral("sunucunun PRELOGIN yanıtı okunamadı.")));
    }
    m_serverVersion = answer->version;
    const bool mandatory = options.mode == sql::EncryptionOptions::Mode::Mandatory;
    switch (answer->encryption) {
    case prelogin::encrypt::notSupported:
        if (mandatory)
            throw sql::DatabaseError(tlsmessage::notSupported);
        m_protection = Protection::None;
        return;
    case prelogin::encrypt::off:
        // Whoever answers "off" to a client asking for encryption would
        // have it send all but its login in clear text.
        if (mandatory)
            throw sql::DatabaseError(tlsmessage::loginOnly());
        m_protection = Protection::LoginOnly;
        break;
    case prelogin::encrypt::on:
    case prelogin::encrypt::required:
        m_protection = Protection::Session;
        break;
    default:
        throw sql::DatabaseError(tlsmessage::handshakeFailed(
            QStringLiteral("sunucu bilinmeyen bir şifreleme yanıtı verdi (%1).")
                .arg(answer->encryption)));
    }
    handshake(hostName, options);
}

QByteArray TlsRelay::readServerPacket()
{
    const QByteArray header = m_server.readExactly(prelogin::kHeaderSize, m_deadline);
    const quint16 length = prelogin::packetLength(header);
    if (length < prelogin::kHeaderSize) {
        throw sql::DatabaseError(
            tlsmessage::handshakeFailed(QStringLiteral("sunucunun gönderdiği paket bozuk.")));
    }
    return m_server.readExactly(length - prelogin::kHeaderSize, m_deadline);
}

void TlsRelay::handshake(const QString &hostName, const sql::EncryptionOptions &options)
{
    m_endpoint = std::make_unique<tdstls::Endpoint>(tdstls::Endpoint::Role::Client);
    qsizetype received = 0;
    for (;;) {
        const bool done = m_endpoint->handshake();
        if (const QByteArray out = m_endpoint->takeOutput(); !out.isEmpty())
            m_server.sendAll(prelogin::packets(prelogin::kPreloginPacket, out), m_deadline);
        if (done)
            break;
        const QByteArray payload = readServerPacket();
        received += payload.size();
        if (received > kMostHandshakeBytes) {
            throw sql::DatabaseError(tlsmessage::handshakeFailed(
                QStringLiteral("sunucunun sertifika zinciri çok büyük.")));
        }
        m_endpoint->feed(payload);
    }
    if (const QString problem =
            certificateProblem(m_endpoint->peerCertificates(), options, hostName);
        !problem.isEmpty())
        throw sql::DatabaseError(tlsmessage::certificatePrefix + problem);
}

void TlsRelay::listen()
{
    BoundedSocket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (!listener.isValid()
        || ::bind(listener.descriptor(), reinterpret_cast<sockaddr *>(&address), length) < 0
        || ::listen(listener.descriptor(), 1) < 0
        || ::getsockname(listener.descriptor(), reinterpret_cast<sockaddr *>(&address), &length)
               < 0) {
        throw sql::DatabaseError(
            kConnectFailurePrefix
            + QStringLiteral("bu bilgisayarda şifreli bağlantı için yerel bağlantı noktası "
                             "açılamadı (%1).")
                  .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    m_port = ntohs(address.sin_port);
    m_listener = std::move(listener);
}

void TlsRelay::run()
{
    try {
        if (acceptLibrary()) {
            answerLibraryPrelogin();
            carry();
        }
    } catch (const Failure &failure) {
        if (failure.kind == Failure::Kind::TimedOut)
            m_loginTimedOut = true;
    } catch (...) {
        // A TLS record that does not decrypt, a broken packet, no memory:
        // the session ends, and db-lib finds it dead.
    }
    // Whichever side is still there hears the end.
    m_server.shutdown();
    const std::lock_guard lock(m_libraryMutex);
    m_library.shutdown();
}

bool TlsRelay::acceptLibrary()
{
    for (;;) {
        pollfd waits[] = {{m_listener.descriptor(), POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
        const int ready = ::poll(waits, 2, BoundedSocket::pollTimeout(m_deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || waits[1].revents != 0)
            return false;
        if (ready == 0) {
            if (Clock::now() < m_deadline)
                continue;
            m_loginTimedOut = true;
            return false;
        }
        BoundedSocket peer(::accept4(m_listener.descriptor(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer.isValid()) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            return false;
        }
        // Another program's connection is dropped; db-lib's may still come.
        if (!isOwnLoopbackPeer(peer.descriptor())) {
            fprintf(stderr, "DEBUG not own\n");
            continue;
        }
        {
            const std::lock_guard lock(m_libraryMutex);
            m_library = std::move(peer);
        }
        // One connection only: nobody else reaches the port from here on.
        m_listener = BoundedSocket();
        return true;
    }
}

void TlsRelay::answerLibraryPrelogin()
{
    // db-lib's PRELOGIN asks for no encryption (the relay carries it); what
    // it holds is answered from the server's own answer.
    for (bool last = false; !last;) {
        const QByteArray header = m_library.readExactly(prelogin::kHeaderSize, m_deadline);
        const quint16 length = prelogin::packetLength(header);
        if (quint8(header[0]) != prelogin::kPreloginPacket || length < prelogin::kHeaderSize)
            throw Failure{Failure::Kind::Closed, 0, {}};
        m_library.readExactly(length - prelogin::kHeaderSize, m_deadline);
        last = quint8(header[1]) & prelogin::kEndOfMessage;
    }
    prelogin::Answer answer;
    answer.version = m_serverVersion;
    m_library.sendAll(prelogin::packets(prelogin::kReplyPacket, prelogin::libraryAnswer(answer)),
                      m_deadline);
}

void TlsRelay::carry()
{
    for (;;) {
        const bool loggingIn = !m_loginFinished;
        pollfd waits[] = {{m_server.descriptor(), POLLIN, 0},
                          {m_library.descriptor(), POLLIN, 0},
                          {wakeDescriptor(), POLLIN, 0}};
        const int ready =
            ::poll(waits, 3,
                   BoundedSocket::pollTimeout(loggingIn ? m_deadline : BoundedSocket::kNoDeadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || waits[2].revents != 0)
            return;
        if (ready == 0) {
            if (loggingIn && !m_loginFinished && Clock::now() >= m_deadline) {
                m_loginTimedOut = true;
                return;
            }
            continue;
        }
        if (waits[0].revents != 0 && !fromServer())
            return;
        if (waits[1].revents != 0 && !fromLibrary())
            return;
    }
}

bool TlsRelay::fromServer()
{
    bool closed = false;
    const QByteArray bytes = m_server.readAvailable(kChunk, &closed);
    if (m_protection == Protection::Session && !bytes.isEmpty()) {
        m_endpoint->feed(bytes);
        const QByteArray plain = m_endpoint->read(&closed);
        if (!plain.isEmpty())
            m_library.sendAll(plain, BoundedSocket::kNoDeadline);
    } else if (!bytes.isEmpty()) {
        m_library.sendAll(bytes, BoundedSocket::kNoDeadline);
    }
    return !closed;
}

bool TlsRelay::fromLibrary()
{
    bool closed = false;
    const QByteArray bytes = m_library.readAvailable(kChunk, &closed);
    if (closed) {
        if (m_protection == Protection::Session) {
            // The session ends as TLS ends one; the server may go at once.
            m_endpoint->close();
            m_server.sendAll(m_endpoint->takeOutput(), Clock::now() + std::chrono::seconds(1));
        }
        return false;
    }
    if (bytes.isEmpty())
        return true;
    if (m_protection == Protection::Session) {
        m_endpoint->write(bytes);
        m_server.sendAll(m_endpoint->takeOutput(), BoundedSocket::kNoDeadline);
    } else if (m_protection == Protection::LoginOnly && m_endpoint) {
        sendLogin(bytes);
    } else {
        m_server.sendAll(bytes, BoundedSocket::kNoDeadline);
    }
    return true;
}

void TlsRelay::sendLogin(QByteArrayView bytes)
{
    // The LOGIN7's packets go inside TLS as each arrives whole; after its
    // last one both sides go on plain, as the server agreed.
    m_loginBytes.append(bytes);
    qsizetype end = 0;
    bool whole = false;
    while (!whole && m_loginBytes.size() - end >= prelogin::kHeaderSize) {
        const quint16 length = prelogin::packetLength(QByteArrayView(m_loginBytes).sliced(end));
        if (length < prelogin::kHeaderSize)
            throw Failure{Failure::Kind::Closed, 0, {}};
        if (m_loginBytes.size() - end < length)
            break;
        whole = quint8(m_loginBytes[end + 1]) & prelogin::kEndOfMessage;
        end += length;
    }
    if (end > 0) {
        m_endpoint->write(QByteArrayView(m_loginBytes).first(end));
        m_server.sendAll(m_endpoint->takeOutput(), BoundedSocket::kNoDeadline);
        m_loginBytes.remove(0, end);
    }
    if (whole) {
        m_endpoint.reset();
        if (!m_loginBytes.isEmpty())
            m_server.sendAll(std::exchange(m_loginBytes, {}), BoundedSocket::kNoDeadline);
    }
}

} // namespace b2b::tds
