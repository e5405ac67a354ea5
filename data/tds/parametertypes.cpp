/*
 * Chooses the SQL Server type for each statement parameter and builds the declaration list for
 * sp_executesql. statementParameterType uses the declared type when there is one, and otherwise
 * infers it from the value's QVariant type. parameterDeclarations joins "@name type" entries, with
 * OUTPUT for non-input parameters, using ", ".
 */
#include "parametertypes.h"

#include "data/sql/decimal.h"

#include <QDateTime>
#include <algorithm>

namespace b2b::tds {

namespace {

constexpr int maxDecimalPrecision = 38;
constexpr int maxTextDeclaration = 4000;
constexpr int smallestTextDeclaration = 16;

// The scale is capped at 38, and the precision is at least the scale and within 1 to 38; precision
// 3 with scale 5 gives decimal(5, 5).
sql::TypeInfo decimalTypeOf(const sql::Decimal &value)
{
    const int scale = std::min(value.scale(), maxDecimalPrecision);
    const int precision = std::clamp(std::max(value.precision(), scale), 1, maxDecimalPrecision);
    return sql::TypeInfo::decimal(precision, scale);
}

} // namespace

// Lengths round up to powers of two from 16, so many lengths share one declaration: 0 gives 16, 17
// gives 32, 100 gives 128, and 3000 gives 4000 (4096 capped). Over 4000 gives 0.
int textDeclarationSize(qsizetype length)
{
    if (length > maxTextDeclaration)
        return 0;
    int size = smallestTextDeclaration;
    while (size < length)
        size *= 2;
    return std::min(size, maxTextDeclaration);
}

sql::TypeInfo statementParameterType(const sql::Parameter &parameter)
{
    if (parameter.declared)
        return parameter.spec.type;

    const QVariant &value = parameter.value;
    // Decimal is tested before the null check; an invalid Decimal, like a null or invalid value,
    // is declared as text(1).
    if (value.metaType() == QMetaType::fromType<sql::Decimal>()) {
        const auto decimal = value.value<sql::Decimal>();
        return decimal.isValid() ? decimalTypeOf(decimal) : sql::TypeInfo::text(1);
    }
    if (!value.isValid() || value.isNull())
        return sql::TypeInfo::text(1);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sql::TypeInfo::boolean();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sql::TypeInfo::integer();
    // Unsigned int and the 64-bit types can exceed a 32-bit int, so they are declared BigInt.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return {sql::FieldType::BigInt};
    case QMetaType::Double:
    case QMetaType::Float:
        return sql::TypeInfo::floating();
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return sql::TypeInfo::dateTime();
    case QMetaType::QByteArray:
        return sql::TypeInfo::blob();
    default:
        // Any other type is sized by the length of its string conversion.
        return sql::TypeInfo::text(textDeclarationSize(value.toString().size()));
    }
}

QString parameterDeclarations(const QList<sql::Parameter> &parameters)
{
    QStringList declarations;
    declarations.reserve(parameters.size());
    for (const sql::Parameter &parameter : parameters) {
        // Any direction other than Input is declared OUTPUT.
        const bool output = parameter.spec.direction != sql::ParamDirection::Input;
        declarations.append(u'@' + sql::ParameterList::bareName(parameter.spec.name) + u' '
                            + sql::sqlServerTypeName(statementParameterType(parameter))
                            + (output ? QStringLiteral(" OUTPUT") : QString()));
    }
    return declarations.join(u", ");
}

} // namespace b2b::tds
