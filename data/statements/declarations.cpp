/*
 * Builds declaration text: numberedNames makes stem-number-suffix names, which declarationGroup
 * joins with one shared type.
 */
#include "declarations.h"

namespace b2b::statements {

QString declarationGroup(const QString &type, const QStringList &names)
{
    QStringList entries;
    for (const QString &name : names)
        entries.append(name + u' ' + type);
    // Every entry ends with "; ", the last too; an empty list yields "; " alone.
    return entries.join(QStringLiteral("; ")) + QStringLiteral("; ");
}

QStringList numberedNames(const QString &stem, int from, int to, const QString &suffix)
{
    QStringList names;
    // Both ends are included, so from 1 to 3 gives three names; from above to gives none.
    for (int i = from; i <= to; ++i)
        names.append(stem + QString::number(i) + suffix);
    return names;
}

} // namespace b2b::statements
