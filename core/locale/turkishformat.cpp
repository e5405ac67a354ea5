/*
 * Writes every number through a Turkish QLocale built anew on each call, so the machine's locale
 * never changes the decimal comma or the thousands dot. The shortest and fixed forms use a copy
 * with group separators switched off; the grouped form keeps them.
 */
#include "core/locale/turkishformat.h"

namespace b2b::locale {

namespace {

constexpr int kSignificantDigits = 15;

QLocale ungroupedLocale()
{
    QLocale locale = turkishLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// A negative zero would otherwise be written "-0".
double withoutNegativeZero(double value)
{
    return value == 0.0 ? 0.0 : value;
}

} // namespace

QLocale turkishLocale()
{
    return QLocale(QLocale::Turkish, QLocale::Turkey);
}

void useTurkishNumberFormat()
{
    QLocale::setDefault(turkishLocale());
}

QString formatShortest(double value)
{
    return ungroupedLocale().toString(withoutNegativeZero(value), 'g', kSignificantDigits);
}

QString formatFixed(double value, int decimals)
{
    return ungroupedLocale().toString(withoutNegativeZero(value), 'f', decimals);
}

QString formatGrouped(double value, int decimals)
{
    return turkishLocale().toString(withoutNegativeZero(value), 'f', decimals);
}

} // namespace b2b::locale
