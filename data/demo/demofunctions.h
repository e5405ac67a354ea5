#pragma once

#include <QString>

struct sqlite3;

namespace b2b::demo {

// The search key form of a text: upper case by Turkish rules, with the
// dotted and the dotless I taken as one letter ("ışık", "IŞIK" and "ISIK"
// give one key; "filtre", "FİLTRE" and "FILTRE" too), since product data
// typed without Turkish letters must still be found.
QString searchKey(QStringView text);

// Registers on the handle:
//   TR_FOLD(text)                 the search key of a text (NULL stays NULL)
//   TR_MATCH(key, text1, ...)     1 when the search key of any text contains
//                                 the key (already folded), else 0
//   GET_ISKONTOLU_FIYAT(amount, d1, d2, d3, d4, d5)
//                                 the amount after the five discounts in
//                                 percent, each taken from what the previous
//                                 one left; a NULL discount counts as 0
void registerDemoFunctions(sqlite3 *db);

} // namespace b2b::demo
