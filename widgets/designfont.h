#pragma once

#include <QFont>

namespace b2b::widgets {

// The font a window was designed with (Tahoma, Segoe UI), or the system's
// own font at the same size where that family is not installed.
QFont designFont(const QString &family, int pointSize);

} // namespace b2b::widgets
