#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace b2b::catalogue {

// The pictures of the catalogue grids' state columns, keyed by the state
// texts the database returns, so that every screen shows a state alike.

// "RESİM VAR" and "RESİM YOK": whether the product has a picture.
QHash<QString, QIcon> pictureStateIcons();

// "TEDARİK", "SINIRLI", "VAR", "YOK" (stock states) and "KAMPANYALI".
QHash<QString, QIcon> stockStateIcons();

} // namespace b2b::catalogue
