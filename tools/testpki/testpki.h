#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace b2b::testpki {

// What a certificate is made out to and for how long.
struct Subject {
    QString commonName;
    QStringList dnsNames;
    QStringList ipAddresses; // IPv4, dotted
    QDateTime notBefore;
    QDateTime notAfter;
    // Extra host names that only make the certificate big (a chain of such
    // certificates is the "huge chain" a client must survive).
    int paddingNames = 0;
};

// A subject valid from an hour ago for a year.
Subject validFor(const QString &commonName, const QStringList &dnsNames,
                 const QStringList &ipAddresses = {});

// A certificate and its private key (ECDSA P-256), PEM.
struct Issued {
    QByteArray certificatePem;
    QByteArray keyPem;
};

// A certificate authority of the tests' own, made afresh in memory: no key
// of it is ever kept in the repository.
class Authority {
public:
    explicit Authority(const QString &name);

    const Issued &own() const { return m_own; }
    // A server certificate signed by this authority.
    Issued issueServer(const Subject &subject) const;
    // An intermediate authority signed by this one.
    Authority issueIntermediate(const QString &name, int paddingNames = 0) const;

private:
    Authority() = default;
    Issued m_own;
};

// A server certificate signed by its own key.
Issued selfSigned(const Subject &subject);

// Files every TLS test uses, written into one folder: a CA ("ca.pem") and
// server certificates with their keys (NAME.pem, NAME.key) for
//   server      localhost and 127.0.0.1, from the CA
//   other       the same names, another key, from the CA
//   expired     the same names, expired yesterday, from the CA
//   wronghost   erp.elsewhere.test only, from the CA
//   selfsigned  localhost and 127.0.0.1, signed by itself
//   hugechain   server's names, sent with a chain of big intermediates
//               (several hundred KB in all)
struct TestCertificates {
    QString folder;
    QString caFile() const;
    QString certificate(const QString &name) const;
    QString key(const QString &name) const;
};
// Throws std::runtime_error when GnuTLS or the folder fails. Without
// `everything`, only the CA and "server" (what an encrypted run of a suite
// needs, in a few milliseconds).
TestCertificates writeTestCertificates(const QString &folder, bool everything = true);

} // namespace b2b::testpki
