#pragma once

#include <QString>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::timers {

// The ticker text the main window's top line should show now, read from
// REKLAM: a value only when it differs from `current`, so that an unchanged
// text keeps running smoothly; none either when REKLAM has no row. Throws
// DatabaseError.
std::optional<QString> newTickerText(data::TDM &dm, const QString &current);

} // namespace b2b::timers
