/*
 * Gives each column of the embedded database a client TypeInfo and turns stored values into client
 * values of that type. typeFromDeclaration parses a declared type name, and splitTypeHint reuses
 * it for the part of a result label after "::". When neither gives a type, typeFromValues guesses
 * one from the column's stored values. clientValue then converts each stored value (qlonglong,
 * double, QString, QByteArray or an invalid QVariant for NULL) by that type. Datetimes share one
 * text format: storedDateTimeText writes it, and parseStoredDateTime reads it back along with
 * shorter forms.
 */
#include "columntypes.h"

#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"

#include <limits>

namespace b2b::sqlite {

namespace {

using sql::FieldType;
using sql::TypeInfo;

// Used both to write datetimes and as the first format tried when reading, so a value written here
// parses back on the first attempt.
const QString storedDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The size argument of "NVARCHAR(40)"; 0 (no limit) when missing.
int sizeArgument(const QStringList &arguments)
{
    // Only the first argument counts: "NVARCHAR(40)" gives 40, and an argument that is not a
    // number (such as MAX) also gives 0 through toInt.
    return arguments.isEmpty() ? 0 : arguments.front().toInt();
}

// Tries each format in turn and returns the first valid result, so "2024-01-05 10:30" fails the
// two formats with seconds and matches the third. A text that matches no format throws, and
// clientValue passes that on.
QDateTime parseStoredDateTime(const QString &text)
{
    static const QStringList formats = {
        storedDateTimeFormat,
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd"),
    };
    for (const QString &format : formats) {
        QDateTime value = QDateTime::fromString(text, format);
        if (value.isValid())
            return value;
    }
    throw sql::DatabaseError(QStringLiteral("Tarih değeri okunamadı: %1").arg(text));
}

sql::Decimal decimalValue(const QVariant &stored, int scale)
{
    if (stored.typeId() == QMetaType::QString) {
        const sql::Decimal exact = sql::Decimal::fromString(stored.toString());
        if (exact.isValid())
            return exact.rescaled(scale);
    }
    return sql::Decimal::fromDouble(stored.toDouble(), scale);
}

} // namespace

std::optional<TypeInfo> typeFromDeclaration(QStringView declaration)
{
    // Upper-casing makes every match below case-insensitive, and simplified() collapses inner
    // blanks so "double   precision" matches "DOUBLE PRECISION". "decimal_real(18, 4)" gives the
    // name "DECIMAL_REAL" and the arguments "18" and "4". A missing ')' takes the arguments up to
    // the end of the text.
    const QString text = declaration.trimmed().toString().toUpper();
    const qsizetype open = text.indexOf(u'(');
    const QString name = (open < 0 ? text : text.left(open)).simplified();
    QStringList arguments;
    if (open >= 0) {
        const qsizetype close = text.indexOf(u')', open);
        for (const QString &argument :
             text.mid(open + 1, (close < 0 ? text.size() : close) - open - 1).split(u','))
            arguments.append(argument.trimmed());
    }

    if (name == u"INT" || name == u"INTEGER")
        return TypeInfo::integer();
    if (name == u"BIGINT")
        return TypeInfo{FieldType::BigInt};
    if (name == u"SMALLINT" || name == u"TINYINT")
        return TypeInfo::smallInt();
    if (name == u"BIT" || name == u"BOOLEAN")
        return TypeInfo::boolean();
    if (name == u"FLOAT" || name == u"REAL" || name == u"DOUBLE" || name == u"DOUBLE PRECISION")
        return TypeInfo::floating();
    if (name == u"DECIMAL_REAL" || name == u"DECIMAL" || name == u"NUMERIC") {
        // With no arguments, precision is 18 and scale 0, because value(1) of an empty list is an
        // empty string and toInt gives 0. "NUMERIC(10)" gives precision 10 and scale 0.
        const int precision = arguments.isEmpty() ? 18 : arguments.value(0).toInt();
        return TypeInfo::decimal(precision, arguments.value(1).toInt());
    }
    if (name == u"DATETIME")
        return TypeInfo::dateTime();
    if (name == u"NVARCHAR" || name == u"NCHAR")
        return TypeInfo::text(sizeArgument(arguments));
    if (name == u"VARCHAR" || name == u"CHAR")
        return TypeInfo::byteText(sizeArgument(arguments));
    if (name == u"NTEXT" || name == u"TEXT")
        return TypeInfo::longText();
    if (name == u"IMAGE" || name == u"VARBINARY" || name == u"BLOB")
        return TypeInfo::blob();
    // An empty declaration leaves an empty name, which matches nothing and lands here.
    return std::nullopt;
}

ColumnLabel splitTypeHint(QStringView label)
{
    // Splits at the first "::" only. "TUTAR::DECIMAL_REAL(18,4)" gives "TUTAR" with Decimal(18,4).
    // An unknown hint still strips the name but leaves the type empty, and a label without "::" is
    // kept untrimmed.
    const qsizetype separator = label.indexOf(u"::");
    if (separator < 0)
        return {label.toString(), std::nullopt};
    return {label.left(separator).trimmed().toString(),
            typeFromDeclaration(label.mid(separator + 2))};
}

TypeInfo typeFromValues(const QList<QVariant> &storedValues)
{
    // Only the first non-NULL value decides between text, blob and number. An empty list or an
    // all-NULL column gives Text(0).
    const auto first = std::find_if(storedValues.cbegin(), storedValues.cend(),
                                    [](const QVariant &v) { return v.isValid(); });
    if (first == storedValues.cend() || first->typeId() == QMetaType::QString)
        return TypeInfo::text(0);
    if (first->typeId() == QMetaType::QByteArray)
        return TypeInfo::blob();

    bool real = false;
    bool wide = false;
    // Scans every value and ignores any strings or byte arrays after a numeric first value. For
    // values 5 and 3000000000 the result is BigInt; for 5 and 2.5 it is Float, and real wins even
    // when a value is wide.
    for (const QVariant &value : storedValues) {
        if (value.typeId() == QMetaType::Double) {
            real = true;
        } else if (value.typeId() == QMetaType::LongLong) {
            const qlonglong n = value.toLongLong();
            wide =
                wide || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max();
        }
    }
    if (real)
        return TypeInfo::floating();
    return wide ? TypeInfo{FieldType::BigInt} : TypeInfo::integer();
}

QVariant clientValue(const QVariant &stored, const TypeInfo &type)
{
    // NULL stays an invalid QVariant for every type.
    if (!stored.isValid())
        return QVariant();
    switch (type.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return int(stored.toLongLong());
    case FieldType::BigInt:
        return stored.toLongLong();
    case FieldType::Boolean:
        // Any nonzero stored number reads as true.
        return stored.toLongLong() != 0;
    case FieldType::Float:
        return stored.toDouble();
    case FieldType::Decimal:
        return QVariant::fromValue(decimalValue(stored, type.scale));
    case FieldType::DateTime:
        return parseStoredDateTime(stored.toString());
    case FieldType::Text:
    case FieldType::ByteText:
    case FieldType::LongText:
        return stored.toString();
    case FieldType::Blob:
        return stored.toByteArray();
    }
    // Reached only for a FieldType that the switch does not list; the stored value passes through
    // unchanged.
    return stored;
}

QString storedDateTimeText(const QDateTime &value)
{
    return value.toString(storedDateTimeFormat);
}

} // namespace b2b::sqlite
