#include "decimal.h"

#include <QLocale>
#include <cmath>
#include <mutex>

namespace b2b::sql {

namespace {

// Adds one unit in the last place to a string of decimal digits.
QString incrementDigits(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

QString canonical(bool negative, QString intPart, QString fraction)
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

} // namespace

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
    const QString exact = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return fromString(exact).rescaled(scale);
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
    if (fraction.size() <= newScale)
        return Decimal(canonical(negative, intPart, fraction.leftJustified(newScale, u'0')));

    const bool roundUp = fraction[newScale] >= u'5';
    QString digits = intPart + fraction.left(newScale);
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
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    });
}

} // namespace b2b::sql
