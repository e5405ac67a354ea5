#pragma once

#include "data/sql/connectionprofile.h"
#include "datasource.h"

#include <QString>

namespace b2b::tds {

// db-lib takes encryption, trusted authorities and the host name check
// from freetds.conf only (DBSETLENCRYPT is not implemented in FreeTDS 1.3),
// so the program keeps a freetds.conf of its own, private to this process
// and named to db-lib by dbsetifile(): the user's ~/.freetds.conf and the
// system's file are never read for our sessions, since db-lib looks no
// further once it finds the section it was asked for.
//
// Each distinct address and encryption setting gets a section of its own,
// named by the address ("host:port", "host\instance") as db-lib's messages
// and the LOGIN7 name the server;
// sections are only ever added, and the file is replaced whole, so that a
// dbopen() on another thread always reads a complete file.
class LibraryConfig {
public:
    // The section to name to dbopen() for this server and these settings.
    // Throws sql::DatabaseError (Turkish) when a certificate file named by
    // the settings cannot be read or the private file cannot be written.
    static QString sectionFor(const DataSource &source, const sql::EncryptionOptions &options);

    // The text of a section, apart from the file (for tests).
    struct Section {
        QString host;
        int port = 0;
        QString instance;
        QString encryption; // off, request, require
        QString caFile;     // empty: none (no certificate check)
        bool checkHostName = false;
        QString format(const QString &name) const;
        friend bool operator==(const Section &, const Section &) = default;
    };
    // `trustFile` is the private copy of the authorities (or pinned
    // certificate) to name, "system" for the system's store.
    static Section sectionOf(const DataSource &source, const sql::EncryptionOptions &options,
                             const QString &trustFile);
};

} // namespace b2b::tds
