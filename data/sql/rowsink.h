#pragma once

#include "resultset.h"

namespace b2b::sql {

// Takes the rows of a result set as the backend reads them, so that a big
// result goes straight into the storage it ends in instead of being held
// whole as QVariants first. Called on the session's own thread.
class RowSink {
public:
    virtual ~RowSink() = default;

    // The result set's columns, before its first row. Called again when
    // the read starts over (a read repeated on a new session): what came
    // before is then dropped.
    virtual void beginRows(const QList<Column> &columns) = 0;
    // The next value of the row being read, column by column in order, as
    // ResultSet holds it.
    virtual void addValue(const QVariant &value) = 0;
    // The row's values are all given.
    virtual void endRow() = 0;
};

// Hands the rows of `set` to `rows`, letting each go once it is handed
// over; `set` keeps its columns and no rows.
void sendRows(ResultSet &set, RowSink &rows);

// sendRows() for the first result set of `result`, if it has any.
void sendFirstSet(ExecResult &result, RowSink &rows);

} // namespace b2b::sql
