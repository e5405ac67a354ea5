#pragma once

#include <QString>
#include <QStringList>

namespace b2b::statements {

// Helpers for the long declarations of parameter and field lists
// (data/fielddef.h reads them).

// "NAME1 type; NAME2 type; ..." for a run of names sharing one type.
QString declarationGroup(const QString &type, const QStringList &names);

// NAME1..NAMEn with a shared stem, e.g. numberedNames(u"@SFIELD", 1, 10).
QStringList numberedNames(const QString &stem, int from, int to, const QString &suffix = {});

} // namespace b2b::statements
