/*
 * Builds a test certificate authority and its server certificates in memory with GnuTLS, and
 * writes them as PEM files. makeCertificate makes a fresh P-256 key for each certificate, fills in
 * its fields, and signs it with the given issuer or, when there is none, with that new key.
 * Authority keeps only PEM texts, so issuedBy imports them back into GnuTLS objects for each
 * signature. writeTestCertificates makes the root first and writes ca.pem, then the server files.
 * With `everything` it adds the variants and a chain of padded intermediates.
 */
#include "testpki.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <memory>
#include <stdexcept>

namespace b2b::testpki {

namespace {

// GnuTLS reports failure as a negative code; the message names the failing step and adds
// gnutls_strerror's text, so every failure becomes a std::runtime_error.
void check(int result, const char *what)
{
    if (result < 0)
        throw std::runtime_error(std::string("test certificate, ") + what + ": "
                                 + gnutls_strerror(result));
}

struct KeyDeleter {
    void operator()(gnutls_x509_privkey_t key) const { gnutls_x509_privkey_deinit(key); }
};
struct CrtDeleter {
    void operator()(gnutls_x509_crt_t crt) const { gnutls_x509_crt_deinit(crt); }
};
using Key = std::unique_ptr<std::remove_pointer_t<gnutls_x509_privkey_t>, KeyDeleter>;
using Crt = std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, CrtDeleter>;

// The key is owned by Key right after init, before generation, so a failed generation still frees
// it; GNUTLS_CURVE_TO_BITS passes the curve P-256 in the bits argument.
Key newKey()
{
    gnutls_x509_privkey_t key = nullptr;
    check(gnutls_x509_privkey_init(&key), "key");
    Key owned(key);
    check(gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA,
                                       GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0),
          "key generation");
    return owned;
}

Key importKey(const QByteArray &pem)
{
    gnutls_x509_privkey_t key = nullptr;
    check(gnutls_x509_privkey_init(&key), "key");
    Key owned(key);
    // The datum points into pem itself; const_cast is needed only because the datum's pointer is
    // not const, and pem outlives the import.
    const gnutls_datum_t data{reinterpret_cast<unsigned char *>(const_cast<char *>(pem.data())),
                              unsigned(pem.size())};
    check(gnutls_x509_privkey_import(key, &data, GNUTLS_X509_FMT_PEM), "key import");
    return owned;
}

Crt importCrt(const QByteArray &pem)
{
    gnutls_x509_crt_t crt = nullptr;
    check(gnutls_x509_crt_init(&crt), "certificate");
    Crt owned(crt);
    const gnutls_datum_t data{reinterpret_cast<unsigned char *>(const_cast<char *>(pem.data())),
                              unsigned(pem.size())};
    check(gnutls_x509_crt_import(crt, &data, GNUTLS_X509_FMT_PEM), "certificate import");
    return owned;
}

// One export path for certificates and keys: export2 allocates the PEM in `data`, which is copied
// into a QByteArray and then released with gnutls_free.
QByteArray exported(int (*exporter)(void *, gnutls_x509_crt_fmt_t, gnutls_datum_t *), void *item)
{
    gnutls_datum_t data{};
    check(exporter(item, GNUTLS_X509_FMT_PEM, &data), "export");
    QByteArray pem(reinterpret_cast<const char *>(data.data), qsizetype(data.size));
    gnutls_free(data.data);
    return pem;
}

QByteArray pemOf(gnutls_x509_crt_t crt)
{
    return exported(
        [](void *item, gnutls_x509_crt_fmt_t format, gnutls_datum_t *out) {
            return gnutls_x509_crt_export2(static_cast<gnutls_x509_crt_t>(item), format, out);
        },
        crt);
}

QByteArray pemOf(gnutls_x509_privkey_t key)
{
    return exported(
        [](void *item, gnutls_x509_crt_fmt_t format, gnutls_datum_t *out) {
            return gnutls_x509_privkey_export2(static_cast<gnutls_x509_privkey_t>(item), format,
                                               out);
        },
        key);
}

// Builds and signs a certificate; a null issuer signs it with its own key.
Issued makeCertificate(const Subject &subject, bool authority, gnutls_x509_crt_t issuer,
                       gnutls_x509_privkey_t issuerKey)
{
    const Key key = newKey();
    gnutls_x509_crt_t raw = nullptr;
    check(gnutls_x509_crt_init(&raw), "certificate");
    const Crt crt(raw);
    check(gnutls_x509_crt_set_version(raw, 3), "version");
    const quint64 serial = QRandomGenerator::global()->generate64() >> 1;
    check(gnutls_x509_crt_set_serial(raw, &serial, sizeof(serial)), "serial");
    check(gnutls_x509_crt_set_activation_time(raw, subject.notBefore.toSecsSinceEpoch()),
          "activation");
    check(gnutls_x509_crt_set_expiration_time(raw, subject.notAfter.toSecsSinceEpoch()),
          "expiration");
    const QByteArray name = subject.commonName.toUtf8();
    check(gnutls_x509_crt_set_dn_by_oid(raw, GNUTLS_OID_X520_COMMON_NAME, 0, name.constData(),
                                        unsigned(name.size())),
          "name");
    check(gnutls_x509_crt_set_key(raw, key.get()), "public key");
    // -1 leaves the path length unlimited in GnuTLS, so an authority may sign further authorities,
    // as the chain of intermediates needs.
    check(gnutls_x509_crt_set_basic_constraints(raw, authority ? 1 : 0, -1), "constraints");
    check(gnutls_x509_crt_set_key_usage(raw, authority
                                                 ? GNUTLS_KEY_KEY_CERT_SIGN | GNUTLS_KEY_CRL_SIGN
                                                 : GNUTLS_KEY_DIGITAL_SIGNATURE),
          "key usage");
    if (!authority)
        check(gnutls_x509_crt_set_key_purpose_oid(raw, GNUTLS_KP_TLS_WWW_SERVER, 0), "purpose");
    QStringList dnsNames = subject.dnsNames;
    // Long names, few of them: GnuTLS rewrites the whole extension at each.
    const QString padding(200, u'x');
    // Padding names follow the real ones: with 120 of them, i runs 0 to 119 and each name is
    // "padding-i-", then 200 x characters, then ".invalid".
    for (int i = 0; i < subject.paddingNames; ++i)
        dnsNames.append(QStringLiteral("padding-%1-%2.invalid").arg(i).arg(padding));
    for (const QString &dns : std::as_const(dnsNames)) {
        const QByteArray text = dns.toUtf8();
        check(gnutls_x509_crt_set_subject_alt_name(raw, GNUTLS_SAN_DNSNAME, text.constData(),
                                                   unsigned(text.size()), GNUTLS_FSAN_APPEND),
              "host name");
    }
    for (const QString &ip : subject.ipAddresses) {
        const quint32 address = QHostAddress(ip).toIPv4Address();
        const unsigned char bytes[4] = {uchar(address >> 24), uchar(address >> 16),
                                        uchar(address >> 8), uchar(address)};
        check(gnutls_x509_crt_set_subject_alt_name(raw, GNUTLS_SAN_IPADDRESS, bytes, 4,
                                                   GNUTLS_FSAN_APPEND),
              "address");
    }
    // The subject key id is the SHA-1 hash of the public key, so keyIdSize comes back as 20; it is
    // needed later when this certificate becomes an issuer.
    unsigned char keyId[64];
    size_t keyIdSize = sizeof(keyId);
    check(gnutls_x509_crt_get_key_id(raw, GNUTLS_KEYID_USE_SHA1, keyId, &keyIdSize), "key id");
    check(gnutls_x509_crt_set_subject_key_id(raw, keyId, keyIdSize), "subject key id");
    // The authority key id is copied from the issuer's subject key id, which makeCertificate set
    // when it made the issuer; the issuer's key then signs.
    if (issuer) {
        unsigned char issuerId[64];
        size_t issuerIdSize = sizeof(issuerId);
        check(gnutls_x509_crt_get_subject_key_id(issuer, issuerId, &issuerIdSize, nullptr),
              "issuer key id");
        check(gnutls_x509_crt_set_authority_key_id(raw, issuerId, issuerIdSize), "authority");
        check(gnutls_x509_crt_sign2(raw, issuer, issuerKey, GNUTLS_DIG_SHA256, 0), "signature");
    } else {
        // Without an issuer the certificate is its own issuer and its new key signs it, as for the
        // root and selfSigned.
        check(gnutls_x509_crt_sign2(raw, raw, key.get(), GNUTLS_DIG_SHA256, 0), "signature");
    }
    return {pemOf(raw), pemOf(key.get())};
}

Issued issuedBy(const Issued &authority, const Subject &subject, bool isAuthority)
{
    // Issued holds only PEM, so the authority is imported anew for each certificate it signs; the
    // imported objects are freed when this returns.
    const Crt issuer = importCrt(authority.certificatePem);
    const Key issuerKey = importKey(authority.keyPem);
    return makeCertificate(subject, isAuthority, issuer.get(), issuerKey.get());
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // Truncate makes a rerun into the same folder replace the old files; a file that cannot be
    // opened or written throws with its path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

Subject validFor(const QString &commonName, const QStringList &dnsNames,
                 const QStringList &ipAddresses)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One `now` serves both ends, so the span is exactly 365 days and one hour.
    return {commonName, dnsNames, ipAddresses, now.addSecs(-3600), now.addDays(365), 0};
}

Authority::Authority(const QString &name)
{
    // The root signs itself: with no issuer makeCertificate uses the root's new key, and authority
    // true lets it sign others.
    m_own = makeCertificate(validFor(name, {}), true, nullptr, nullptr);
}

Issued Authority::issueServer(const Subject &subject) const
{
    return issuedBy(m_own, subject, false);
}

Authority Authority::issueIntermediate(const QString &name, int paddingNames) const
{
    Subject subject = validFor(name, {});
    subject.paddingNames = paddingNames;
    Authority intermediate;
    intermediate.m_own = issuedBy(m_own, subject, true);
    return intermediate;
}

Issued selfSigned(const Subject &subject)
{
    return makeCertificate(subject, false, nullptr, nullptr);
}

QString TestCertificates::caFile() const
{
    return QDir(folder).filePath(QStringLiteral("ca.pem"));
}

QString TestCertificates::certificate(const QString &name) const
{
    return QDir(folder).filePath(name + QStringLiteral(".pem"));
}

QString TestCertificates::key(const QString &name) const
{
    return QDir(folder).filePath(name + QStringLiteral(".key"));
}

TestCertificates writeTestCertificates(const QString &folder, bool everything)
{
    TestCertificates files{folder};
    const QStringList localNames{QStringLiteral("localhost")};
    const QStringList localAddresses{QStringLiteral("127.0.0.1")};
    // Each call makes a new root with a new key, so certificates written by an earlier call do not
    // verify against this ca.pem.
    const Authority authority(QStringLiteral("B2B Test CA"));
    writeFile(files.caFile(), authority.own().certificatePem);

    // NAME.pem gets the certificate followed by `chain`, if any, and NAME.key gets its key.
    const auto write = [&](const QString &name, const Issued &issued,
                           const QByteArray &chain = {}) {
        writeFile(files.certificate(name), issued.certificatePem + chain);
        writeFile(files.key(name), issued.keyPem);
    };
    const Subject local = validFor(QStringLiteral("localhost"), localNames, localAddresses);
    write(QStringLiteral("server"), authority.issueServer(local));
    if (!everything)
        return files;
    // Same names and issuer as "server", but with a key and serial of its own.
    write(QStringLiteral("other"), authority.issueServer(local));
    Subject expired = local;
    expired.notBefore = QDateTime::currentDateTimeUtc().addDays(-30);
    expired.notAfter = QDateTime::currentDateTimeUtc().addDays(-1);
    write(QStringLiteral("expired"), authority.issueServer(expired));
    write(QStringLiteral("wronghost"),
          authority.issueServer(validFor(QStringLiteral("erp.elsewhere.test"),
                                         {QStringLiteral("erp.elsewhere.test")})));
    write(QStringLiteral("selfsigned"), selfSigned(local));

    // Intermediates of some 25 KB each, each signing the next.
    constexpr int kIntermediates = 8;
    constexpr int kPaddingNames = 120;
    // chain[0] is the root; each step asks the last authority for a new intermediate, so chain[i]
    // is signed by chain[i-1].
    QList<Authority> chain{authority};
    for (int i = 0; i < kIntermediates; ++i)
        chain.append(chain.last().issueIntermediate(
            QStringLiteral("B2B Test Intermediate %1").arg(i), kPaddingNames));
    QByteArray intermediates;
    // From the intermediate nearest the server down, without the root: i runs 8 to 1, so
    // hugechain.pem holds the server certificate, then Intermediate 7 through Intermediate 0.
    for (qsizetype i = chain.size() - 1; i >= 1; --i)
        intermediates += chain[i].own().certificatePem;
    write(QStringLiteral("hugechain"), chain.last().issueServer(local), intermediates);
    return files;
}

} // namespace b2b::testpki
