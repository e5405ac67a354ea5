#pragma once

#include <QStringView>

namespace b2b::data {

// True when the statement (client dialect) is one SELECT that cannot change
// anything: no second statement, no SELECT ... INTO, no procedure call.
// Running such a statement again gives the same effect, which is what lets
// a read whose session broke be repeated on a new session. Anything the
// check cannot be sure of counts as a write.
bool onlyReads(QStringView statement);

} // namespace b2b::data
