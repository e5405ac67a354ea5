/*
 * Implements Decimal on its canonical text. Parsing and rescaling edit the digit strings directly.
 * Arithmetic, division and unit conversion instead read the digits into a 128-bit integer with a
 * scale (scaledOf), compute there with overflow checks, and write the result back through
 * decimalOf and fromString, so each result is canonical again. An invalid operand, or a value that
 * does not fit 38 digits, gives an invalid Decimal rather than a wrapped one.
 */
#include "decimal.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace b2b::sql {

namespace {

// Adds one unit in the last place to a string of decimal digits.
QString incrementDigits(QString digits)
{
    // Carries from the right: "1299" becomes "1300", and when every digit is 9 all turn to 0 and a
    // 1 is put in front, so "99" becomes "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

// Leading zeros are dropped down to one, an empty integer part (".5") becomes "0", and an all-zero
// value loses its sign, so "-0.00" becomes "0.00"; the fraction is kept as given, which fixes the
// scale.
QString canonical(bool negative, QString intPart, const QString &fraction)
{
    while (intPart.size() > 1 && intPart.front() == u'0')
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    const bool zero =
        intPart == u"0"
        && std::all_of(fraction.cbegin(), fraction.cend(), [](QChar c) { return c == u'0'; });
    QString text = (negative && !zero) ? QStringLiteral("-") : QString();
    text += intPart;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

// A value as whole units of its last place: 12.340 is 12340 at scale 3.
// 38 digits fit a 128-bit integer (10^38 < 2^127).
using Units = __int128;
constexpr int kMaxDigits = 38;

struct Scaled {
    Units units = 0;
    int scale = 0;
};

Units powerOfTen(int exponent)
{
    Units power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// True when the magnitude is below 10^38, i.e. at most 38 digits.
bool fitsDigits(Units units)
{
    static const Units limit = powerOfTen(kMaxDigits);
    return units > -limit && units < limit;
}

// Times 10^exponent, false when that leaves 38 digits.
bool raise(Units &units, int exponent)
{
    // Past 38 places only zero stays within 38 digits, and 10^39 would not fit the 128-bit type,
    // so the answer is known without multiplying.
    if (exponent > kMaxDigits)
        return units == 0;
    // The builtin catches a product past 128 bits and fitsDigits one past 38 digits; either way
    // the caller returns an invalid Decimal.
    return !__builtin_mul_overflow(units, powerOfTen(exponent), &units) && fitsDigits(units);
}

QString digitsOf(Units units)
{
    if (units == 0)
        return QStringLiteral("0");
    QString digits;
    // Digits come lowest first and are prepended; the caller passes the magnitude.
    for (; units > 0; units /= 10)
        digits.prepend(QChar(u'0' + int(units % 10)));
    return digits;
}

QString shortestText(double value)
{
    // 'f' format because fromString reads no exponent; the shortest form is the fewest digits that
    // read back as the same double.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Reads a valid Decimal's digits into units; nothing when there are more
// than 38 of them.
std::optional<Scaled> scaledOf(const Decimal &value)
{
    if (!value.isValid())
        return std::nullopt;
    // Sign and point are removed and leading zeros stripped before counting: "-0.0500" is the
    // digits "500", giving -500 units at scale 4.
    QString digits = value.toString();
    digits.remove(u'-').remove(u'.');
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > kMaxDigits)
        return std::nullopt;
    Scaled scaled{0, value.scale()};
    for (const QChar digit : std::as_const(digits))
        scaled.units = scaled.units * 10 + (digit.unicode() - u'0');
    if (value.isNegative())
        scaled.units = -scaled.units;
    return scaled;
}

Decimal decimalOf(Units units, int scale)
{
    if (!fitsDigits(units))
        return {};
    const bool negative = units < 0;
    QString digits = digitsOf(negative ? -units : units);
    // Padding to scale + 1 digits keeps one digit before the point: -5 at scale 3 becomes "0005",
    // split as "-0.005".
    if (digits.size() <= scale)
        digits = QString(scale - digits.size() + 1, u'0') + digits;
    const qsizetype split = digits.size() - scale;
    return Decimal::fromString(QString((negative ? QStringLiteral("-") : QString())
                                       + digits.left(split)
                                       + (scale > 0 ? u'.' + digits.mid(split) : QString())));
}

// Both at the larger scale of the two, for adding and comparing.
std::optional<std::pair<Scaled, Scaled>> aligned(const Decimal &left, const Decimal &right)
{
    std::optional<Scaled> a = scaledOf(left);
    std::optional<Scaled> b = scaledOf(right);
    if (!a || !b)
        return std::nullopt;
    // The operand with fewer fraction digits is raised: 1.5 and 0.25 become 150 and 25 at scale 2.
    const int scale = std::max(a->scale, b->scale);
    if (!raise(a->units, scale - a->scale) || !raise(b->units, scale - b->scale))
        return std::nullopt;
    a->scale = b->scale = scale;
    return std::pair{*a, *b};
}

} // namespace

Decimal operator+(const Decimal &left, const Decimal &right)
{
    const auto both = aligned(left, right);
    // 1.5 + 0.25 is 150 + 25 = 175 at scale 2, i.e. 1.75.
    return both ? decimalOf(both->first.units + both->second.units, both->first.scale) : Decimal();
}

Decimal operator-(const Decimal &left, const Decimal &right)
{
    const auto both = aligned(left, right);
    return both ? decimalOf(both->first.units - both->second.units, both->first.scale) : Decimal();
}

Decimal operator*(const Decimal &left, const Decimal &right)
{
    const std::optional<Scaled> a = scaledOf(left);
    const std::optional<Scaled> b = scaledOf(right);
    Units product = 0;
    // No alignment is needed, as the scales add: 1.5 * 2.25 is 15 * 225 = 3375 at scale 3, i.e.
    // 3.375.
    if (!a || !b || __builtin_mul_overflow(a->units, b->units, &product))
        return {};
    return decimalOf(product, a->scale + b->scale);
}

Decimal Decimal::dividedBy(const Decimal &divisor, int scale) const
{
    std::optional<Scaled> a = scaledOf(*this);
    const std::optional<Scaled> b = scaledOf(divisor);
    if (!a || !b || b->units == 0 || scale < 0 || scale > kMaxDigits)
        return {};
    // The division runs on magnitudes with the sign set aside, so the rounding goes away from zero
    // for either sign.
    const bool negative = (a->units < 0) != (b->units < 0);
    Units dividend = a->units < 0 ? -a->units : a->units;
    const Units by = b->units < 0 ? -b->units : b->units;
    // One digit more than asked for decides the rounding: the rest of the
    // quotient is at least a half exactly when that digit is 5 or more.
    // Digits of the dividend below that place cannot change it, as
    // floor(floor(x / m) / n) == floor(x / (m * n)).
    const int exponent = scale + 1 + b->scale - a->scale;
    // 2 / 3 at scale 2 gives exponent 3, so the dividend is 2000; 2000 / 3 = 666 gives quotient
    // 66, and the last 6 rounds it to 67, i.e. 0.67.
    if (exponent >= 0) {
        if (!raise(dividend, exponent))
            return {};
    } else {
        // Dividing a value below 10^38 by more than 10^38 leaves 0, so the power is not computed.
        dividend = -exponent > kMaxDigits ? 0 : dividend / powerOfTen(-exponent);
    }
    const Units withRoundingDigit = dividend / by;
    Units quotient = withRoundingDigit / 10;
    if (withRoundingDigit % 10 >= 5)
        ++quotient;
    return decimalOf(negative ? -quotient : quotient, scale);
}

std::optional<qint64> Decimal::unitsAt(int scale) const
{
    std::optional<Scaled> scaled = scaledOf(*this);
    if (!scaled || scale < 0 || scale > kMaxDigits)
        return std::nullopt;
    Units units = scaled->units;
    // Widening is exact: 12.34 is 1234 at scale 2, raised to 12340 at scale 3.
    if (scale >= scaled->scale) {
        if (!raise(units, scale - scaled->scale))
            return std::nullopt;
    } else {
        // Keep one digit more than asked for: it decides the rounding.
        const bool negative = units < 0;
        // 1.235 at scale 2 divides 1235 by 10^0 and keeps 123, and the 5 makes it 124, i.e. 1.24;
        // -1.235 gives -124.
        const Units withRoundingDigit =
            (negative ? -units : units) / powerOfTen(scaled->scale - scale - 1);
        units = withRoundingDigit / 10 + (withRoundingDigit % 10 >= 5 ? 1 : 0);
        if (negative)
            units = -units;
    }
    if (units < std::numeric_limits<qint64>::min() || units > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(units);
}

Decimal Decimal::fromUnits(qint64 units, int scale)
{
    const bool negative = units < 0;
    // Negating through quint64 also handles the smallest qint64, whose magnitude no positive
    // qint64 holds.
    QString digits = QString::number(negative ? -quint64(units) : quint64(units));
    if (digits.size() <= scale)
        digits.prepend(QString(scale - digits.size() + 1, u'0'));
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    if (negative)
        digits.prepend(u'-');
    return Decimal(std::move(digits));
}

Decimal Decimal::fromString(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QStringView intPart = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    // A bare sign or "." holds no digits; ".5" reads as 0.5, while "5." is rejected below.
    if (intPart.isEmpty() && fraction.isEmpty())
        return {};
    auto allDigits = [](QStringView s) {
        return std::all_of(s.cbegin(), s.cend(),
                           [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    };
    if (!allDigits(intPart) || !allDigits(fraction) || (point >= 0 && fraction.isEmpty()))
        return {};
    return Decimal(canonical(negative, intPart.toString(), fraction.toString()));
}

Decimal Decimal::fromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        return {};
    // Round the shortest decimal text that reads back as this double, not
    // the binary value itself: 2.675 at scale 2 gives 2.68, as the person
    // who typed 2.675 expects, although the double lies a hair below it.
    return fromString(shortestText(value)).rescaled(scale);
}

Decimal Decimal::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Decimal is a registered type with no fixed id, so it is checked before the switch on
    // built-in ids.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        // Integers pass through their exact decimal text; bool and the other unlisted types fall
        // to default and give an invalid Decimal.
        return fromString(QString::number(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return fromString(QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Unlike fromDouble there is no rounding: the scale is that of the shortest text, so 0.1
        // has scale 1.
        return std::isfinite(number) ? fromString(shortestText(number)) : Decimal();
    }
    case QMetaType::QString:
        return fromString(value.toString());
    default:
        return {};
    }
}

bool Decimal::isZero() const
{
    return isValid() && std::all_of(m_text.cbegin(), m_text.cend(), [](QChar c) {
               return c == u'0' || c == u'.' || c == u'-';
           });
}

int Decimal::scale() const
{
    const qsizetype point = m_text.indexOf(u'.');
    return point < 0 ? 0 : int(m_text.size() - point - 1);
}

int Decimal::precision() const
{
    QString digits = m_text;
    digits.remove(u'-').remove(u'.');
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    // Leading zeros don't count but each fraction digit does: "0.05" gives 2, "-12.50" gives 4.
    return int(std::max<qsizetype>(digits.size(), scale()));
}

Decimal Decimal::rescaled(int newScale) const
{
    if (!isValid() || newScale < 0)
        return {};
    const bool negative = isNegative();
    QString body = negative ? m_text.mid(1) : m_text;
    const qsizetype point = body.indexOf(u'.');
    QString intPart = point < 0 ? body : body.left(point);
    QString fraction = point < 0 ? QString() : body.mid(point + 1);
    // Widening only pads: 1.5 at scale 3 is "1.500".
    if (fraction.size() <= newScale)
        return Decimal(canonical(negative, intPart, fraction.leftJustified(newScale, u'0')));

    // Only the first dropped digit decides: 2.675 at scale 2 sees the 5 and turns "267" into
    // "268", i.e. 2.68.
    const bool roundUp = fraction[newScale] >= u'5';
    QString digits = intPart + fraction.left(newScale);
    // A carry may reach the integer part: 9.96 at scale 1 turns "99" into "100", split as "10" and
    // "0", i.e. 10.0.
    if (roundUp)
        digits = incrementDigits(digits);
    const qsizetype split = digits.size() - newScale;
    return Decimal(canonical(negative, digits.left(split), digits.mid(split)));
}

double Decimal::toDouble() const
{
    return isValid() ? m_text.toDouble() : 0.0;
}

void registerDecimalMetaType()
{
    // std::call_once registers the converters a single time even for repeated or concurrent calls.
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    });
}

} // namespace b2b::sql
