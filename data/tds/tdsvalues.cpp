/*
 * Maps values and types between the sql layer and db-lib. toRpcValue turns a TypeInfo and a
 * QVariant into an RpcValue, holding the library type code, raw bytes, null state and output
 * length, for one RPC parameter. It moves to a wider library type when text or bytes pass the
 * non-(max) limits. columnTypeInfo describes a result column as a TypeInfo, and libraryValue turns
 * a column's raw bytes back into a QVariant. Decimals go through the text-based conversions of
 * tdsdecimal. Date-times count days from 1900-01-01 plus 1/300-second ticks. A value that does not
 * fit its type throws DatabaseError naming the server type.
 */
#include "tdsvalues.h"

#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "tdsdecimal.h"

#include <cstring>

namespace b2b::tds {

namespace {

// TDS type codes that sybdb.h does not name: the varchar/char types of
// TDS 7 (used for single-byte text parameters, which db-lib would otherwise
// turn into nvarchar) and the Unicode types as the server declares them.
constexpr int tdsVarChar = 167;
constexpr int tdsChar = 175;
constexpr int tdsNVarChar = 231;
constexpr int tdsNChar = 239;

// The longest values the non-(max) types carry, in bytes on the wire.
constexpr qsizetype maxUnicodeBytes = 4000; // UTF-8 bytes never outnumber UTF-16 ones by less
constexpr qsizetype maxSingleByteBytes = 8000;
// Used when a text parameter's type has no positive size.
constexpr DBINT defaultTextOutputLength = 4000;
// Blob parameters always use this length; byte text uses it only when its size is not positive.
constexpr DBINT defaultBytesOutputLength = 8000;

// DBDATETIME's time part counts three-hundredths of a second; a day is 25,920,000 ticks.
constexpr int ticksPerSecond = 300;
constexpr qint64 ticksPerDay = qint64(ticksPerSecond) * 24 * 60 * 60;

// Copies the value's bytes in host order; outputLength keeps RpcValue's default.
template <typename T> RpcValue fixed(int type, T value)
{
    RpcValue result;
    result.type = type;
    result.isNull = false;
    result.data = QByteArray(reinterpret_cast<const char *>(&value), sizeof(value));
    return result;
}

// memcpy avoids relying on the alignment of the library's column buffer.
template <typename T> T read(const BYTE *data)
{
    T value;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

[[noreturn]] void throwMismatch(const sql::TypeInfo &type, const QVariant &value)
{
    throw sql::DatabaseError(QStringLiteral("Parametre değeri %1 türüne uymuyor: %2")
                                 .arg(sql::sqlServerTypeName(type), value.toString()));
}

// Out-of-range numbers throw instead of wrapping: 40000 for a SmallInt exceeds 32767.
qint64 toInteger(const sql::TypeInfo &type, const QVariant &value, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < min || number > max)
        throwMismatch(type, value);
    return number;
}

// Double and float are rounded to the column's scale; any other variant goes through its text. An
// invalid result is rejected by the caller.
sql::Decimal toDecimal(const sql::TypeInfo &type, const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<sql::Decimal>())
        return value.value<sql::Decimal>();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return sql::Decimal::fromDouble(value.toDouble(), type.scale);
    return sql::Decimal::fromString(value.toString());
}

// Sets only the type and output length; isNull stays at RpcValue's default, which fixed and
// bytesOf override with false.
RpcValue nullOf(int type, DBINT outputLength = -1)
{
    RpcValue result;
    result.type = type;
    result.outputLength = outputLength;
    return result;
}

RpcValue bytesOf(int type, QByteArray bytes, DBINT outputLength)
{
    RpcValue result;
    result.type = type;
    result.isNull = false;
    result.data = std::move(bytes);
    result.outputLength = outputLength;
    return result;
}

bool isUnicodeServerType(int serverType)
{
    return serverType == tdsNVarChar || serverType == tdsNChar || serverType == SYBNTEXT
           || serverType == SYBNVARCHAR;
}

// db-lib reports every character column as SYBCHAR. Libraries that fill
// DBCOL2 give the server's own type and length; older ones (1.3) leave them
// zero, and then only the client buffer length is known: db-lib sizes it
// for the longest UTF-8 form, four bytes a character, whatever the server
// type, so the declared length is a quarter of it and nvarchar cannot be
// told from varchar.
sql::TypeInfo characterColumnType(DBPROCESS *connection, int column)
{
    constexpr DBINT utf8BytesPerCharacter = 4;
    constexpr DBINT maxCharacters = 4000;

    DBCOL2 info{};
    info.SizeOfStruct = sizeof(info);
    // A library that leaves ServerType zero has not filled the DBCOL2 part, so the fallback below
    // is taken.
    const bool described =
        dbcolinfo(connection, CI_REGULAR, column, 0, reinterpret_cast<DBCOL *>(&info)) == SUCCEED
        && info.ServerType != 0;
    if (described) {
        const DBINT bytes = info.ServerMaxLength;
        // A non-positive length or one beyond 8000 bytes cannot be a sized (n)varchar, so it is
        // read as long text.
        if (bytes <= 0 || bytes > maxSingleByteBytes)
            return sql::TypeInfo::longText();
        // Unicode lengths are in UTF-16 bytes: nvarchar(50) reports 100, which gives text(50).
        // Single-byte lengths are already characters.
        return isUnicodeServerType(info.ServerType) ? sql::TypeInfo::text(bytes / 2)
                                                    : sql::TypeInfo::byteText(bytes);
    }
    // An nvarchar(50) column gets a 200-byte buffer here, which gives 50 characters.
    const DBINT characters = dbcollen(connection, column) / utf8BytesPerCharacter;
    if (characters <= 0 || characters > maxCharacters)
        return sql::TypeInfo::longText();
    return sql::TypeInfo::text(characters);
}

} // namespace

// The date and time are taken in the QDateTime's own time spec, without conversion. Days before
// 1900 come out negative.
DBDATETIME toDbDateTime(const QDateTime &value)
{
    qint64 days = QDate(1900, 1, 1).daysTo(value.date());
    // Rounds to the nearest tick: 23:59:59.999 gives (86,399,999 × 300 + 500) / 1000 = 25,920,000,
    // a full day.
    qint64 ticks = (qint64(value.time().msecsSinceStartOfDay()) * ticksPerSecond + 500) / 1000;
    // That full day rolls into the next date with zero ticks, keeping ticks below ticksPerDay.
    if (ticks >= ticksPerDay) {
        ++days;
        ticks -= ticksPerDay;
    }
    return DBDATETIME{DBINT(days), DBINT(ticks)};
}

RpcValue toRpcValue(const sql::TypeInfo &type, const QVariant &value)
{
    // A Decimal that is not valid counts as NULL, the same as an empty variant.
    const bool isNull = !value.isValid() || value.isNull()
                        || (value.metaType() == QMetaType::fromType<sql::Decimal>()
                            && !value.value<sql::Decimal>().isValid());
    switch (type.type) {
    case sql::FieldType::Integer:
        if (isNull)
            return nullOf(SYBINT4);
        return fixed(SYBINT4, DBINT(toInteger(type, value, INT32_MIN, INT32_MAX)));
    case sql::FieldType::SmallInt:
        if (isNull)
            return nullOf(SYBINT2);
        return fixed(SYBINT2, DBSMALLINT(toInteger(type, value, INT16_MIN, INT16_MAX)));
    case sql::FieldType::BigInt:
        if (isNull)
            return nullOf(SYBINT8);
        return fixed(SYBINT8, DBBIGINT(toInteger(type, value, INT64_MIN, INT64_MAX)));
    case sql::FieldType::Boolean:
        if (isNull)
            return nullOf(SYBBIT);
        // Any variant converts through toBool, so booleans never raise a mismatch.
        return fixed(SYBBIT, DBBIT(value.toBool() ? 1 : 0));
    case sql::FieldType::Float: {
        if (isNull)
            return nullOf(SYBFLT8);
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            throwMismatch(type, value);
        return fixed(SYBFLT8, DBFLT8(number));
    }
    case sql::FieldType::Decimal: {
        // A NULL DBDECIMAL carries no precision for db-lib to declare, so a
        // NULL travels as float; the server converts it to the declared type.
        if (isNull)
            return nullOf(SYBFLT8);
        const sql::Decimal decimal = toDecimal(type, value);
        // Covers text that does not parse and doubles that Decimal cannot represent.
        if (!decimal.isValid())
            throwMismatch(type, value);
        RpcValue result = fixed(SYBDECIMAL, toDbDecimal(decimal, type.precision, type.scale));
        // Declares the DBDECIMAL's size as the room for an output value.
        result.outputLength = sizeof(DBDECIMAL);
        return result;
    }
    case sql::FieldType::DateTime: {
        if (isNull)
            return nullOf(SYBDATETIME);
        // An unparsable string gives an invalid QDateTime and is rejected instead of sent as a
        // default date.
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            throwMismatch(type, value);
        return fixed(SYBDATETIME, toDbDateTime(dateTime));
    }
    case sql::FieldType::Text:
    case sql::FieldType::LongText: {
        const DBINT outputLength = type.size > 0 ? type.size : defaultTextOutputLength;
        if (isNull)
            return nullOf(SYBVARCHAR, outputLength);
        // The limit counts UTF-8 bytes: 2500 letters of two UTF-8 bytes each make 5000 bytes and
        // go as SYBNTEXT.
        QByteArray utf8 = value.toString().toUtf8();
        // db-lib sends SYBVARCHAR as nvarchar on TDS 7 and SYBNTEXT as
        // nvarchar(max) on TDS 7.2 and later.
        const int libraryType = utf8.size() <= maxUnicodeBytes ? SYBVARCHAR : SYBNTEXT;
        return bytesOf(libraryType, std::move(utf8), outputLength);
    }
    case sql::FieldType::ByteText: {
        const DBINT outputLength = type.size > 0 ? type.size : defaultBytesOutputLength;
        if (isNull)
            return nullOf(tdsVarChar, outputLength);
        QByteArray utf8 = value.toString().toUtf8();
        // db-lib converts the UTF-8 text to the server's code page.
        const int libraryType = utf8.size() <= maxSingleByteBytes ? tdsVarChar : SYBTEXT;
        // Byte text over 8000 UTF-8 bytes goes as SYBTEXT instead of varchar.
        return bytesOf(libraryType, std::move(utf8), outputLength);
    }
    case sql::FieldType::Blob: {
        if (isNull)
            return nullOf(SYBVARBINARY, defaultBytesOutputLength);
        QByteArray bytes = value.toByteArray();
        // Bytes beyond 8000 go as SYBIMAGE; the output length stays 8000 whatever type.size says.
        const int libraryType = bytes.size() <= maxSingleByteBytes ? SYBVARBINARY : SYBIMAGE;
        return bytesOf(libraryType, std::move(bytes), defaultBytesOutputLength);
    }
    }
    // Reached only for a FieldType outside the cases above.
    throwMismatch(type, value);
}

sql::TypeInfo columnTypeInfo(DBPROCESS *connection, int column)
{
    const int type = dbcoltype(connection, column);
    switch (type) {
    // tinyint's range of 0 to 255 fits a smallint.
    case SYBINT1:
    case SYBINT2:
        return sql::TypeInfo::smallInt();
    case SYBINT4:
        return sql::TypeInfo::integer();
    case SYBINT8:
        return {sql::FieldType::BigInt};
    case SYBBIT:
    case SYBBITN:
        return sql::TypeInfo::boolean();
    case SYBFLT8:
    case SYBREAL:
        return sql::TypeInfo::floating();
    case SYBDECIMAL:
    case SYBNUMERIC: {
        // Without type info the column is described as decimal(38,0).
        const DBTYPEINFO *info = dbcoltypeinfo(connection, column);
        return sql::TypeInfo::decimal(info ? info->precision : 38, info ? info->scale : 0);
    }
    // money and smallmoney have a fixed scale of 4.
    case SYBMONEY:
        return sql::TypeInfo::decimal(19, 4);
    case SYBMONEY4:
        return sql::TypeInfo::decimal(10, 4);
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBMSDATETIME2:
    case SYBMSDATE:
    case SYBMSTIME:
    case SYBMSDATETIMEOFFSET:
        return sql::TypeInfo::dateTime();
    case SYBBINARY:
    case SYBVARBINARY:
    case SYBIMAGE:
        return sql::TypeInfo::blob();
    case SYBTEXT:
    case SYBNTEXT:
        return sql::TypeInfo::longText();
    case SYBCHAR:
    case SYBVARCHAR:
    case SYBNVARCHAR:
        return characterColumnType(connection, column);
    // Other types are described as text because libraryValue reads them through their text form.
    default:
        return sql::TypeInfo::text(0);
    }
}

QVariant libraryValue(DBPROCESS *connection, int type, const BYTE *data, DBINT length)
{
    // A null pointer or negative length is SQL NULL and gives an invalid QVariant.
    if (!data || length < 0)
        return QVariant();
    switch (type) {
    case SYBINT1:
        // DBTINYINT is unsigned, so 255 stays 255 rather than becoming -1.
        return int(read<DBTINYINT>(data));
    case SYBINT2:
        return int(read<DBSMALLINT>(data));
    case SYBINT4:
        return int(read<DBINT>(data));
    case SYBINT8:
        return qlonglong(read<DBBIGINT>(data));
    case SYBBIT:
    case SYBBITN:
        return read<DBBIT>(data) != 0;
    case SYBFLT8:
        return double(read<DBFLT8>(data));
    case SYBREAL:
        return double(read<DBREAL>(data));
    case SYBDECIMAL:
    case SYBNUMERIC:
    case SYBMONEY:
    case SYBMONEY4:
        return QVariant::fromValue(decimalFromLibrary(type, data, length));
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBMSDATETIME2:
    case SYBMSDATE:
    case SYBMSTIME:
    case SYBMSDATETIMEOFFSET: {
        DBDATEREC2 parts{};
        // A value the library cannot split into parts reads as NULL instead of throwing.
        if (dbanydatecrack(connection, &parts, type, data) != SUCCEED)
            return QVariant();
        // Sybase layout of the record: months count from 0.
        const QDate date(parts.dateyear, parts.datemonth + 1, parts.datedmonth);
        // Nanoseconds are cut to milliseconds, dropping the rest: 123,456,789 ns gives 123 ms.
        const QTime time(parts.datehour, parts.dateminute, parts.datesecond,
                         parts.datensecond / 1000000);
        return QDateTime(date, time);
    }
    case SYBCHAR:
    case SYBVARCHAR:
    case SYBTEXT:
    case SYBNTEXT:
    case SYBNVARCHAR:
    case tdsVarChar:
    case tdsChar:
    case tdsNVarChar:
    case tdsNChar:
        // The library has already converted the text to the client charset, UTF-8.
        return QString::fromUtf8(reinterpret_cast<const char *>(data), length);
    case SYBBINARY:
    case SYBVARBINARY:
    case SYBIMAGE:
        return QByteArray(reinterpret_cast<const char *>(data), length);
    default: {
        // Rare types (uniqueidentifier, sql_variant...) are read as their text.
        QByteArray text(qsizetype(length) * 2 + 64, '\0');
        const DBINT written = dbconvert(connection, type, data, length, SYBCHAR,
                                        reinterpret_cast<BYTE *>(text.data()), DBINT(text.size()));
        if (written < 0)
            return QVariant();
        // Trimming drops the blank padding of the converted text; a failed conversion reads as
        // NULL.
        return QString::fromUtf8(text.constData(), written).trimmed();
    }
    }
}

} // namespace b2b::tds
