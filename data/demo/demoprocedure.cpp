/*
 * Declaration helpers and argument readers shared by the demo procedures. Arguments wraps a call's
 * ParameterList and reads each value as integer, number, text or stored datetime text, treating
 * NULL like an absent parameter and throwing sql::DatabaseError for values that cannot mean the
 * requested kind. toNumber is the common numeric conversion behind integer and number, and
 * setOutput writes results back into parameters the caller declared.
 */
#include "demoprocedure.h"

#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sqlite/columntypes.h"

#include <cmath>

namespace b2b::demo {

namespace {

QDateTime parseStoredDateTime(const QString &text)
{
    // The formats are tried from most to least precise, so a value with milliseconds keeps them
    // and a bare date parses as midnight.
    for (const QString &format :
         {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
          QStringLiteral("yyyy-MM-dd")}) {
        QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    // Any other text, such as ISO text with a 'T' separator, falls back to Qt's ISO parser; an
    // invalid result is left for the caller to refuse.
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

sql::ParamSpec input(const QString &name, const sql::TypeInfo &type)
{
    return {name, type, sql::ParamDirection::Input};
}

sql::ParamSpec inputOutput(const QString &name, const sql::TypeInfo &type)
{
    return {name, type, sql::ParamDirection::InputOutput};
}

sql::ParamSpec returnValue()
{
    // The return status parameter always carries the fixed name @RETURN_VALUE and an integer type.
    return {QStringLiteral("@RETURN_VALUE"), sql::TypeInfo::integer(),
            sql::ParamDirection::ReturnValue};
}

QVariant Arguments::raw(QStringView name) const
{
    const QVariant value = m_params.value(name);
    // Folding a NULL into an invalid QVariant lets every reader test a single condition for both
    // NULL and a missing parameter.
    return value.isNull() ? QVariant() : value;
}

bool Arguments::isNull(QStringView name) const
{
    return !raw(name).isValid();
}

std::optional<qint64> Arguments::integer(QStringView name) const
{
    const QVariant value = raw(name);
    if (!value.isValid())
        return std::nullopt;
    // Blank or whitespace-only text counts as not given rather than as a bad number.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> asNumber = toNumber(value);
    // Only whole values pass, so "3" and 3.0 give 3 while 2.5 or non-numeric text throw.
    if (!asNumber || std::trunc(*asNumber) != *asNumber)
        throw sql::DatabaseError(QStringLiteral("%1 parametresi tam sayı olmalıdır.").arg(name));
    return static_cast<qint64>(*asNumber);
}

qint64 Arguments::requiredInteger(QStringView name, const QString &what) const
{
    const std::optional<qint64> value = integer(name);
    if (!value)
        throw sql::DatabaseError(QStringLiteral("%1 belirtilmedi (%2 boş).").arg(what, name));
    return *value;
}

std::optional<double> Arguments::number(QStringView name) const
{
    const QVariant value = raw(name);
    if (!value.isValid())
        return std::nullopt;
    const std::optional<double> asNumber = toNumber(value);
    if (!asNumber)
        throw sql::DatabaseError(QStringLiteral("%1 parametresi sayısal olmalıdır.").arg(name));
    return asNumber;
}

QString Arguments::text(QStringView name) const
{
    const QVariant value = raw(name);
    return value.isValid() ? value.toString() : QString();
}

QVariant Arguments::storedDateTime(QStringView name) const
{
    const QVariant value = raw(name);
    if (!value.isValid())
        return {};
    QDateTime parsed;
    // A QDateTime is taken as is, a QDate becomes midnight, and anything else is parsed as text.
    if (value.typeId() == QMetaType::QDateTime)
        parsed = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        parsed = QDateTime(value.toDate(), QTime(0, 0));
    else
        parsed = parseStoredDateTime(value.toString());
    if (!parsed.isValid())
        throw sql::DatabaseError(
            QStringLiteral("%1 parametresi geçerli bir tarih değil.").arg(name));
    // Whatever the input kind, the result is the single text form the demo database stores.
    return sqlite::storedDateTimeText(parsed);
}

std::optional<double> toNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // An invalid Decimal reads as nullopt, as NULL does.
    if (value.metaType() == QMetaType::fromType<sql::Decimal>()) {
        const sql::Decimal decimal = value.value<sql::Decimal>();
        if (!decimal.isValid())
            return std::nullopt;
        return decimal.toDouble();
    }
    // A bool maps to 1.0 or 0.0, so a flag can be read through number().
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    bool ok = false;
    const double number = value.typeId() == QMetaType::QString
                              ? value.toString().trimmed().toDouble(&ok)
                              : value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void setOutput(sql::ParameterList &params, QStringView name, const QVariant &value)
{
    // A parameter the caller did not declare is skipped without an error.
    if (sql::Parameter *parameter = params.find(name))
        parameter->value = value;
}

} // namespace b2b::demo
