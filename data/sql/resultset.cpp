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

} // namespace b2b::sql
