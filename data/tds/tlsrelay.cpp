/*
 * Connects to the SQL Server, settles encryption with a PRELOGIN of its own, runs the TLS
 * handshake wrapped in PRELOGIN packets and checks the certificate, all inside the constructor on
 * the caller's thread; only then does it open a loopback port and start its thread. That thread,
 * in run(), accepts db-lib's single connection, answers its PRELOGIN with the server's version,
 * and carries bytes both ways until a side closes, the stop wakeup is raised or the login deadline
 * passes. The Endpoint from handshake() encrypts everything under Protection::Session, only the
 * LOGIN7 under LoginOnly, and does not exist under None. m_library is shared with the destructor
 * under m_libraryMutex, and the two login flags are atomics set across threads.
 */
#include "tlsrelay.h"

#include "certificatecheck.h"
#include "core/locale/errortexts.h"
#include "data/sql/databaseerror.h"
#include "data/tds/tls/tlsendpoint.h"
#include "diagnostics.h"
#include "prelogin.h"

#include <sybdb.h>

namespace b2b::tds {

using platform::BoundedSocket;

namespace {

using Failure = BoundedSocket::Failure;

// Far above any real server's certificates: a server that sends more is
// refused before the client holds it all.
constexpr qsizetype kMostHandshakeBytes = 1024 * 1024;
// What one read takes from a socket while the session runs.
constexpr qsizetype kChunk = 64 * 1024;

// Maps a connect failure to db-lib's cause text: an unknown host, a closed connection and a system
// failure append the failure's own text, while a timeout does not; only the last two pass the
// system error number.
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
    // The steps run in this order so that the thread starts only once the connection, the
    // protection, the endpoint and the port are all set; any earlier failure throws before a
    // thread exists.
    try {
        m_server = BoundedSocket::connect(source.host, port, deadline);
    } catch (const Failure &failure) {
        throw sql::DatabaseError(kConnectFailurePrefix + connectCause(failure));
    }
    // hostNameInCertificate, when given, replaces the name the certificate must carry.
    const QString hostName =
        options.hostNameInCertificate.isEmpty() ? source.host : options.hostNameInCertificate;
    try {
        negotiate(hostName, options);
    } catch (const Failure &failure) {
        // A socket failure while negotiating: a timeout gets the login-time message, and anything
        // else is reported as the server closing the connection.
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
    try {
        m_stop = std::make_unique<platform::Wakeup>();
    } catch (const Failure &failure) {
        throw sql::DatabaseError(kConnectFailurePrefix + failure.text + u'.');
    }
    m_thread = std::thread([this] { run(); });
}

TlsRelay::~TlsRelay()
{
    // Raising the wakeup ends the thread's waits, and shutting down both sockets ends any send it
    // is blocked in. The mutex keeps this from racing acceptLibrary() while it assigns m_library;
    // join() then waits for run() to return.
    m_stop->raise();
    // A send waiting for a peer that does not read ends here too.
    {
        const std::lock_guard lock(m_libraryMutex);
        m_library.shutdown();
    }
    m_server.shutdown();
    m_thread.join();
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
    // Kept so that db-lib's PRELOGIN can be answered with the server's version later.
    m_serverVersion = answer->version;
    const bool mandatory = options.mode == sql::EncryptionOptions::Mode::Mandatory;
    switch (answer->encryption) {
    // Returns before any handshake, so m_endpoint stays null and every byte is carried unchanged.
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
    // Any other value is refused, whatever the settings.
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
    // The header's length counts the header too: a smaller length is refused, and a length equal
    // to the header size gives an empty payload.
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
    // Each round sends what the endpoint produced before testing done, so the client's last
    // handshake message still goes out when the handshake completes in that call; otherwise one
    // server packet is read and fed in.
    for (;;) {
        const bool done = m_endpoint->handshake();
        if (const QByteArray out = m_endpoint->takeOutput(); !out.isEmpty())
            m_server.sendAll(prelogin::packets(prelogin::kPreloginPacket, out), m_deadline);
        if (done)
            break;
        const QByteArray payload = readServerPacket();
        received += payload.size();
        // Counted across all rounds, so splitting the chain into many packets cannot get it past
        // the limit.
        if (received > kMostHandshakeBytes) {
            throw sql::DatabaseError(tlsmessage::handshakeFailed(
                QStringLiteral("sunucunun sertifika zinciri çok büyük.")));
        }
        m_endpoint->feed(payload);
    }
    // The certificate is checked only after the handshake is complete, against the chain as sent
    // and the chosen host name.
    if (const QString problem =
            certificateProblem(m_endpoint->peerCertificates(), options, hostName);
        !problem.isEmpty())
        throw sql::DatabaseError(tlsmessage::certificatePrefix + problem);
}

void TlsRelay::listen()
{
    try {
        // listenOnLoopback fills m_port with the chosen port, which port() then reports.
        m_listener = BoundedSocket::listenOnLoopback(&m_port);
    } catch (const Failure &failure) {
        throw sql::DatabaseError(
            kConnectFailurePrefix
            + QStringLiteral("bu bilgisayarda şifreli bağlantı için yerel bağlantı noktası "
                             "açılamadı (%1).")
                  .arg(failure.text));
    }
}

void TlsRelay::run()
{
    try {
        if (acceptLibrary()) {
            answerLibraryPrelogin();
            carry();
        }
    } catch (const Failure &failure) {
        // A timeout reaches the owner through loginTimedOut(); any other failure just ends the
        // session.
        if (failure.kind == Failure::Kind::TimedOut)
            m_loginTimedOut = true;
    } catch (...) {
        // A TLS record that does not decrypt, a broken packet, no memory:
        // the session ends, and db-lib finds it dead.
    }
    // Whichever side is still there hears the end.
    m_server.shutdown();
    // Locked because the destructor shuts m_library down from the owner's thread as well.
    const std::lock_guard lock(m_libraryMutex);
    m_library.shutdown();
}

bool TlsRelay::acceptLibrary()
{
    const int waits[] = {m_listener.descriptor(), m_stop->descriptor()};
    bool ready[] = {false, false};
    for (;;) {
        const BoundedSocket::Wait wait = BoundedSocket::waitForReadable(waits, m_deadline, ready);
        if (wait == BoundedSocket::Wait::TimedOut)
            m_loginTimedOut = true;
        // ready[1] is the stop wakeup: a raised stop or a failed wait ends without a connection,
        // and a timeout also records loginTimedOut.
        if (wait != BoundedSocket::Wait::Ready || ready[1])
            return false;
        bool retry = false;
        BoundedSocket peer = m_listener.accept(&retry);
        if (!peer.isValid()) {
            // retry marks a transient accept failure, so the wait starts over; any other invalid
            // peer ends the thread.
            if (retry)
                continue;
            return false;
        }
        // Another program's connection is dropped; db-lib's may still come.
        if (!peer.isOwnLoopbackPeer())
            continue;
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
        // Only PRELOGIN packets are accepted; any other type, or a length shorter than the header,
        // becomes a Closed failure that run() catches. Packets are read and their content
        // discarded until one carries the end-of-message bit.
        if (quint8(header[0]) != prelogin::kPreloginPacket || length < prelogin::kHeaderSize)
            throw Failure{Failure::Kind::Closed, 0, {}};
        m_library.readExactly(length - prelogin::kHeaderSize, m_deadline);
        last = quint8(header[1]) & prelogin::kEndOfMessage;
    }
    // Apart from the version, the answer keeps the defaults of prelogin::Answer.
    prelogin::Answer answer;
    answer.version = m_serverVersion;
    m_library.sendAll(prelogin::packets(prelogin::kReplyPacket, prelogin::libraryAnswer(answer)),
                      m_deadline);
}

void TlsRelay::carry()
{
    const int waits[] = {m_server.descriptor(), m_library.descriptor(), m_stop->descriptor()};
    bool ready[] = {false, false, false};
    for (;;) {
        // The deadline bounds only the login: once loginFinished() has been called, later waits
        // have no deadline.
        const BoundedSocket::Wait wait = BoundedSocket::waitForReadable(
            waits, m_loginFinished ? BoundedSocket::kNoDeadline : m_deadline, ready);
        if (wait == BoundedSocket::Wait::TimedOut) {
            // The login may have finished while the wait went on.
            if (m_loginFinished)
                continue;
            m_loginTimedOut = true;
            return;
        }
        if (wait == BoundedSocket::Wait::Failed || ready[2])
            return;
        // The server is served before db-lib when both are ready; either one returning false ends
        // the loop and, with it, run().
        if (ready[0] && !fromServer())
            return;
        if (ready[1] && !fromLibrary())
            return;
    }
}

bool TlsRelay::fromServer()
{
    bool closed = false;
    const QByteArray bytes = m_server.readAvailable(kChunk, &closed);
    // Under Session the bytes are decrypted and only plain text reaches db-lib, and the endpoint
    // also sets `closed` on the server's close alert; otherwise the server's bytes go to db-lib
    // unchanged.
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
            // Bounded to one second, so a server that no longer reads cannot hold the thread.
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
    // Walks whole packets from the start of the buffer and stops at an incomplete one or just
    // after the one with the end-of-message bit. With 5000 bytes buffered, a first packet of
    // length 4096 without the bit is taken; the 904 bytes left fall short of the next header's
    // length of 4096, so 4096 bytes are encrypted and 904 wait.
    while (!whole && m_loginBytes.size() - end >= prelogin::kHeaderSize) {
        const quint16 length = prelogin::packetLength(QByteArrayView(m_loginBytes).sliced(end));
        // A length shorter than the header becomes a Closed failure, which ends the session.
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
        // Dropping the endpoint switches both directions to plain; bytes that followed the LOGIN7
        // in the same read are sent plain at once.
        m_endpoint.reset();
        if (!m_loginBytes.isEmpty())
            m_server.sendAll(std::exchange(m_loginBytes, {}), BoundedSocket::kNoDeadline);
    }
}

} // namespace b2b::tds
