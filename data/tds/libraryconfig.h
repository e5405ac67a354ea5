#pragma once

#include "datasource.h"

#include <QString>

namespace b2b::tds {

// db-lib takes the server's address and its encryption from freetds.conf
// only (DBSETLENCRYPT is not implemented in FreeTDS 1.3), so the program
// keeps a freetds.conf of its own, private to this process and named to
// db-lib by dbsetifile(): the user's ~/.freetds.conf and the system's file
// are never asked for our sections, since db-lib looks no further once it
// finds the section it was asked for.
//
// db-lib never encrypts for us: a session that is to be encrypted is
// carried by a TlsRelay, which db-lib reaches in plain text on loopback.
// Each address gets a section for db-lib's own connection to it (Encrypt
// off) and one for the relay, named by the address ("host:port",
// "host\instance") as db-lib's messages and the LOGIN7 name the server;
// sections are only ever added, and the file is replaced whole, so that a
// dbopen() on another thread always reads a complete file.
class LibraryConfig {
public:
    // The server name to hand dbopen() for a plain session straight to the server.
    // Throws sql::DatabaseError (Turkish) when the private file cannot be written.
    static QString serverFor(const DataSource &source);
    // The server name to hand dbopen() for a session carried by a relay
    // listening on 127.0.0.1 at `relayPort`: its section's name followed by
    // ":port", which db-lib reads as the port to take, keeping the name of
    // the section before it for the LOGIN7.
    static QString relayedServerFor(const DataSource &source, quint16 relayPort);

    // The text of a section, apart from the file (for tests).
    struct Section {
        QString host;
        int port = 0;
        QString instance;
        QString format(const QString &name) const;
        friend bool operator==(const Section &, const Section &) = default;
    };
    static Section directSection(const DataSource &source);
    static Section relaySection();
};

} // namespace b2b::tds
