#pragma once

#include "fieldtype.h"

#include <QList>
#include <QVariant>
#include <optional>

namespace b2b::sql {

struct Column {
    QString name;
    TypeInfo type;
};

// The rows of one result set. Values are QVariant: int (Integer, SmallInt),
// qlonglong (BigInt), bool, double (Float), Decimal, QDateTime (no time zone,
// as the database stores it), QString (Text, ByteText, LongText), QByteArray
// (Blob); an invalid QVariant is NULL.
struct ResultSet {
    QList<Column> columns;
    QList<QVariantList> rows;

    // Index of the column, found without regard to case; -1 when missing.
    int columnIndex(QStringView name) const;
    // The value of a row's column by name; NULL when there is no such column.
    QVariant value(int row, QStringView name) const;
};

// What a statement or procedure call returned: its result sets in order,
// the rows the last data-changing statement touched, and for procedures the
// return status.
struct ExecResult {
    QList<ResultSet> resultSets;
    qint64 rowsAffected = -1;
    std::optional<int> returnStatus;
};

} // namespace b2b::sql
