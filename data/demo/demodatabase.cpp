#include "demodatabase.h"

#include "data/sql/databaseerror.h"
#include "data/sqlite/sqlitebackend.h"
#include "demoprocedures.h"
#include "demoschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sqlite3.h>

namespace b2b::demo {

namespace {

// Removes what a failed run may have left under the building name.
void removeLeftovers(const QString &buildPath)
{
    for (const QString &suffix : {QString(), QStringLiteral("-journal")}) {
        if (QFile::exists(buildPath + suffix) && !QFile::remove(buildPath + suffix))
            throw sql::DatabaseError(QStringLiteral("Yarım kalmış demo veritabanı silinemedi: %1")
                                         .arg(buildPath + suffix));
    }
}

void build(const QString &buildPath, const SeedOptions &options)
{
    sqlite::SqliteBackend::createEmpty(buildPath);
    sqlite::SqliteBackend backend(buildPath, demoCatalog());
    backend.open();
    // Nobody else sees the file before it is renamed, and a failure throws
    // it away, so the journal need not survive a crash.
    for (const char *pragma : {"PRAGMA journal_mode=MEMORY", "PRAGMA synchronous=OFF"})
        sqlite3_exec(backend.handle(), pragma, nullptr, nullptr, nullptr);
    createDemoSchema(backend);
    seedDemoData(backend, options);
    // Statistics for the query planner: the searches join large tables.
    backend.exec(QStringLiteral("ANALYZE"));
    backend.close();
}

// A demo file made before the products carried search keys gets them, so
// that the searches work on it, and the part code indexes of the quick
// order; its rows stay as they are. A file this step
// cannot open or write (foreign, damaged, read-only) is left unchanged, for
// the connection that opens it next to report.
void bringUpToDate(const QString &path)
{
    try {
        sqlite::SqliteBackend backend(path, demoCatalog());
        backend.open();
        if (lacksSearchKeys(backend))
            addSearchKeys(backend);
        addPartCodeIndexes(backend);
    } catch (const sql::DatabaseError &) {
    }
}

} // namespace

void createDemoDatabase(const QString &path, const SeedOptions &options, ExistingFile existing)
{
    if (existing == ExistingFile::Refuse && QFileInfo::exists(path))
        throw sql::DatabaseError(
            QStringLiteral("%1 dosyası zaten var; var olan bir dosyanın üzerine yazılmaz.")
                .arg(QDir::toNativeSeparators(path)));

    const QString buildPath = path + QStringLiteral(".tmp");
    removeLeftovers(buildPath);
    try {
        build(buildPath, options);
    } catch (...) {
        QFile::remove(buildPath);
        QFile::remove(buildPath + QStringLiteral("-journal"));
        throw;
    }
    // Refuse: QFile::rename never overwrites, not even a file that appeared
    // meanwhile. Replace: filesystem::rename swaps the files in one step.
    bool renamed = false;
    if (existing == ExistingFile::Refuse) {
        renamed = QFile::rename(buildPath, path);
    } else {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(buildPath.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), error);
        renamed = !error;
    }
    if (!renamed) {
        QFile::remove(buildPath);
        throw sql::DatabaseError(QStringLiteral("Demo veritabanı %1 adıyla kaydedilemedi.")
                                     .arg(QDir::toNativeSeparators(path)));
    }
}

bool ensureDemoDatabase(const QString &path)
{
    if (QFileInfo::exists(path)) {
        bringUpToDate(path);
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw sql::DatabaseError(QStringLiteral("Demo veritabanı klasörü oluşturulamadı: %1")
                                     .arg(QDir::toNativeSeparators(folder)));
    createDemoDatabase(path);
    return true;
}

} // namespace b2b::demo
