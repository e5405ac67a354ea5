/*
 * Decides whether a TLS server's certificate chain may be trusted and, if it may not, gives the
 * reason as a Turkish sentence for the user. certificateProblem applies the checks in a fixed
 * order. An empty chain fails. A pinned certificate file then replaces every other check.
 * trustServerCertificate accepts any chain. Otherwise the chain is verified against a CA file or
 * the system trust store, with host name and server-purpose checks. GnuTLS objects are held by
 * unique_ptrs with deleters, so each early return frees them, and statusProblem turns GnuTLS
 * status bits into one reason.
 */
#include "certificatecheck.h"

#include <QDir>
#include <QFile>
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

// Lets Crt release a certificate with gnutls_x509_crt_deinit when it goes out of scope.
struct CrtDeleter {
    void operator()(gnutls_x509_crt_t crt) const { gnutls_x509_crt_deinit(crt); }
};
using Crt = std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, CrtDeleter>;

// Returns null when either init or import fails, so callers only need to test the pointer.
Crt importCertificate(QByteArrayView bytes, gnutls_x509_crt_fmt_t format)
{
    gnutls_x509_crt_t crt = nullptr;
    if (gnutls_x509_crt_init(&crt) < 0)
        return nullptr;
    // Ownership is taken before the import, so a failed import still releases the initialised
    // certificate.
    Crt owned(crt);
    // The casts only fit gnutls_datum_t's non-const field; the size is narrowed to unsigned.
    const gnutls_datum_t data{reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())),
                              unsigned(bytes.size())};
    if (gnutls_x509_crt_import(crt, &data, format) < 0)
        return nullptr;
    return owned;
}

// Empty when the presented DER bytes equal the pinned PEM file re-encoded as DER; the comparison
// is byte for byte, so any other certificate counts as a mismatch. An unopenable file, an
// unparsable PEM and a failed export all give the same message.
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
    // export2 allocates der.data, which is freed once the comparison is done; on failure nothing
    // is allocated to free.
    if (gnutls_x509_crt_export2(pinned.get(), GNUTLS_X509_FMT_DER, &der) < 0)
        return QStringLiteral("sabitlenen sertifika dosyası (%1) okunamadı.").arg(shown);
    const bool same =
        presented == QByteArrayView(reinterpret_cast<const char *>(der.data), qsizetype(der.size));
    gnutls_free(der.data);
    return same ? QString()
                : QStringLiteral("sunucunun sertifikası sabitlenen sertifika (%1) değil.")
                      .arg(shown);
}

// The bits are tested in this order and the first match wins: a certificate that is both expired
// and from an unknown signer is reported as not issued by a trusted authority. Any other bit falls
// through to GnuTLS's own description; if printing fails, the parentheses stay empty.
QString statusProblem(unsigned int status, const QString &hostName)
{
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
    // A pinned file outranks trustServerCertificate and the CA checks; only the server's own
    // certificate, chain.first(), is compared.
    if (!options.serverCertificate.isEmpty())
        return pinProblem(chain.first(), options.serverCertificate);
    if (options.trustServerCertificate)
        return {};

    gnutls_x509_trust_list_t list = nullptr;
    if (gnutls_x509_trust_list_init(&list, 0) < 0)
        return QStringLiteral("güvenilen sertifikalar yüklenemedi.");
    // Passing 1 to deinit also frees the CA certificates added to the list.
    const std::unique_ptr<std::remove_pointer_t<gnutls_x509_trust_list_t>,
                          void (*)(gnutls_x509_trust_list_t)>
        owned(list, [](gnutls_x509_trust_list_t l) { gnutls_x509_trust_list_deinit(l, 1); });
    // An empty caFile means the system store; otherwise only that PEM file is trusted.
    // add_trust_file returns how many certificates it added, so 0 (a file with none) fails too.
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

    // owners keeps each certificate alive while certificates passes the raw handles, in chain
    // order, to verify_crt2.
    std::vector<Crt> owners;
    std::vector<gnutls_x509_crt_t> certificates;
    for (const QByteArray &der : chain) {
        Crt crt = importCertificate(der, GNUTLS_X509_FMT_DER);
        if (!crt)
            return QStringLiteral("sunucunun gönderdiği sertifika okunamadı.");
        certificates.push_back(crt.get());
        owners.push_back(std::move(crt));
    }
    // host must outlive the checks that point into it; a size of 0 tells GnuTLS the data ends at a
    // zero byte, as QByteArray's data does.
    const QByteArray host = hostName.toUtf8();
    gnutls_typed_vdata_st checks[] = {
        {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char *>(const_cast<char *>(host.data())),
         0},
        {GNUTLS_DT_KEY_PURPOSE_OID,
         reinterpret_cast<unsigned char *>(const_cast<char *>(GNUTLS_KP_TLS_WWW_SERVER)), 0},
    };
    unsigned int status = 0;
    // A negative return means the check could not run; otherwise a status of 0 is a trusted chain.
    if (gnutls_x509_trust_list_verify_crt2(list, certificates.data(), unsigned(certificates.size()),
                                           checks, 2, 0, &status, nullptr)
        < 0)
        return QStringLiteral("sertifika zinciri denetlenemedi.");
    return status == 0 ? QString() : statusProblem(status, hostName);
}

} // namespace b2b::tds
