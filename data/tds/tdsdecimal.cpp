/*
 * Converts between Decimal and db-lib's decimal formats by passing the value as text, never as a
 * double. toDbDecimal rescales the value, checks it against the declared precision and scale, and
 * then has dbconvert_ps parse the text into a DBDECIMAL of that precision and scale.
 * decimalFromLibrary has dbconvert print the library value as terminated text, which
 * Decimal::fromString then parses. Both functions collect db-lib's reports in a local Diagnostics.
 * They throw its error when the conversion returns a negative length or an error was reported.
 */
#include "tdsdecimal.h"

#include "diagnostics.h"

namespace b2b::tds {

namespace {

// Counts the digits before the point, ignoring the sign: "-123.45" gives 3. A lone "0" counts as
// none, so 0.25 fits decimal(2,2).
int integerDigits(const sql::Decimal &value)
{
    QString text = value.toString();
    text.remove(u'-');
    const qsizetype point = text.indexOf(u'.');
    const QString integerPart = point < 0 ? text : text.left(point);
    return integerPart == u"0" ? 0 : int(integerPart.size());
}

} // namespace

DBDECIMAL toDbDecimal(const sql::Decimal &value, int precision, int scale)
{
    // Named for the messages only: a batch converts a value for every line.
    const auto typeName = [&] {
        return QStringLiteral("decimal(%1,%2)").arg(precision).arg(scale);
    };
    // The value is rounded before the digit check, so a carry is counted: 9.995 at scale 2 becomes
    // 10.00, which needs 2 integer digits.
    const sql::Decimal rounded = value.rescaled(scale);
    // 38 is the widest precision DBDECIMAL holds, and a scale above the precision would leave a
    // negative integer-digit allowance.
    if (!rounded.isValid() || precision < 1 || precision > 38 || scale > precision)
        throw sql::DatabaseError(QStringLiteral("Geçersiz ondalık değer: %1 için '%2'")
                                     .arg(typeName(), value.toString()));
    // decimal(5,2) allows 3 integer digits: 1234.5 has 4 and throws instead of overflowing on the
    // server.
    if (integerDigits(rounded) > precision - scale)
        throw sql::DatabaseError(
            QStringLiteral("Değer %1 türüne sığmıyor: %2").arg(typeName(), value.toString()));

    const QByteArray text = rounded.toString().toLatin1();
    DBDECIMAL result{};
    // db-lib takes the result's precision and scale from target, not from the digits in the text.
    DBTYPEINFO target{precision, scale};
    Diagnostics diagnostics;
    UnattachedReportsScope scope(diagnostics);
    const DBINT written = dbconvert_ps(
        nullptr, SYBCHAR, reinterpret_cast<const BYTE *>(text.constData()), DBINT(text.size()),
        SYBDECIMAL, reinterpret_cast<BYTE *>(&result), sizeof(result), &target);
    // Either signal counts as failure: a negative length, or an error report without one.
    if (written < 0 || diagnostics.hasError())
        throw diagnostics.error(QStringLiteral("Ondalık değer dönüştürülemedi: "), typeName());
    return result;
}

sql::Decimal decimalFromLibrary(int type, const BYTE *data, DBINT length)
{
    // Room for 38 digits, a sign, a point, a leading zero and the terminator.
    char text[64] = {};
    Diagnostics diagnostics;
    UnattachedReportsScope scope(diagnostics);
    // A length of -1 asks for a terminated text without blank padding.
    const DBINT written =
        dbconvert(nullptr, type, data, length, SYBCHAR, reinterpret_cast<BYTE *>(text), -1);
    if (written < 0 || diagnostics.hasError())
        throw diagnostics.error(QStringLiteral("Ondalık değer okunamadı: "), QString());
    // db-lib gives money and smallmoney as text too, so all four types reach Decimal the same way.
    return sql::Decimal::fromString(QString::fromLatin1(text));
}

} // namespace b2b::tds
