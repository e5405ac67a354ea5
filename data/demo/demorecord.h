#pragma once

#include "data/sql/parameter.h"

namespace b2b::sqlite {
class NativeSession;
}

namespace b2b::demo {

class Arguments;

// Checks that the row a key names exists, and refuses the call with
// "<what> bulunamadı (ID n)." otherwise.
void requireRow(sqlite::NativeSession &session, const QString &table, qint64 id,
                const QString &what);

// The first column of the first row of a query, or NULL without a row.
QVariant scalar(sqlite::NativeSession &session, const QString &statement,
                const sql::ParameterList &params);

// The value a declared procedure parameter holds for the table column that
// takes it, the way SQL Server assigns an argument to its declared type:
// texts cut to their length, decimals rounded to their scale, datetimes in
// the stored text form, NULL kept.
QVariant storedArgument(const Arguments &args, const sql::ParamSpec &spec);

// One parameter that goes into a column of the same name unless `column` says
// otherwise.
struct ColumnArgument {
    sql::ParamSpec spec;
    QString column;
};

// Inserts one row from the arguments and returns its key.
qint64 insertRow(sqlite::NativeSession &session, const QString &table,
                 const QList<ColumnArgument> &columns, const Arguments &args);

} // namespace b2b::demo
