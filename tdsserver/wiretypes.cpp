/*
 * Converts between the data layer's values and TDS wire encodings. readTypeInfo and readValue
 * decode a type description and then a value of that type from a ByteReader. writeTypeInfo and
 * writeValue encode them. forColumn, fittedType and typeInfo map between sql::TypeInfo and
 * WireType. The value layout follows the WireType, in the order PLP for the (max) form, then
 * USHORT-length variable types, then long-length text and image with a text pointer, then nullable
 * fixed-size types led by a length byte. Malformed input raises ProtocolError, and values that
 * cannot be sent raise sql::DatabaseError. Single-byte text uses code page 1254 and Unicode text
 * uses UTF-16.
 */
#include "wiretypes.h"

#include "core/codec/cp1254.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace b2b::tdsserver {

namespace {

using UInt128 = unsigned __int128;

// The largest decimal precision accepted on reading and produced on writing; forColumn and
// fittedType cap precisions at it.
constexpr int maxPrecision = 38;
// The largest byte length a USHORT-length column keeps before forColumn and fittedType switch it
// to maxTypeLength, which is the PLP form.
constexpr quint32 maxShortLengthBytes = 8000;
// An all-ones PLP total length marks NULL, both in readPlp and in writeValue.
constexpr quint64 plpNull = ~quint64(0);
constexpr quint32 longLengthNull = 0xFFFFFFFF;
// datetime keeps the time of day in ticks of 1/300 second, so a day holds 300 × 86400 = 25,920,000
// ticks.
constexpr int datetimeTicksPerSecond = 300;
constexpr qint64 datetimeTicksPerDay = qint64(datetimeTicksPerSecond) * 86400;
// datetime and smalldatetime count days from 1900-01-01, while datetime2 and date count days from
// 0001-01-01.
const QDate datetimeEpoch(1900, 1, 1);
const QDate datetime2Epoch(1, 1, 1);

// Throws with number 245 for a value that cannot become `type`. The function never returns, so its
// callers need no value after it.
[[noreturn]] void conversionFailed(const QVariant &value, const WireType &type)
{
    throw sql::DatabaseError(QStringLiteral("Conversion failed when converting the value '%1' to "
                                            "data type %2.")
                                 .arg(value.toString(), type.sqlName()),
                             245);
}

bool isText(quint8 code)
{
    return code == typecode::bigVarChar || code == typecode::bigChar || code == typecode::nVarChar
           || code == typecode::nChar || code == typecode::text || code == typecode::nText;
}

bool isUnicode(quint8 code)
{
    return code == typecode::nVarChar || code == typecode::nChar || code == typecode::nText;
}

// These types carry their length as a USHORT; when maxLength equals maxTypeLength they go as PLP
// instead (see isPlp).
bool isShortLengthVariable(quint8 code)
{
    return code == typecode::bigVarBinary || code == typecode::bigBinary
           || code == typecode::bigVarChar || code == typecode::bigChar
           || code == typecode::nVarChar || code == typecode::nChar;
}

bool isDecimal(quint8 code)
{
    return code == typecode::decimalN || code == typecode::numericN
           || code == typecode::legacyDecimal || code == typecode::legacyNumeric;
}

// Bytes of a decimal value with its sign byte, by precision.
quint8 decimalLength(int precision)
{
    // Byte counts by precision: 5 for 1–9, 9 for 10–19, 13 for 20–28, and 17 above that. Precision
    // 12 gives 9 bytes, which are one sign byte and eight bytes of magnitude.
    if (precision <= 9)
        return 5;
    if (precision <= 19)
        return 9;
    if (precision <= 28)
        return 13;
    return 17;
}

QString digitsOf(UInt128 value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Repeated division yields the digits least significant first, so each digit is prepended. For
    // 1205, the digits 5, 0, 2 and 1 are prepended in that order.
    QString digits;
    while (value > 0) {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    }
    return digits;
}

sql::Decimal decimalOf(bool negative, UInt128 magnitude, int scale)
{
    QString digits = digitsOf(magnitude);
    // Pads with zeros so that at least one digit stays before the point. Magnitude 5 with scale 3
    // becomes 0005 and then 0.005.
    if (digits.size() <= scale)
        digits = QString(scale + 1 - digits.size(), u'0') + digits;
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    // Zero never gets a minus sign, whatever the sign byte said.
    if (negative && magnitude != 0)
        digits.prepend(u'-');
    return sql::Decimal::fromString(digits);
}

UInt128 readMagnitude(ByteReader &reader, qsizetype bytes)
{
    // A magnitude of more than 16 bytes would not fit in UInt128, so such a length is refused.
    if (bytes > 16)
        throw ProtocolError(QStringLiteral("decimal value of %1 bytes").arg(bytes));
    const QByteArrayView raw = reader.bytes(bytes);
    UInt128 value = 0;
    // The magnitude is little-endian, so the loop starts at the last byte, which is the most
    // significant.
    for (qsizetype i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(raw[i]);
    return value;
}

sql::Decimal moneyOf(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // Negating through +1 keeps the lowest qint64 from overflowing. -12345 gives magnitude 12345,
    // which becomes -1.2345 at scale 4.
    const UInt128 magnitude =
        negative ? UInt128(-(tenThousandths + 1)) + 1 : UInt128(tenThousandths);
    return decimalOf(negative, magnitude, 4);
}

QDateTime dateTimeOf(qint32 days, quint32 ticks)
{
    // Converts ticks to milliseconds, rounding to the nearest. One tick gives (1000 + 150) / 300 =
    // 3 ms, and two ticks give 7 ms.
    const qint64 msecs =
        (qint64(ticks) * 1000 + datetimeTicksPerSecond / 2) / datetimeTicksPerSecond;
    return QDateTime(datetimeEpoch.addDays(days), QTime(0, 0)).addMSecs(msecs);
}

QByteArray readPlp(ByteReader &reader, bool &isNull)
{
    // The total length is read only to tell NULL apart. The data is the chunks concatenated up to
    // a zero-length chunk, and the total is not compared with them.
    const quint64 total = reader.u64();
    isNull = total == plpNull;
    QByteArray data;
    if (isNull)
        return data;
    for (;;) {
        const quint32 chunk = reader.u32();
        if (chunk == 0)
            break;
        data.append(reader.bytes(chunk));
    }
    return data;
}

QVariant textOrBytes(quint8 code, const QByteArray &data)
{
    // UTF-16 needs an even byte count; reading half as many code units covers every byte.
    if (isUnicode(code)) {
        if (data.size() % 2 != 0)
            throw ProtocolError(QStringLiteral("Unicode text of an odd number of bytes"));
        ByteReader text(data);
        return text.utf16(data.size() / 2);
    }
    // Non-Unicode text is decoded as code page 1254, and binary types come back as their raw
    // bytes.
    if (isText(code))
        return codec::decodeCp1254(data);
    return data;
}

QVariant readDateTime2(ByteReader &reader, quint8 scale)
{
    // A length byte of 0 means NULL. Otherwise 3 to 5 bytes of time units come first, then 3 bytes
    // of days, both little-endian.
    const quint8 length = reader.u8();
    if (length == 0)
        return QVariant();
    if (length < 6 || length > 8)
        throw ProtocolError(QStringLiteral("datetime2 value of %1 bytes").arg(length));
    const QByteArrayView timeBytes = reader.bytes(length - 3);
    quint64 units = 0;
    for (qsizetype i = timeBytes.size() - 1; i >= 0; --i)
        units = (units << 8) | quint8(timeBytes[i]);
    const QByteArrayView dateBytes = reader.bytes(3);
    const qint64 days =
        quint8(dateBytes[0]) | (quint8(dateBytes[1]) << 8) | (quint8(dateBytes[2]) << 16);
    // Time units are 10^-scale seconds, so milliseconds are units × 1000 / 10^scale. At scale 7,
    // 10,000,000 units give 1000 ms. Anything finer than a millisecond is dropped.
    quint64 divisor = 1;
    for (int i = 0; i < scale; ++i)
        divisor *= 10;
    const qint64 msecs = qint64(units * 1000 / divisor);
    return QDateTime(datetime2Epoch.addDays(days), QTime(0, 0)).addMSecs(msecs);
}

QByteArray singleByteText(const QString &text)
{
    // Characters the code page lacks become '?', as the server stores them.
    QString rest = text;
    // Each failed pass puts '?' in place of the character at the reported position and encodes
    // again. A text with three unmappable characters therefore takes four passes.
    for (;;) {
        const codec::Cp1254Encoding encoded = codec::encodeCp1254(rest);
        if (encoded.ok())
            return encoded.bytes;
        rest[encoded.unmappedAt] = u'?';
    }
}

QByteArray wireBytes(const WireType &type, const QVariant &value)
{
    // Unicode types send the value's string form as UTF-16, and other text types send it in code
    // page 1254. Binary types accept only a QByteArray; anything else fails as a conversion.
    if (isUnicode(type.code))
        return toUtf16Bytes(value.toString());
    if (isText(type.code))
        return singleByteText(value.toString());
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    conversionFailed(value, type);
}

sql::Decimal toDecimal(const QVariant &value, int scale)
{
    // Brings any value to the target scale. A failed parse comes back as the invalid Decimal, so
    // the caller can raise its own error naming the original value.
    if (value.metaType() == QMetaType::fromType<sql::Decimal>())
        return value.value<sql::Decimal>().rescaled(scale);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sql::Decimal::fromDouble(value.toDouble(), scale);
    case QMetaType::Bool:
        // A bool becomes the decimal 1 or 0.
        return sql::Decimal::fromString(value.toBool() ? u"1" : u"0").rescaled(scale);
    default: {
        const sql::Decimal parsed = sql::Decimal::fromString(value.toString().trimmed());
        return parsed.isValid() ? parsed.rescaled(scale) : parsed;
    }
    }
}

void writeDecimal(ByteWriter &writer, const WireType &type, const QVariant &value)
{
    // The digits are counted after the sign, the point and leading zeros are removed. If the
    // rescaled text of a decimal(5,2) value is 1234.50, its digits 123450 number six, which is
    // more than 5, so the overflow error is thrown before anything is written.
    const sql::Decimal decimal = toDecimal(value, type.scale);
    if (!decimal.isValid())
        conversionFailed(value, type);
    QString digits = decimal.toString();
    digits.remove(u'-').remove(u'.');
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > type.precision || digits.size() > maxPrecision) {
        throw sql::DatabaseError(QStringLiteral("Arithmetic overflow error converting %1 to data "
                                                "type %2.")
                                     .arg(decimal.toString(), type.sqlName()),
                                 8115);
    }
    UInt128 magnitude = 0;
    for (const QChar digit : digits)
        magnitude = magnitude * 10 + UInt128(digit.unicode() - u'0');
    // The byte count follows the declared precision, not the value, so every value of a column has
    // the same length. The sign byte is 1 for positive and 0 for negative, and zero is always sent
    // as positive.
    const quint8 length = decimalLength(type.precision);
    writer.u8(length);
    writer.u8(decimal.isNegative() && magnitude != 0 ? 0 : 1);
    // The magnitude follows little-endian in length − 1 bytes. A decimal(12,2) value of 1.00
    // (magnitude 100) writes 9, 1, 100 and then seven zero bytes.
    for (int i = 0; i < length - 1; ++i) {
        writer.u8(quint8(magnitude & 0xFF));
        magnitude >>= 8;
    }
}

void writeInteger(ByteWriter &writer, const WireType &type, const QVariant &value)
{
    bool ok = false;
    // A bool counts as 0 or 1; any other value must convert to a 64-bit integer.
    const qint64 number =
        value.typeId() == QMetaType::Bool ? qint64(value.toBool()) : value.toLongLong(&ok);
    if (value.typeId() != QMetaType::Bool && !ok)
        conversionFailed(value, type);
    const int bytes = int(type.maxLength);
    // For 2 and 4 bytes the allowed range is −limit to limit − 1, for example −32768 to 32767 for
    // smallint. tinyint is unsigned, 0 to 255. Eight bytes need no check, because the number is
    // already a qint64.
    const qint64 limit = bytes == 8 ? 0 : (qint64(1) << (bytes * 8 - 1));
    if (bytes == 1 ? (number < 0 || number > 255)
                   : (bytes < 8 && (number < -limit || number >= limit)))
        throw sql::DatabaseError(
            QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                .arg(type.sqlName()),
            8115);
    // Writes the length byte, then the number in that many little-endian bytes of its two's
    // complement.
    writer.u8(quint8(bytes));
    for (int i = 0; i < bytes; ++i)
        writer.u8(quint8(quint64(number) >> (8 * i)));
}

void writeDateTime(ByteWriter &writer, const WireType &type, const QVariant &value)
{
    // A QDate is sent as midnight at the start of that day.
    QDateTime dateTime =
        value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
    if (!dateTime.isValid())
        conversionFailed(value, type);
    qint64 days = datetimeEpoch.daysTo(dateTime.date());
    // Rounds milliseconds to the nearest tick. 23:59:59.999 gives (86,399,999 × 300 + 500) / 1000
    // = 25,920,000, a full day, so the value rolls over to the next day at tick 0.
    qint64 ticks =
        (qint64(dateTime.time().msecsSinceStartOfDay()) * datetimeTicksPerSecond + 500) / 1000;
    if (ticks >= datetimeTicksPerDay) {
        ++days;
        ticks -= datetimeTicksPerDay;
    }
    // Writes eight bytes: the signed day count, then the ticks.
    writer.u8(8);
    writer.i32(qint32(days));
    writer.u32(quint32(ticks));
}

} // namespace

QByteArray serverCollation()
{
    // LCID 0x041F (Turkish) with the case-, kana- and width-insensitive flags; sort id 0.
    return QByteArray("\x1F\x04\xD0\x00\x00", 5);
}

// The PLP form of a USHORT-length type, marked by maxLength equal to maxTypeLength.
bool WireType::isPlp() const
{
    return isShortLengthVariable(code) && maxLength == maxTypeLength;
}

bool WireType::isLongLength() const
{
    return code == typecode::text || code == typecode::nText || code == typecode::image;
}

QString WireType::sqlName() const
{
    // maxLength is a byte count, so Unicode types divide it by 2. An nvarchar with maxLength 100
    // is named nvarchar(50).
    auto sized = [this](const char *name, quint32 divisor) {
        return isPlp()
                   ? QStringLiteral("%1(max)").arg(QLatin1StringView(name))
                   : QStringLiteral("%1(%2)").arg(QLatin1StringView(name)).arg(maxLength / divisor);
    };
    switch (code) {
    case typecode::null:
        return QStringLiteral("null");
    case typecode::int1:
        return QStringLiteral("tinyint");
    case typecode::int2:
        return QStringLiteral("smallint");
    case typecode::int4:
        return QStringLiteral("int");
    case typecode::int8:
        return QStringLiteral("bigint");
    case typecode::intN:
        return maxLength == 1   ? QStringLiteral("tinyint")
               : maxLength == 2 ? QStringLiteral("smallint")
               : maxLength == 8 ? QStringLiteral("bigint")
                                : QStringLiteral("int");
    case typecode::bit:
    case typecode::bitN:
        return QStringLiteral("bit");
    case typecode::real:
        return QStringLiteral("real");
    case typecode::float8:
        return QStringLiteral("float");
    case typecode::floatN:
        return maxLength == 4 ? QStringLiteral("real") : QStringLiteral("float");
    case typecode::money:
        return QStringLiteral("money");
    case typecode::smallMoney:
        return QStringLiteral("smallmoney");
    case typecode::moneyN:
        return maxLength == 4 ? QStringLiteral("smallmoney") : QStringLiteral("money");
    case typecode::decimalN:
    case typecode::legacyDecimal:
        return QStringLiteral("decimal(%1,%2)").arg(precision).arg(scale);
    case typecode::numericN:
    case typecode::legacyNumeric:
        return QStringLiteral("numeric(%1,%2)").arg(precision).arg(scale);
    case typecode::dateTime:
        return QStringLiteral("datetime");
    case typecode::smallDateTime:
        return QStringLiteral("smalldatetime");
    case typecode::dateTimeN:
        return maxLength == 4 ? QStringLiteral("smalldatetime") : QStringLiteral("datetime");
    case typecode::dateN:
        return QStringLiteral("date");
    case typecode::dateTime2N:
        return QStringLiteral("datetime2(%1)").arg(scale);
    case typecode::nVarChar:
        return sized("nvarchar", 2);
    case typecode::nChar:
        return sized("nchar", 2);
    case typecode::bigVarChar:
        return sized("varchar", 1);
    case typecode::bigChar:
        return sized("char", 1);
    case typecode::bigVarBinary:
        return sized("varbinary", 1);
    case typecode::bigBinary:
        return sized("binary", 1);
    case typecode::text:
        return QStringLiteral("text");
    case typecode::nText:
        return QStringLiteral("ntext");
    case typecode::image:
        return QStringLiteral("image");
    default:
        // Any other code is named by its value as two hex digits.
        return QStringLiteral("type 0x%1").arg(uint(code), 2, 16, QChar(u'0'));
    }
}

sql::TypeInfo WireType::typeInfo() const
{
    switch (code) {
    case typecode::int1:
    case typecode::int2:
        return sql::TypeInfo::smallInt();
    case typecode::int8:
        return {sql::FieldType::BigInt};
    case typecode::intN:
        // An intN of 1 or 2 bytes maps to smallint, 8 bytes to BigInt, and any other length to
        // integer.
        return maxLength <= 2   ? sql::TypeInfo::smallInt()
               : maxLength == 8 ? sql::TypeInfo{sql::FieldType::BigInt}
                                : sql::TypeInfo::integer();
    case typecode::bit:
    case typecode::bitN:
        return sql::TypeInfo::boolean();
    case typecode::real:
    case typecode::float8:
    case typecode::floatN:
        return sql::TypeInfo::floating();
    case typecode::money:
    case typecode::moneyN:
        return sql::TypeInfo::decimal(19, 4);
    case typecode::smallMoney:
        return sql::TypeInfo::decimal(10, 4);
    case typecode::decimalN:
    case typecode::numericN:
    case typecode::legacyDecimal:
    case typecode::legacyNumeric:
        return sql::TypeInfo::decimal(precision, scale);
    case typecode::dateTime:
    case typecode::smallDateTime:
    case typecode::dateTimeN:
    case typecode::dateN:
    case typecode::dateTime2N:
        return sql::TypeInfo::dateTime();
    case typecode::nVarChar:
    case typecode::nChar:
        // Unicode lengths are bytes and are halved into characters. Single-byte text in the PLP
        // form gets size 0.
        return isPlp() ? sql::TypeInfo::longText() : sql::TypeInfo::text(int(maxLength / 2));
    case typecode::bigVarChar:
    case typecode::bigChar:
        return sql::TypeInfo::byteText(isPlp() ? 0 : int(maxLength));
    case typecode::text:
    case typecode::nText:
        return sql::TypeInfo::longText();
    case typecode::bigVarBinary:
    case typecode::bigBinary:
    case typecode::image:
        return sql::TypeInfo::blob();
    default:
        return sql::TypeInfo::integer(); // NULL type: the value is NULL whatever it is called
    }
}

WireType WireType::forColumn(const sql::TypeInfo &type)
{
    switch (type.type) {
    case sql::FieldType::Integer:
        return {typecode::intN, 4};
    case sql::FieldType::SmallInt:
        return {typecode::intN, 2};
    case sql::FieldType::BigInt:
        return {typecode::intN, 8};
    case sql::FieldType::Boolean:
        return {typecode::bitN, 1};
    case sql::FieldType::Float:
        return {typecode::floatN, 8};
    case sql::FieldType::Decimal: {
        // A precision of 0 or less counts as unspecified and becomes 38; larger precisions are
        // capped at 38. The scale is clamped into 0..precision.
        const int precision =
            type.precision > 0 ? std::min(type.precision, maxPrecision) : maxPrecision;
        const int scale = std::clamp(type.scale, 0, precision);
        return {typecode::decimalN, decimalLength(precision), quint8(precision), quint8(scale)};
    }
    case sql::FieldType::DateTime:
        return {typecode::dateTimeN, 8};
    case sql::FieldType::Text:
        // Text is sized in characters and sent at two bytes each. Size 4000 gives nvarchar of 8000
        // bytes. Size 4001 (8002 bytes), or a column with no size, goes as maxTypeLength, the PLP
        // form.
        if (type.size <= 0 || type.size * 2 > int(maxShortLengthBytes))
            return {typecode::nVarChar, maxTypeLength};
        return {typecode::nVarChar, quint32(type.size * 2)};
    case sql::FieldType::ByteText:
        if (type.size <= 0 || type.size > int(maxShortLengthBytes))
            return {typecode::bigVarChar, maxTypeLength};
        return {typecode::bigVarChar, quint32(type.size)};
    case sql::FieldType::LongText:
        return {typecode::nText, 0x7FFFFFFF};
    case sql::FieldType::Blob:
        return {typecode::image, 0x7FFFFFFF};
    }
    // Reached only for a FieldType value that the switch has no case for.
    return {typecode::nVarChar, maxTypeLength};
}

WireType readTypeInfo(ByteReader &reader)
{
    WireType type;
    type.code = reader.u8();
    // Fixed-size codes take their size from the code alone, and nullable ones read a length byte.
    // The other types read the lengths, precision, scale or collation that each one carries. An
    // unknown code throws, because the bytes after it cannot be delimited.
    switch (type.code) {
    case typecode::null:
        break;
    case typecode::int1:
    case typecode::bit:
        type.maxLength = 1;
        break;
    case typecode::int2:
        type.maxLength = 2;
        break;
    case typecode::int4:
    case typecode::real:
    case typecode::smallMoney:
    case typecode::smallDateTime:
        type.maxLength = 4;
        break;
    case typecode::int8:
    case typecode::float8:
    case typecode::money:
    case typecode::dateTime:
        type.maxLength = 8;
        break;
    case typecode::intN:
    case typecode::bitN:
    case typecode::floatN:
    case typecode::moneyN:
    case typecode::dateTimeN:
        type.maxLength = reader.u8();
        break;
    case typecode::decimalN:
    case typecode::numericN:
    case typecode::legacyDecimal:
    case typecode::legacyNumeric:
        type.maxLength = reader.u8();
        type.precision = reader.u8();
        type.scale = reader.u8();
        // Precision must be 1 to 38, and scale must not exceed precision. decimalOf and
        // writeDecimal rely on these limits.
        if (type.precision < 1 || type.precision > maxPrecision || type.scale > type.precision)
            throw ProtocolError(QStringLiteral("decimal precision %1 and scale %2 are not valid")
                                    .arg(type.precision)
                                    .arg(type.scale));
        break;
    case typecode::dateN:
        type.maxLength = 3;
        break;
    case typecode::dateTime2N:
        // datetime2 carries only its scale; maxLength keeps its default.
        type.scale = reader.u8();
        if (type.scale > 7)
            throw ProtocolError(QStringLiteral("datetime2 scale %1").arg(type.scale));
        break;
    case typecode::bigVarBinary:
    case typecode::bigBinary:
        type.maxLength = reader.u16();
        break;
    case typecode::bigVarChar:
    case typecode::bigChar:
    case typecode::nVarChar:
    case typecode::nChar:
        type.maxLength = reader.u16();
        reader.skip(5); // collation: the text arrives in the server's code page
        break;
    case typecode::text:
    case typecode::nText:
        type.maxLength = reader.u32();
        // text and ntext carry the same five collation bytes, which are skipped in the same way.
        reader.skip(5);
        break;
    case typecode::image:
        type.maxLength = reader.u32();
        break;
    default:
        throw ProtocolError(
            QStringLiteral("data type 0x%1 is unknown").arg(uint(type.code), 2, 16, QChar(u'0')));
    }
    return type;
}

QVariant readValue(ByteReader &reader, const WireType &type)
{
    // The fixed-size types carry no length prefix and are read straight away. Every other type
    // falls through to the length forms below, in the order PLP, USHORT, long length, then a
    // length byte.
    switch (type.code) {
    case typecode::null:
        return QVariant();
    case typecode::int1:
        return int(reader.u8());
    case typecode::bit:
        return reader.u8() != 0;
    case typecode::int2:
        return int(qint16(reader.u16()));
    case typecode::int4:
        return int(reader.i32());
    case typecode::int8:
        return qlonglong(reader.u64());
    case typecode::real: {
        const quint32 raw = reader.u32();
        float value;
        std::memcpy(&value, &raw, sizeof(value));
        return double(value);
    }
    case typecode::float8: {
        const quint64 raw = reader.u64();
        double value;
        std::memcpy(&value, &raw, sizeof(value));
        return value;
    }
    case typecode::smallMoney:
        return QVariant::fromValue(moneyOf(reader.i32()));
    case typecode::money: {
        // money sends its high 32 bits first, then the low 32 bits; together they form one signed
        // count of ten-thousandths.
        const qint64 high = reader.i32();
        const quint32 low = reader.u32();
        return QVariant::fromValue(moneyOf(qint64(quint64(high) << 32 | low)));
    }
    case typecode::dateTime: {
        const qint32 days = reader.i32();
        return dateTimeOf(days, reader.u32());
    }
    case typecode::smallDateTime: {
        // smalldatetime is an unsigned day count since 1900-01-01, followed by the minutes since
        // midnight.
        const quint16 days = reader.u16();
        return QDateTime(datetimeEpoch.addDays(days), QTime(0, 0))
            .addSecs(qint64(reader.u16()) * 60);
    }
    case typecode::dateTime2N:
        return readDateTime2(reader, type.scale);
    default:
        break;
    }

    if (type.isPlp()) {
        bool isNull = false;
        const QByteArray data = readPlp(reader, isNull);
        return isNull ? QVariant() : textOrBytes(type.code, data);
    }
    if (isShortLengthVariable(type.code)) {
        const quint16 length = reader.u16();
        // A USHORT length of 0xFFFF marks NULL.
        if (length == 0xFFFF)
            return QVariant();
        return textOrBytes(type.code, reader.bytes(length).toByteArray());
    }
    if (type.isLongLength()) {
        const quint32 length = reader.u32();
        if (length == longLengthNull)
            return QVariant();
        return textOrBytes(type.code, reader.bytes(length).toByteArray());
    }

    // The nullable fixed-size types: a byte of length, 0 for NULL.
    const quint8 length = reader.u8();
    if (length == 0)
        return QVariant();
    // The length byte must be one the type allows; otherwise a ProtocolError names the type and
    // the length.
    auto requireLength = [&](std::initializer_list<int> allowed) {
        if (std::find(allowed.begin(), allowed.end(), length) == allowed.end())
            throw ProtocolError(
                QStringLiteral("%1 value of %2 bytes").arg(type.sqlName()).arg(length));
    };
    switch (type.code) {
    case typecode::intN:
        requireLength({1, 2, 4, 8});
        if (length == 1)
            return int(reader.u8());
        if (length == 2)
            return int(qint16(reader.u16()));
        if (length == 4)
            return int(reader.i32());
        return qlonglong(reader.u64());
    case typecode::bitN:
        requireLength({1});
        return reader.u8() != 0;
    case typecode::floatN:
        requireLength({4, 8});
        // After the length check, the value is read again as the matching fixed type, which the
        // first switch reads without a prefix.
        return readValue(reader, WireType{length == 4 ? typecode::real : typecode::float8});
    case typecode::moneyN:
        requireLength({4, 8});
        return readValue(reader, WireType{length == 4 ? typecode::smallMoney : typecode::money});
    case typecode::dateTimeN:
        requireLength({4, 8});
        return readValue(reader,
                         WireType{length == 4 ? typecode::smallDateTime : typecode::dateTime});
    case typecode::dateN: {
        requireLength({3});
        const QByteArrayView raw = reader.bytes(3);
        const qint64 days = quint8(raw[0]) | (quint8(raw[1]) << 8) | (quint8(raw[2]) << 16);
        return QDateTime(datetime2Epoch.addDays(days), QTime(0, 0));
    }
    default: { // the decimals
        // Decimals come as a sign byte (0 for negative), then length − 1 bytes of magnitude,
        // interpreted at the type's scale.
        const bool positive = reader.u8() != 0;
        return QVariant::fromValue(
            decimalOf(!positive, readMagnitude(reader, length - 1), type.scale));
    }
    }
}

void writeTypeInfo(ByteWriter &writer, const WireType &type, bool inColumnMetadata)
{
    // Writes the code, then each type's extra info in the layout that readTypeInfo reads, except
    // for the table-name byte below. Decimals take their length from precision, not from
    // maxLength.
    writer.u8(type.code);
    switch (type.code) {
    case typecode::intN:
    case typecode::bitN:
    case typecode::floatN:
    case typecode::moneyN:
    case typecode::dateTimeN:
        writer.u8(quint8(type.maxLength));
        return;
    case typecode::decimalN:
    case typecode::numericN:
        writer.u8(decimalLength(type.precision));
        writer.u8(type.precision);
        writer.u8(type.scale);
        return;
    case typecode::bigVarBinary:
    case typecode::bigBinary:
        writer.u16(quint16(type.maxLength));
        return;
    case typecode::bigVarChar:
    case typecode::bigChar:
    case typecode::nVarChar:
    case typecode::nChar:
        writer.u16(quint16(type.maxLength));
        writer.bytes(serverCollation());
        return;
    case typecode::text:
    case typecode::nText:
    case typecode::image:
        writer.u32(type.maxLength);
        if (type.code != typecode::image)
            writer.bytes(serverCollation());
        // Only COLMETADATA carries the byte that counts table-name parts; returnValue passes false
        // here.
        if (inColumnMetadata)
            writer.u8(
                0); // no table name parts: the results are not updatable through text pointers
        return;
    default:
        // Every other code, including the fixed-size types, date and datetime2, cannot be sent and
        // raises a DatabaseError.
        throw sql::DatabaseError(
            QStringLiteral("The simulator cannot send values of type %1.").arg(type.sqlName()));
    }
}

void writeValue(ByteWriter &writer, const WireType &type, const QVariant &value)
{
    // An invalid Decimal counts as NULL, just like an invalid or null QVariant.
    const bool isNull = !value.isValid() || value.isNull()
                        || (value.metaType() == QMetaType::fromType<sql::Decimal>()
                            && !value.value<sql::Decimal>().isValid());
    if (type.isPlp()) {
        if (isNull) {
            writer.u64(plpNull);
            return;
        }
        const QByteArray data = wireBytes(type, value);
        // A PLP value is the total length, then the whole value as one chunk, then a zero chunk
        // that ends it. An empty value writes no data chunk, because a zero-length chunk would
        // already be the terminator.
        writer.u64(quint64(data.size()));
        if (!data.isEmpty()) {
            writer.u32(quint32(data.size()));
            writer.bytes(data);
        }
        writer.u32(0);
        return;
    }
    if (isShortLengthVariable(type.code)) {
        if (isNull) {
            writer.u16(0xFFFF);
            return;
        }
        const QByteArray data = wireBytes(type, value);
        // maxLength is in bytes, so the check applies to the encoded size. 51 characters in an
        // nvarchar with maxLength 100 encode to 102 bytes and throw.
        if (quint32(data.size()) > type.maxLength)
            throw sql::DatabaseError(QStringLiteral("String or binary data would be truncated."),
                                     8152);
        writer.u16(quint16(data.size()));
        writer.bytes(data);
        return;
    }
    if (type.isLongLength()) {
        if (isNull) {
            writer.u8(0); // no text pointer: NULL
            return;
        }
        const QByteArray data = wireBytes(type, value);
        // A 16-byte text pointer marks a value that is present; a pointer length of 0 marks NULL.
        writer.u8(16);
        writer.bytes(QByteArray(16, '\x01')); // text pointer; the client only checks its presence
        writer.bytes(QByteArray(8, '\0'));    // timestamp
        writer.u32(quint32(data.size()));
        writer.bytes(data);
        return;
    }
    if (isNull) {
        writer.u8(0);
        return;
    }
    switch (type.code) {
    case typecode::intN:
        writeInteger(writer, type, value);
        return;
    case typecode::bitN: {
        bool ok = true;
        // A non-bool value must convert to an integer, and any nonzero integer gives bit 1.
        const bool bit =
            value.typeId() == QMetaType::Bool ? value.toBool() : value.toLongLong(&ok) != 0;
        if (!ok)
            conversionFailed(value, type);
        writer.u8(1);
        writer.u8(bit ? 1 : 0);
        return;
    }
    case typecode::floatN: {
        bool ok = false;
        const double number = value.metaType() == QMetaType::fromType<sql::Decimal>()
                                  ? (ok = true, value.value<sql::Decimal>().toDouble())
                                  : value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            conversionFailed(value, type);
        quint64 raw;
        std::memcpy(&raw, &number, sizeof(raw));
        writer.u8(8);
        writer.u64(raw);
        return;
    }
    case typecode::decimalN:
    case typecode::numericN:
        writeDecimal(writer, type, value);
        return;
    case typecode::dateTimeN:
        writeDateTime(writer, type, value);
        return;
    default:
        throw sql::DatabaseError(
            QStringLiteral("The simulator cannot send values of type %1.").arg(type.sqlName()));
    }
}

WireType fittedType(WireType type, const QList<QVariant> &values)
{
    // Decimal columns keep their scale and widen their integer digits to the largest that any
    // value needs. In a decimal(5,2) column, a value reporting precision 7 and scale 2 needs 5
    // integer digits, giving decimal(7,2) in 9 bytes. The precision is capped at 38.
    if (isDecimal(type.code)) {
        int integerDigits = type.precision - type.scale;
        for (const QVariant &value : values) {
            if (!value.isValid() || value.isNull())
                continue;
            const sql::Decimal decimal = toDecimal(value, type.scale);
            if (decimal.isValid())
                integerDigits = std::max(integerDigits, decimal.precision() - decimal.scale());
        }
        type.precision = quint8(std::min(maxPrecision, integerDigits + type.scale));
        type.maxLength = decimalLength(type.precision);
        return type;
    }
    // Only USHORT-length types not yet in PLP form are widened; every other type is returned
    // unchanged.
    if (!isShortLengthVariable(type.code) || type.isPlp())
        return type;
    quint32 needed = type.maxLength;
    for (const QVariant &value : values) {
        if (!value.isValid() || value.isNull())
            continue;
        if (value.typeId() != QMetaType::QByteArray && !isText(type.code))
            continue; // a wrong value kind fails when it is written
        // The width becomes the largest encoded byte size, and never less than the declared width.
        // Beyond 8000 bytes the column switches to the PLP form.
        needed = std::max(needed, quint32(wireBytes(type, value).size()));
    }
    type.maxLength = needed > maxShortLengthBytes ? maxTypeLength : needed;
    return type;
}

QString loggedValue(const QVariant &value)
{
    // NULL is logged as an empty string.
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<sql::Decimal>())
        return value.value<sql::Decimal>().toString();
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        constexpr qsizetype shown = 64;
        const QByteArray bytes = value.toByteArray();
        // Bytes are shown as uppercase hex of the first 64 bytes, with the total count appended
        // when the value is longer.
        QString text = u"0x" + QString::fromLatin1(bytes.left(shown).toHex().toUpper());
        if (bytes.size() > shown)
            text += QStringLiteral("… (%1 bytes)").arg(bytes.size());
        return text;
    }
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Seventeen significant digits let the logged double be read back exactly.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return value.toString();
    }
}

} // namespace b2b::tdsserver
