/*
 * Feeds stored rows into a RowSink one value at a time.
 */
#include "rowsink.h"

namespace b2b::sql {

void sendRows(ResultSet &set, RowSink &rows)
{
    rows.beginRows(set.columns);
    for (QVariantList &row : set.rows) {
        // The stored row is left empty, so its values are released once handed over.
        const QVariantList values = std::exchange(row, {});
        for (const QVariant &value : values)
            rows.addValue(value);
        rows.endRow();
    }
    set.rows = {};
}

void sendFirstSet(ExecResult &result, RowSink &rows)
{
    if (!result.resultSets.isEmpty())
        sendRows(result.resultSets.first(), rows);
}

} // namespace b2b::sql
