#pragma once

#include <QString>

namespace b2b::sql {

// Server, database, user and password of the database connection. The
// server is written as SQL Server's "Data Source": "address",
// "address\instance" or "address,port". A server of the form
// "sqlite:<path>" names the embedded demo ERP database at <path> instead.
struct ConnectionProfile {
    QString server;
    QString database;
    QString user;
    QString password;

    bool isEmbedded() const { return server.startsWith(embeddedScheme()); }
    QString embeddedPath() const { return server.mid(embeddedScheme().size()); }
    static QString embeddedScheme() { return QStringLiteral("sqlite:"); }

    friend bool operator==(const ConnectionProfile &, const ConnectionProfile &) = default;
};

// How the link to a SQL Server is encrypted and whose certificate it
// trusts. The embedded database has no link and ignores it.
struct EncryptionOptions {
    enum class Mode {
        Mandatory, // the whole session encrypted, the certificate verified, or no login at all
        Optional,  // encrypted as far as the server offers; a certificate it shows is verified
        Off,       // never asked for (a local test server)
    };
    Mode mode = Mode::Mandatory;
    bool trustServerCertificate = false; // take any certificate (encryption without identity)
    QString caFile;                      // PEM bundle of trusted authorities; empty: the system's
    QString serverCertificate;           // PEM: the one certificate accepted; empty: none pinned
    QString hostNameInCertificate;       // empty: the host name of the server address

    friend bool operator==(const EncryptionOptions &, const EncryptionOptions &) = default;
};

// Installation settings of every connection (not part of the profile).
struct BackendOptions {
    int loginTimeoutSeconds = 15;
    int queryTimeoutSeconds = 30;
    int packetSize = 4096;
    QString applicationName = QStringLiteral("B2B");
    QString workstation; // the computer name, at most 15 characters, upper case
    EncryptionOptions encryption;
};

} // namespace b2b::sql
