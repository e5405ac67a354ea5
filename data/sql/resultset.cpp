/*
 * Column lookup by name for ResultSet: a linear, case-insensitive search where the first match
 * wins.
 */
#include "resultset.h"

namespace b2b::sql {

int ResultSet::columnIndex(QStringView name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ResultSet::value(int row, QStringView name) const
{
    const int column = columnIndex(name);
    // A missing column gives NULL; the row must exist.
    return column < 0 ? QVariant() : rows.at(row).value(column);
}

} // namespace b2b::sql
