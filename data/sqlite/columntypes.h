#pragma once

#include "data/sql/fieldtype.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace b2b::sqlite {

// How the embedded database's columns get the client's types. SQLite keeps
// only five storage classes, so the demo schema declares its columns with
// SQL Server-like type names and the backend reads the type back from the
// declaration:
//   INT, INTEGER -> Integer      BIGINT -> BigInt      SMALLINT, TINYINT -> SmallInt
//   BIT, BOOLEAN -> Boolean      FLOAT, REAL, DOUBLE -> Float
//   DECIMAL_REAL(p,s), DECIMAL(p,s), NUMERIC(p,s) -> Decimal(p,s)
//   DATETIME -> DateTime         NVARCHAR(n), NCHAR(n) -> Text(n)
//   VARCHAR(n), CHAR(n) -> ByteText(n)     NTEXT, TEXT -> LongText
//   IMAGE, VARBINARY, BLOB -> Blob
// (SQLite allows only numbers in a type's parentheses, so unlimited text is
// NTEXT rather than NVARCHAR(MAX).)
// Decimal columns are declared DECIMAL_REAL(p,s): the name gives them REAL
// affinity (a plain DECIMAL column would store 18 as an integer, and 18/100
// would then be 0) while precision and scale still reach the client.
//
// Returns nullopt for an empty or unknown declaration.
std::optional<sql::TypeInfo> typeFromDeclaration(QStringView declaration);

// A computed column has no declaration. Its result-column name may carry one
// after "::" (SELECT x*y AS "TUTAR::DECIMAL_REAL(18,4)"), which is how the
// demo's procedures give computed amounts their decimal type; the client
// sees the plain name "TUTAR".
struct ColumnLabel {
    QString name;
    std::optional<sql::TypeInfo> type;
};
ColumnLabel splitTypeHint(QStringView label);

// The type of a column without declaration, from its values as SQLite holds
// them (qlonglong, double, QString, QByteArray or NULL): the first non-NULL
// value says number, text or blob; numbers are Float if any value is real,
// else BigInt if any does not fit an int, else Integer. A column of NULLs is Text.
sql::TypeInfo typeFromValues(const QList<QVariant> &storedValues);

// Converts a value as SQLite holds it to the client's value of `type` (see
// sql::ResultSet). Throws sql::DatabaseError for a datetime text it cannot read.
QVariant clientValue(const QVariant &storedValue, const sql::TypeInfo &type);

// The text form in which datetime values are stored and bound.
QString storedDateTimeText(const QDateTime &value);

} // namespace b2b::sqlite
