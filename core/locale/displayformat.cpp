/*
 * Formats cell values for display from a pattern read once in the constructor. A pattern with '#'
 * or '0' is a number pattern, split into prefix, number part and suffix; any other non-empty
 * pattern becomes date tokens. Numbers go through a plain digit-string form (Digits), so rounding
 * is decimal, and it is exact for integers and database decimals. Output uses ',' for decimals and
 * '.' for groups. A value that does not match the pattern's kind gets a default rendering.
 */
#include "core/locale/displayformat.h"

#include "core/locale/cellvalues.h"
#include "data/sql/decimal.h"

#include <cmath>

namespace b2b::locale {

namespace {

constexpr QChar kDecimalSeparator = u',';
constexpr QChar kGroupSeparator = u'.';

bool isNumberPatternChar(QChar c)
{
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

// The magnitude of a number as plain decimal digits, split at the point.
struct Digits {
    bool negative = false;
    QString integer;
    QString fraction;
};

Digits digitsOf(const QVariant &value)
{
    Digits digits;
    const int type = value.metaType().id();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short) {
        const qlonglong number = value.toLongLong();
        digits.negative = number < 0;
        digits.integer = QString::number(number).remove(u'-');
        return digits;
    }
    if (value.metaType() == QMetaType::fromType<sql::Decimal>()) {
        // The database's exact digits: no detour through a double.
        QString text = value.value<sql::Decimal>().toString();
        // The decimal's text is split at its '.', and a leading sign is noted and removed.
        digits.negative = text.startsWith(u'-');
        text.remove(u'-').remove(u'+');
        const qsizetype point = text.indexOf(u'.');
        digits.integer = point < 0 ? text : text.left(point);
        digits.fraction = point < 0 ? QString() : text.mid(point + 1);
        return digits;
    }
    if (type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort) {
        digits.integer = QString::number(value.toULongLong());
        return digits;
    }
    // A double carries 15 trustworthy significant digits; what lies beyond
    // is binary noise that would turn 2.675 into 2.67499999...
    const double number = value.toDouble();
    digits.negative = std::signbit(number);
    // For example, 2.675 gives "2.67500000000000e+00": a 15-digit mantissa and pointPosition 1, so
    // integer "2" and fraction "67500000000000". 0.05 has exponent −2 and pointPosition −1, so the
    // integer is empty and the fraction is "0" plus the mantissa. A number with 15 or more integer
    // digits gets zeros appended instead of a fraction.
    const QString scientific = QString::number(std::fabs(number), 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    const QString mantissa = scientific.left(e).remove(u'.');
    const int pointPosition = scientific.mid(e + 1).toInt() + 1;
    if (pointPosition <= 0) {
        digits.fraction = QString(-pointPosition, u'0') + mantissa;
    } else if (pointPosition >= mantissa.size()) {
        digits.integer = mantissa + QString(pointPosition - mantissa.size(), u'0');
    } else {
        digits.integer = mantissa.left(pointPosition);
        digits.fraction = mantissa.mid(pointPosition);
    }
    return digits;
}

// Adds one unit in the last place of a digit string; returns the carry.
bool incrementDigits(QString &digits)
{
    // Walks back from the last digit, turning 9s into 0s until one digit can grow. "199" becomes
    // "200", "99" becomes "00" with a carry, and an empty string reports a carry.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
    }
    return true;
}

// Rounds half away from zero to the given number of decimals.
void roundDigits(Digits &digits, int decimals)
{
    if (digits.fraction.size() <= decimals)
        return;
    // Only the first dropped digit decides, so 2.675 at 2 decimals looks at the '5' and rounds up
    // to 2.68.
    const bool roundUp = digits.fraction[decimals] >= u'5';
    digits.fraction.truncate(decimals);
    if (!roundUp)
        return;
    // The integer part grows when the fraction overflows, and always with 0 decimals, since the
    // round-up then lands on the units. An empty integer part (as for 0.5) or a full carry (99 to
    // 00) gets a leading 1, so 0.5 becomes 1 and 99.5 becomes 100.
    if (incrementDigits(digits.fraction) || decimals == 0) {
        if (incrementDigits(digits.integer) || digits.integer.isEmpty())
            digits.integer.prepend(u'1');
    }
}

void stripLeadingZeros(QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u'0')
        ++first;
    text.remove(0, first);
}

QString grouped(const QString &integer)
{
    QString result;
    result.reserve(integer.size() + integer.size() / 3);
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A separator goes before each position whose remaining length is a multiple of 3, so
        // "1234567" becomes "1.234.567".
        if (i > 0 && (integer.size() - i) % 3 == 0)
            result.append(kGroupSeparator);
        result.append(integer[i]);
    }
    return result;
}

QString padded(int number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QChar(u'0'));
}

} // namespace

DisplayFormat::DisplayFormat(const QString &pattern)
    : m_pattern(pattern)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'#' || pattern[i] == u'0') {
            start = i;
            break;
        }
    }
    if (start >= 0) {
        // A leading '.' belongs to the number part (".00").
        if (start > 0 && pattern[start - 1] == u'.')
            --start;
        parseNumberPattern(int(start));
    } else if (!pattern.isEmpty()) {
        parseDatePattern();
    }
}

void DisplayFormat::parseNumberPattern(int start)
{
    m_kind = Kind::Number;
    int end = start;
    while (end < m_pattern.size() && isNumberPatternChar(m_pattern[end]))
        ++end;
    // A trailing '.' or ',' is punctuation of the text after the number.
    while (end > start && (m_pattern[end - 1] == u'.' || m_pattern[end - 1] == u','))
        --end;
    // For "Tutar: #,##0.00 TL", the prefix is "Tutar: ", the number part "#,##0.00" and the suffix
    // " TL".
    m_prefix = m_pattern.left(start);
    m_suffix = m_pattern.mid(end);

    const QString number = m_pattern.mid(start, end - start);
    const qsizetype point = number.indexOf(u'.');
    QString integerPart = point < 0 ? number : number.left(point);
    const QString fractionPart = point < 0 ? QString() : number.mid(point + 1).remove(u'.');
    // Any ',' in the integer part turns on grouping by three, wherever it stands. Placeholders
    // from the first '0' onward set the minimum integer digits: "#,##0" gives 1 and "000" gives 3.
    // In the fraction, the length sets the most decimals and the last '0' sets the fewest, so
    // "0.0#" shows 1 or 2 decimals.
    m_grouping = integerPart.contains(u',');
    integerPart.remove(u',');
    const qsizetype firstZero = integerPart.indexOf(u'0');
    m_minIntegerDigits = firstZero < 0 ? 0 : int(integerPart.size() - firstZero);
    m_maxDecimals = int(fractionPart.size());
    m_minDecimals = int(fractionPart.lastIndexOf(u'0') + 1);
}

void DisplayFormat::parseDatePattern()
{
    m_kind = Kind::Date;
    for (qsizetype i = 0; i < m_pattern.size();) {
        const QChar c = m_pattern[i].toLower();
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's') {
            qsizetype run = 1;
            while (i + run < m_pattern.size() && m_pattern[i + run].toLower() == c)
                ++run;
            // Letters are case-insensitive, and a run of one letter is one field whose width is
            // the run's length; 'm' is the month and 'n' the minute. "dd.MM.yyyy" yields d×2, ".",
            // m×2, ".", y×4.
            m_dateTokens.append({c, int(run), {}});
            i += run;
        } else {
            // Other characters join the literal token in progress, or start a new one after a
            // field, so the literal between two fields stays one token.
            if (m_dateTokens.isEmpty() || !m_dateTokens.last().field.isNull())
                m_dateTokens.append({QChar(), 0, {}});
            m_dateTokens.last().literal.append(m_pattern[i]);
            ++i;
        }
    }
}

QString DisplayFormat::format(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (values::isNumber(value)) {
        if (m_kind == Kind::Number)
            return formatNumber(value);
        // Without a number pattern, a number shows all its digits up to 15 decimals, with trailing
        // zeros removed. 12.5 shows as "12,5", and −0.0 as "0".
        Digits digits = digitsOf(value);
        stripLeadingZeros(digits.integer);
        while (digits.fraction.endsWith(u'0'))
            digits.fraction.chop(1);
        roundDigits(digits, 15);
        const QString integer = digits.integer.isEmpty() ? QStringLiteral("0") : digits.integer;
        const bool zero = integer == u"0" && digits.fraction.isEmpty();
        return (digits.negative && !zero ? QStringLiteral("-") : QString()) + integer
               + (digits.fraction.isEmpty() ? QString() : kDecimalSeparator + digits.fraction);
    }
    if (values::isDate(value)) {
        if (m_kind == Kind::Date)
            return formatDate(value);
        const QDateTime dateTime = values::toDateTime(value);
        // Without a date pattern, a date shows as "dd.MM.yyyy", with "HH:mm:ss" added only when
        // the time is not midnight.
        return dateTime.time() == QTime(0, 0)
                   ? dateTime.toString(QStringLiteral("dd.MM.yyyy"))
                   : dateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    return value.toString();
}

QString DisplayFormat::formatNumber(const QVariant &value) const
{
    Digits digits = digitsOf(value);
    // Rounding comes before zero-stripping, so a carry is kept: 9.996 with "0.00" becomes "10,00".
    // Trailing zeros are then trimmed down to the minimum and padded back up to it.
    roundDigits(digits, m_maxDecimals);
    stripLeadingZeros(digits.integer);
    while (digits.fraction.size() > m_minDecimals && digits.fraction.endsWith(u'0'))
        digits.fraction.chop(1);
    while (digits.fraction.size() < m_minDecimals)
        digits.fraction.append(u'0');

    QString integer = digits.integer;
    if (integer.size() < m_minIntegerDigits)
        integer.prepend(QString(m_minIntegerDigits - integer.size(), u'0'));
    if (m_grouping)
        integer = grouped(integer);

    // Zero is judged before the integer padding, so a value that rounds to nothing, such as −0.004
    // with "0.00", shows "0,00" without a minus.
    const bool zero = digits.integer.isEmpty()
                      && std::all_of(digits.fraction.cbegin(), digits.fraction.cend(),
                                     [](QChar c) { return c == u'0'; });
    QString result = m_prefix;
    if (digits.negative && !zero)
        result.append(u'-');
    result.append(integer);
    if (!digits.fraction.isEmpty())
        result.append(kDecimalSeparator).append(digits.fraction);
    return result + m_suffix;
}

QString DisplayFormat::formatDate(const QVariant &value) const
{
    const QDateTime dateTime = values::toDateTime(value);
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    QString result;
    for (const DateToken &token : m_dateTokens) {
        if (token.field.isNull()) {
            result.append(token.literal);
            continue;
        }
        // Fields print at most two digits, padded to the token width of 1 or 2. The year prints
        // two digits for widths up to 2 and four otherwise.
        const int width = std::min(token.width, 2);
        switch (token.field.unicode()) {
        case u'd':
            result.append(padded(date.day(), width));
            break;
        case u'm':
            result.append(padded(date.month(), width));
            break;
        case u'y':
            result.append(token.width <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4));
            break;
        case u'h':
            result.append(padded(time.hour(), width));
            break;
        case u'n':
            result.append(padded(time.minute(), width));
            break;
        case u's':
            result.append(padded(time.second(), width));
            break;
        }
    }
    return result;
}

} // namespace b2b::locale
