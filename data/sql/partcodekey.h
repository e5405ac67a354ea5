#pragma once

#include <QString>
#include <QStringList>

namespace b2b::sql {

// Part codes are written in many ways: "0 986 494 524", "0986-494-524" and
// "0986494524" are one part, and a dealer types "filtre" where the catalogue
// has "FİLTRE". A code's key drops the separators (blanks, points, dashes,
// slashes) and takes the letters in upper case by the Turkish rules (i İ,
// ı I); two codes name the same part when their keys are equal.
QString partCodeKey(QStringView code);

// The key of a code column in SQL, for comparing with partCodeKey()
// values: the separators are removed by REPLACE and the letters put in
// upper case by UPPER, which follows the database's collation (a Turkish
// collation, as the ERP's, takes i to İ). The text is the same for both
// backends, and the demo database indexes exactly these expressions, so a
// lookup by key does not compute the key of every product.
QString partCodeKeySql(QStringView column);

// The product columns that hold a part's codes: its own code, the two OEM
// numbers and the part maker's code.
const QStringList &partCodeColumns();

} // namespace b2b::sql
