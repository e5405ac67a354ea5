/*
 * Row helpers for the demo procedures, used to check that a key exists, read a single value and
 * insert a row from declared arguments. storedArgument converts each argument to the form its
 * declared type stores, and insertRow uses it to bind one value per column before inserting and
 * returning the new key.
 */
#include "demorecord.h"

#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sqlite/procedurecatalog.h"
#include "demoprocedure.h"

namespace b2b::demo {

// The check relies on scalar, which returns an invalid QVariant when no row comes back.
void requireRow(sqlite::NativeSession &session, const QString &table, qint64 id,
                const QString &what)
{
    sql::ParameterList params;
    params.bind(u"ID", id);
    // `table` is always one of the procedures' own table names, never input.
    if (!scalar(session, QStringLiteral("SELECT 1 FROM %1 WHERE ID = :ID").arg(table), params)
             .isValid()) {
        throw sql::DatabaseError(QStringLiteral("%1 bulunamadı (ID %2).").arg(what).arg(id));
    }
}

QVariant scalar(sqlite::NativeSession &session, const QString &statement,
                const sql::ParameterList &params)
{
    const sql::ExecResult result = session.exec(statement, params);
    // No result set, no row, and a NULL first column all give the same invalid QVariant, so
    // callers cannot tell a NULL value from a missing row.
    if (result.resultSets.isEmpty() || result.resultSets.first().rows.isEmpty())
        return {};
    const QVariant value = result.resultSets.first().rows.first().value(0);
    return value.isNull() ? QVariant() : value;
}

QVariant storedArgument(const Arguments &args, const sql::ParamSpec &spec)
{
    // NULL or absent arguments stay NULL for every declared type.
    if (args.isNull(spec.name))
        return {};
    switch (spec.type.type) {
    case sql::FieldType::Integer:
    case sql::FieldType::SmallInt:
    case sql::FieldType::BigInt:
        return *args.integer(spec.name);
    case sql::FieldType::Boolean:
        // Any nonzero number is stored as 1, so 2 becomes 1 and 0 stays 0.
        return args.numberOr(spec.name, 0) != 0 ? 1 : 0;
    case sql::FieldType::Decimal:
        // The value passes through Decimal with the declared scale, then goes back to a double for
        // SQLite.
        return sql::Decimal::fromDouble(*args.number(spec.name), spec.type.scale).toDouble();
    case sql::FieldType::Float:
        return *args.number(spec.name);
    case sql::FieldType::DateTime:
        return args.storedDateTime(spec.name);
    case sql::FieldType::Text:
    case sql::FieldType::ByteText: {
        const QString text = args.text(spec.name);
        // With size 5, "ABCDEFG" is stored as "ABCDE"; a size of 0 or less keeps the whole text.
        return spec.type.size > 0 ? text.left(spec.type.size) : text;
    }
    case sql::FieldType::LongText:
        return args.text(spec.name);
    case sql::FieldType::Blob:
        // Blob parameters, and any type not listed above, reach the throw below.
        break;
    }
    throw sql::DatabaseError(
        QStringLiteral("%1 parametresi bu yordamda kullanılamaz.").arg(spec.name));
}

qint64 insertRow(sqlite::NativeSession &session, const QString &table,
                 const QList<ColumnArgument> &columns, const Arguments &args)
{
    QStringList names;
    QStringList placeholders;
    sql::ParameterList params;
    for (const ColumnArgument &column : columns) {
        // With no explicit column, the column takes the parameter's bare name as
        // ParameterList::bareName gives it.
        const QString name = column.column.isEmpty()
                                 ? sql::ParameterList::bareName(column.spec.name).toString()
                                 : column.column;
        names.append(name);
        // Each placeholder reuses the column name, so the bound names match the placeholders one
        // to one.
        placeholders.append(u':' + name);
        params.bind(name, storedArgument(args, column.spec));
    }
    session.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(u", "), placeholders.join(u", ")),
                 params);
    // The key comes from the session's last insert right after this statement.
    return session.lastInsertId();
}

} // namespace b2b::demo
