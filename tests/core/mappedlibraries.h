#pragma once

#include <QFile>
#include <QString>

namespace b2b::testing {

// Whether a shared library whose file name contains `name` is mapped into
// this process (Linux's /proc/self/maps): what a plugin loaded on first
// use keeps out of the process until then.
inline bool isLibraryMapped(const QString &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("/proc/self/maps cannot be read");
    return QString::fromUtf8(maps.readAll()).contains(name);
}

} // namespace b2b::testing
