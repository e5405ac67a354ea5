/*
 * Maps a TypeInfo to SQL Server's declared type name: a fixed name for most field types, a sized
 * one for the two text types.
 */
#include "fieldtype.h"

namespace b2b::sql {

QString sqlServerTypeName(const TypeInfo &type)
{
    auto sized = [](const char *name, int size, int maxSize) {
        // A size of 0 or less, or past the type's limit, gives max: text(5000) is nvarchar(max),
        // byteText(100) is varchar(100).
        const bool max = size <= 0 || size > maxSize;
        return QStringLiteral("%1(%2)").arg(QLatin1StringView(name),
                                            max ? QStringLiteral("max") : QString::number(size));
    };
    switch (type.type) {
    case FieldType::Integer:
        return QStringLiteral("int");
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::BigInt:
        return QStringLiteral("bigint");
    case FieldType::Boolean:
        return QStringLiteral("bit");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::Decimal:
        return QStringLiteral("decimal(%1,%2)").arg(type.precision).arg(type.scale);
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Text:
        return sized("nvarchar", type.size, 4000);
    case FieldType::ByteText:
        return sized("varchar", type.size, 8000);
    case FieldType::LongText:
        return QStringLiteral("nvarchar(max)");
    case FieldType::Blob:
        return QStringLiteral("varbinary(max)");
    }
    // Reached only for a value outside the enumerators, giving an empty name.
    return QString();
}

} // namespace b2b::sql
