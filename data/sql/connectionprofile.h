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

// Installation settings of every connection (not part of the profile).
struct BackendOptions {
    int loginTimeoutSeconds = 15;
    int queryTimeoutSeconds = 30;
    int packetSize = 4096;
    QString applicationName = QStringLiteral("B2B");
    QString workstation; // the computer name, at most 15 characters, upper case
};

} // namespace b2b::sql
