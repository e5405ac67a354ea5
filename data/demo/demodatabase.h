#pragma once

#include "demoseed.h"

#include <QString>

namespace b2b::demo {

enum class ExistingFile {
    Refuse,  // an existing file is an error and stays untouched
    Replace, // an existing file is replaced once the new one is complete
};

// Builds a new demo ERP database file at `path`: schema and seed data. The
// file is built under path + ".tmp" and renamed when complete, so a failed
// or interrupted run never leaves a half-made database at `path`. Throws
// sql::DatabaseError with a Turkish message on failure (also when the file
// exists and `existing` is Refuse). Needs a QGuiApplication (pictures).
void createDemoDatabase(const QString &path, const SeedOptions &options = {},
                        ExistingFile existing = ExistingFile::Refuse);

// The program's start: creates the demo database with the default seed when
// the file is missing; leaves the rows of an existing file alone, only adding
// the search keys that a file made by an earlier version lacks. Returns
// whether it created the file.
bool ensureDemoDatabase(const QString &path);

} // namespace b2b::demo
