/*
 * Checks an embedded database file before and after connecting. Before the connect, the file at
 * the demo location is handed to the demo module, and any other path must already exist with its
 * folder. After the connect, a catalogue statement must report exactly the expected number of ERP
 * tables. Every failure is thrown as sql::DatabaseError naming the path in native separators.
 */
#include "app/connection/embeddeddatabase.h"

#include "data/connection.h"
#include "data/demo/demodatabase.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"

#include <QDir>
#include <QFileInfo>

namespace b2b::connection {

namespace {

// The tables that every ERP database of the program holds and that the
// login reads first: the customers and the B2B client's own tables
// (statements::Id::EmbeddedErpTables counts them).
constexpr int kErpTableCount = 3;

// Compares absolute paths as case-sensitive text, so a relative and an absolute spelling of one
// file match; links are not resolved.
bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void prepareEmbeddedDatabase(const QString &path, const QString &demoDatabasePath)
{
    // An empty demo path means no location may be created, so every file then goes through the
    // existence check.
    if (!demoDatabasePath.isEmpty() && samePath(path, demoDatabasePath)) {
        demo::ensureDemoDatabase(path);
        return;
    }
    const QFileInfo file(path);
    if (file.exists())
        return;
    // The folder is checked first so that the message says whether the whole folder or only the
    // file is missing.
    if (!file.absoluteDir().exists()) {
        throw sql::DatabaseError(QStringLiteral("Veritabanı dosyasının klasörü bulunamadı: %1")
                                     .arg(QDir::toNativeSeparators(file.absolutePath())));
    }
    throw sql::DatabaseError(QStringLiteral("Veritabanı dosyası bulunamadı: %1")
                                 .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
}

void verifyErpDatabase(data::Connection &connection, const QString &path)
{
    const sql::ExecResult result =
        connection.execute(statements::text(statements::Id::EmbeddedErpTables), {});
    // No result set, or no row, also counts as incomplete; a count of 2 or 4 is rejected just as 0
    // is.
    const bool complete =
        !result.resultSets.isEmpty() && !result.resultSets.constFirst().rows.isEmpty()
        && result.resultSets.constFirst().rows.constFirst().constFirst().toInt() == kErpTableCount;
    if (!complete) {
        throw sql::DatabaseError(QStringLiteral("%1 dosyası bir ERP veritabanı değil.")
                                     .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace b2b::connection
