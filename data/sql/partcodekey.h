#pragma once

#include <QString>
#include <QStringList>

namespace b2b::sql {

// A letter as a search key holds it: upper case, with the Turkish letters
// taken as their plain Latin look-alikes (Ç C, Ğ G, İ I and ı I, Ö O, Ş S,
// Ü U). Dealers type on keyboards without Turkish letters, and a Turkish
// upper-casing turns their "i" into "İ"; part codes are Latin, so i, ı, I
// and İ are one letter in them.
char32_t foldedLetter(char32_t letter);

// Part codes are written in many ways: "0 986 494 524", "0986-494-524" and
// "0986494524" are one part, and a dealer types "ina-100045" or "İNA-100045"
// where the catalogue has "INA-100045". A code's key drops the separators
// (blanks, points, dashes, slashes) and folds its letters (foldedLetter);
// two codes name the same part when their keys are equal.
QString partCodeKey(QStringView code);

// The key of a code column in SQL, for comparing with partCodeKey()
// values: the separators and the Turkish letters are replaced by REPLACE,
// then the rest put in upper case by UPPER. Every Turkish letter is named
// in both cases, and "i" too, so that the key does not depend on the
// database's collation (a Turkish one takes i to İ in UPPER, a binary one
// matches no other case in REPLACE). The text is the same for both
// backends (the embedded one reads N'...' as '...'), and the demo database
// indexes exactly these expressions, so a lookup by key does not compute
// the key of every product.
QString partCodeKeySql(QStringView column);

// The product columns that hold a part's codes: its own code, the two OEM
// numbers and the part maker's code.
const QStringList &partCodeColumns();

} // namespace b2b::sql
