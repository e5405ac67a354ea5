#pragma once

#include <QString>

struct sqlite3;

namespace b2b::demo {

// The search key form of a text: every letter folded as a part code's key
// folds it (sql::foldedLetter: upper case, the Turkish letters as their plain
// Latin look-alikes), so that "amortisör", "AMORTİSÖR" and "AMORTISOR" give
// one key: dealers often type without Turkish letters, and supplier lists
// often spell names without them too.
QString searchKey(QStringView text);

// Registers on the handle:
//   TR_FOLD(text)                 the search key of a text (NULL stays NULL);
//                                 the schema keeps the searched columns'
//                                 keys with it
//   GET_ISKONTOLU_FIYAT(amount, d1, d2, d3, d4, d5)
//                                 the amount after the five discounts in
//                                 percent, each taken from what the previous
//                                 one left; a NULL discount counts as 0
void registerDemoFunctions(sqlite3 *db);

} // namespace b2b::demo
