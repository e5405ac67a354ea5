#pragma once

#include <QString>

namespace b2b::data {
class Connection;
}

namespace b2b::connection {

// Before connecting to an embedded database file. The demo database at the
// program's own default location is made on first use; any other file has
// been named by somebody's settings, and making a fresh demo database there
// would hide a typing error or a moved file behind invented data, so a
// missing one (or its missing folder) is reported. Throws sql::DatabaseError.
void prepareEmbeddedDatabase(const QString &path, const QString &demoDatabasePath);

// After connecting to an embedded database file: throws sql::DatabaseError
// when the file lacks the ERP's tables (an empty file, another program's
// database), rather than letting the login fail on a missing table.
void verifyErpDatabase(data::Connection &connection, const QString &path);

} // namespace b2b::connection
