/*
 * Checks a server's encryption on a TCP connection of its own that never logs in. look() sends the
 * PRELOGIN from preloginRequest() through packets() and reads the answer's encryption value with
 * answeredEncryption(). If encryption goes ahead, it runs a client TLS handshake carried inside
 * PRELOGIN packets, and certificateProblem() judges the chain shown. Link bounds every socket wait
 * by one deadline, and each refusal is thrown as a Refusal and caught once in look().
 */
#include "servertlscheck.h"

#include "data/tds/tls/tlsendpoint.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QtEndian>
#include <gnutls/x509.h>
#include <memory>

namespace b2b::tds {

namespace tlsmessage {

QString loginOnly()
{
    return QStringLiteral("ERP sunucusu yalnızca oturum açma bilgilerini şifrelemeyi öneriyor; "
                          "bağlantının tamamı şifreli olmalı.");
}

QString handshakeFailed(const QString &cause)
{
    return QStringLiteral("ERP sunucusuyla şifreli bağlantı kurulamadı: %1").arg(cause);
}

QString timedOut(int seconds)
{
    return QStringLiteral("ERP sunucusuyla şifreli bağlantı %1 saniyede kurulamadı.").arg(seconds);
}

} // namespace tlsmessage

namespace {

using Clock = std::chrono::steady_clock;

// These are the TDS values this check needs: the PRELOGIN packet type, the default port, the
// 8-byte header, and the 4096-byte packet every client starts with.
constexpr quint8 kPrelogin = 0x12;
constexpr int kDefaultPort = 1433;
constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kPacketSize = 4096;
// Far above any real server's certificates: a server that sends more is
// refused before the client holds it all.
constexpr qsizetype kMostHandshakeBytes = 1024 * 1024;

namespace option {
constexpr quint8 version = 0x00;
constexpr quint8 encryption = 0x01;
constexpr quint8 instance = 0x02;
constexpr quint8 threadId = 0x03;
constexpr quint8 mars = 0x04;
constexpr quint8 terminator = 0xFF;
} // namespace option

namespace encrypt {
constexpr quint8 off = 0x00;
constexpr quint8 on = 0x01;
constexpr quint8 notSupported = 0x02;
constexpr quint8 required = 0x03;
} // namespace encrypt

// Ends the look with the Turkish message to give.
struct Refusal {
    QString message;
};

// Splits the payload into packets of at most 4088 payload bytes each, numbered from 1, with the
// end flag set on the last one only. For example, 5000 bytes give packets of length 4096 (status
// 0) and 920 (status 1). An empty payload still yields one 8-byte packet marked as the end.
QByteArray packets(QByteArrayView payload)
{
    QByteArray out;
    qsizetype offset = 0;
    quint8 number = 1;
    do {
        const qsizetype chunk = std::min(kPacketSize - kHeaderSize, payload.size() - offset);
        char header[kHeaderSize] = {};
        header[0] = char(kPrelogin);
        header[1] = offset + chunk >= payload.size() ? 1 : 0; // end of message
        qToBigEndian<quint16>(quint16(chunk + kHeaderSize), header + 2);
        header[6] = char(number++);
        out.append(header, kHeaderSize);
        out.append(payload.sliced(offset, chunk));
        offset += chunk;
    } while (offset < payload.size());
    return out;
}

// A PRELOGIN asking for encryption as db-lib will: "on" for a mandatory
// link, "off" (the login, or more if the server insists) for an optional one.
QByteArray preloginRequest(sql::EncryptionOptions::Mode mode)
{
    const QByteArray values[] = {
        QByteArray("\x0B\x00\x00\x00\x00\x00", 6),
        QByteArray(
            1, char(mode == sql::EncryptionOptions::Mode::Mandatory ? encrypt::on : encrypt::off)),
        QByteArray(1, '\0'),
        QByteArray(4, '\0'),
        QByteArray(1, '\0'),
    };
    const quint8 tokens[] = {option::version, option::encryption, option::instance,
                             option::threadId, option::mars};
    constexpr qsizetype entrySize = 5;
    QByteArray table;
    QByteArray data;
    // Each option gets a 5-byte entry (token, big-endian offset, big-endian length), and the
    // values follow the terminator in the same order, with offsets counted from the payload's
    // start. Five entries plus the terminator make 26 bytes, so version lies at 26, encryption at
    // 32, instance at 33, thread id at 34 and MARS at 38, 39 bytes in all.
    const qsizetype tableSize = qsizetype(std::size(tokens)) * entrySize + 1;
    for (size_t i = 0; i < std::size(tokens); ++i) {
        char entry[entrySize];
        entry[0] = char(tokens[i]);
        qToBigEndian<quint16>(quint16(tableSize + data.size()), entry + 1);
        qToBigEndian<quint16>(quint16(values[i].size()), entry + 3);
        table.append(entry, entrySize);
        data += values[i];
    }
    table.append(char(option::terminator));
    return table + data;
}

// The encryption value of a PRELOGIN answer; none when the table is broken.
std::optional<quint8> answeredEncryption(QByteArrayView payload)
{
    quint8 answer = encrypt::notSupported;
    // Walks the 5-byte entries up to the terminator. A table without one, or an entry or value
    // that reaches past the payload, gives nothing. Without an encryption entry the answer stays
    // notSupported, and a repeated entry keeps its last value.
    for (qsizetype at = 0;; at += 5) {
        if (at >= payload.size())
            return std::nullopt;
        const auto token = quint8(payload[at]);
        if (token == option::terminator)
            return answer;
        if (at + 5 > payload.size())
            return std::nullopt;
        const quint16 offset = qFromBigEndian<quint16>(payload.data() + at + 1);
        const quint16 length = qFromBigEndian<quint16>(payload.data() + at + 3);
        if (qsizetype(offset) + length > payload.size())
            return std::nullopt;
        if (token == option::encryption && length >= 1)
            answer = quint8(payload[offset]);
    }
}

// The socket, every wait of it bounded by one deadline.
class Link {
public:
    Link(Clock::time_point deadline, int timeoutSeconds)
        : m_deadline(deadline)
        , m_timeoutSeconds(timeoutSeconds)
    {}

    bool connect(const QString &host, int port, QString &error)
    {
        m_socket.connectToHost(host, quint16(port));
        if (m_socket.waitForConnected(remaining()))
            return true;
        error = m_socket.errorString();
        return false;
    }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        // Blocks until Qt has written every byte. A wait that fails, whether by time-out or a
        // closed socket, ends the look in fail().
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(remaining()))
                fail();
        }
    }

    // The payload of the next packet, whatever its type.
    QByteArray readPacket()
    {
        // The big-endian length at bytes 2–3 counts the header too, so a length of 920 leaves 912
        // payload bytes to read.
        const QByteArray header = readExactly(kHeaderSize);
        const quint16 length = qFromBigEndian<quint16>(header.constData() + 2);
        if (length < kHeaderSize)
            throw Refusal{
                tlsmessage::handshakeFailed(QStringLiteral("sunucunun gönderdiği paket bozuk."))};
        return readExactly(length - kHeaderSize);
    }

private:
    int remaining() const
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        // The result is never below 1 ms, so a spent deadline still makes one short wait that
        // fails and reaches fail(). fail() then reports the time-out instead of a closed link.
        return int(std::max<qint64>(left.count(), 1));
    }

    [[noreturn]] void fail() const
    {
        // A failed wait after the deadline is a time-out; a failed wait before it means the server
        // closed or broke the link.
        if (Clock::now() >= m_deadline)
            throw Refusal{tlsmessage::timedOut(m_timeoutSeconds)};
        throw Refusal{tlsmessage::handshakeFailed(
            QStringLiteral("sunucu bağlantıyı kapattı (%1).").arg(m_socket.errorString()))};
    }

    QByteArray readExactly(qsizetype size)
    {
        QByteArray data;
        while (data.size() < size) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(remaining()))
                fail();
            // Asks only for the missing bytes, so bytes of the next packet stay in the socket for
            // the next read.
            data += m_socket.read(size - data.size());
        }
        return data;
    }

    QTcpSocket m_socket;
    Clock::time_point m_deadline;
    int m_timeoutSeconds;
};

// Lets a unique_ptr own a gnutls certificate handle, so every return path frees it, including a
// failed import.
struct CrtDeleter {
    void operator()(gnutls_x509_crt_t crt) const { gnutls_x509_crt_deinit(crt); }
};
using Crt = std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, CrtDeleter>;

Crt importCertificate(QByteArrayView bytes, gnutls_x509_crt_fmt_t format)
{
    gnutls_x509_crt_t crt = nullptr;
    if (gnutls_x509_crt_init(&crt) < 0)
        return nullptr;
    Crt owned(crt);
    const gnutls_datum_t data{reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())),
                              unsigned(bytes.size())};
    if (gnutls_x509_crt_import(crt, &data, format) < 0)
        return nullptr;
    return owned;
}

// Compares the server's own certificate, in DER, byte for byte with the pinned file read as PEM
// and exported to DER; an empty result means they are equal. A file that cannot be opened, parsed
// or exported gives the same unreadable-file message.
QString pinProblem(const QByteArray &presented, const QString &pinnedPath)
{
    const QString shown = QDir::toNativeSeparators(pinnedPath);
    QFile file(pinnedPath);
    const Crt pinned = file.open(QIODevice::ReadOnly)
                           ? importCertificate(file.readAll(), GNUTLS_X509_FMT_PEM)
                           : nullptr;
    if (!pinned)
        return QStringLiteral("sabitlenen sertifika dosyası (%1) okunamadı.").arg(shown);
    gnutls_datum_t der{};
    if (gnutls_x509_crt_export2(pinned.get(), GNUTLS_X509_FMT_DER, &der) < 0)
        return QStringLiteral("sabitlenen sertifika dosyası (%1) okunamadı.").arg(shown);
    const bool same =
        presented == QByteArrayView(reinterpret_cast<const char *>(der.data), qsizetype(der.size));
    gnutls_free(der.data);
    return same ? QString()
                : QStringLiteral("sunucunun sertifikası sabitlenen sertifika (%1) değil.")
                      .arg(shown);
}

QString statusProblem(unsigned int status, const QString &hostName)
{
    // Names the first matching cause in a fixed order, so a status with several flags reports only
    // the earliest. Any other flag falls back to gnutls's own description of the status.
    if (status & (GNUTLS_CERT_SIGNER_NOT_FOUND | GNUTLS_CERT_SIGNER_NOT_CA))
        return QStringLiteral("sertifika güvenilen bir sertifika makamınca verilmemiş.");
    if (status & GNUTLS_CERT_EXPIRED)
        return QStringLiteral("sertifikanın süresi dolmuş.");
    if (status & GNUTLS_CERT_NOT_ACTIVATED)
        return QStringLiteral("sertifika henüz geçerli değil.");
    if (status & GNUTLS_CERT_REVOKED)
        return QStringLiteral("sertifika iptal edilmiş.");
    if (status & GNUTLS_CERT_UNEXPECTED_OWNER)
        return QStringLiteral("sertifika \"%1\" adına verilmemiş.").arg(hostName);
    if (status & GNUTLS_CERT_PURPOSE_MISMATCH)
        return QStringLiteral("sertifika bir sunucu sertifikası değil.");
    gnutls_datum_t text{};
    QString description;
    if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) >= 0) {
        description = QString::fromUtf8(reinterpret_cast<const char *>(text.data));
        gnutls_free(text.data);
    }
    return QStringLiteral("sertifika geçersiz (%1).").arg(description);
}

} // namespace

QString certificateProblem(const QList<QByteArray> &chain, const sql::EncryptionOptions &options,
                           const QString &hostName)
{
    if (chain.isEmpty())
        return QStringLiteral("sunucu sertifika göndermedi.");
    // A pinned certificate decides on its own and is checked even when trustServerCertificate is
    // set. Otherwise that setting accepts any non-empty chain, and only after it is the chain
    // verified against the authorities loaded below.
    if (!options.serverCertificate.isEmpty())
        return pinProblem(chain.first(), options.serverCertificate);
    if (options.trustServerCertificate)
        return {};

    gnutls_x509_trust_list_t list = nullptr;
    if (gnutls_x509_trust_list_init(&list, 0) < 0)
        return QStringLiteral("güvenilen sertifikalar yüklenemedi.");
    const std::unique_ptr<std::remove_pointer_t<gnutls_x509_trust_list_t>,
                          void (*)(gnutls_x509_trust_list_t)>
        owned(list, [](gnutls_x509_trust_list_t l) { gnutls_x509_trust_list_deinit(l, 1); });
    // The authorities come from the system's store, or only from caFile when one is given.
    if (options.caFile.isEmpty()) {
        if (gnutls_x509_trust_list_add_system_trust(list, 0, 0) < 0)
            return QStringLiteral("sistemin güvenilen sertifikaları yüklenemedi.");
    } else if (gnutls_x509_trust_list_add_trust_file(list,
                                                     QFile::encodeName(options.caFile).constData(),
                                                     nullptr, GNUTLS_X509_FMT_PEM, 0, 0)
               <= 0) {
        return QStringLiteral("sertifika makamı dosyası (%1) okunamadı.")
            .arg(QDir::toNativeSeparators(options.caFile));
    }

    // owners keeps each imported certificate alive for as long as certificates holds its raw
    // handle for the verification call.
    std::vector<Crt> owners;
    std::vector<gnutls_x509_crt_t> certificates;
    for (const QByteArray &der : chain) {
        Crt crt = importCertificate(der, GNUTLS_X509_FMT_DER);
        if (!crt)
            return QStringLiteral("sunucunun gönderdiği sertifika okunamadı.");
        certificates.push_back(crt.get());
        owners.push_back(std::move(crt));
    }
    const QByteArray host = hostName.toUtf8();
    // The chain must name hostName and be meant for TLS server use. A mismatch comes back as
    // status flags for statusProblem(), not as a failed call.
    gnutls_typed_vdata_st checks[] = {
        {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char *>(const_cast<char *>(host.data())),
         0},
        {GNUTLS_DT_KEY_PURPOSE_OID,
         reinterpret_cast<unsigned char *>(const_cast<char *>(GNUTLS_KP_TLS_WWW_SERVER)), 0},
    };
    unsigned int status = 0;
    if (gnutls_x509_trust_list_verify_crt2(list, certificates.data(), unsigned(certificates.size()),
                                           checks, 2, 0, &status, nullptr)
        < 0)
        return QStringLiteral("sertifika zinciri denetlenemedi.");
    return status == 0 ? QString() : statusProblem(status, hostName);
}

// Runs connect, PRELOGIN, TLS handshake and certificate check in that order; a connection failure
// fills only networkError. The answer chooses the path. notSupported ends the look, and it is a
// problem only for a mandatory link. off refuses a mandatory link as login-only but lets an
// optional one go on to the handshake. on and required go on, and any other value is refused.
ServerTlsCheck::Finding ServerTlsCheck::look(const DataSource &source,
                                             const sql::EncryptionOptions &options,
                                             std::chrono::milliseconds timeout, int loginSeconds)
{
    Finding finding;
    Link link(Clock::now() + timeout, loginSeconds);
    if (!link.connect(source.host, source.port > 0 ? source.port : kDefaultPort,
                      finding.networkError))
        return finding;
    try {
        link.send(packets(preloginRequest(options.mode)));
        const std::optional<quint8> answer = answeredEncryption(link.readPacket());
        if (!answer) {
            throw Refusal{tlsmessage::handshakeFailed(
                QStringLiteral("sunucunun PRELOGIN yanıtı okunamadı."))};
        }
        const bool mandatory = options.mode == sql::EncryptionOptions::Mode::Mandatory;
        if (*answer == encrypt::notSupported) {
            if (mandatory)
                finding.problem = tlsmessage::notSupported;
            return finding;
        }
        if (*answer == encrypt::off && mandatory)
            throw Refusal{tlsmessage::loginOnly()};
        if (*answer != encrypt::off && *answer != encrypt::on && *answer != encrypt::required) {
            throw Refusal{tlsmessage::handshakeFailed(
                QStringLiteral("sunucu bilinmeyen bir şifreleme yanıtı verdi (%1).").arg(*answer))};
        }

        tdstls::Endpoint endpoint(tdstls::Endpoint::Role::Client);
        qsizetype received = 0;
        // Each round sends what the TLS client wrote as PRELOGIN packets and feeds it the next
        // packet's payload until the handshake is done. received counts the server's bytes so that
        // more than 1 MiB is refused.
        for (;;) {
            const bool done = endpoint.handshake();
            if (const QByteArray out = endpoint.takeOutput(); !out.isEmpty())
                link.send(packets(out));
            if (done)
                break;
            const QByteArray payload = link.readPacket();
            received += payload.size();
            if (received > kMostHandshakeBytes) {
                throw Refusal{tlsmessage::handshakeFailed(
                    QStringLiteral("sunucunun sertifika zinciri çok büyük."))};
            }
            endpoint.feed(payload);
        }
        // The certificate must name hostNameInCertificate when one is set, otherwise the host of
        // the data source address.
        const QString hostName =
            options.hostNameInCertificate.isEmpty() ? source.host : options.hostNameInCertificate;
        if (const QString problem =
                certificateProblem(endpoint.peerCertificates(), options, hostName);
            !problem.isEmpty())
            finding.problem = tlsmessage::certificatePrefix + problem;
    } catch (const Refusal &refusal) {
        finding.problem = refusal.message;
    } catch (const tdstls::TlsError &error) {
        finding.problem = tlsmessage::handshakeFailed(QString::fromUtf8(error.what()));
    }
    return finding;
}

} // namespace b2b::tds
