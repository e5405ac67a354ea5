#include "catalogue/quantity.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>

namespace b2b::catalogue {

std::optional<double> parseQuantity(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^ *[+-]?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

double roundPrice(double price)
{
    // nearbyint follows the rounding mode, which is to-nearest-even unless
    // somebody changed it; say so rather than rely on it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double cents = std::nearbyint(static_cast<long double>(price) * 100.0L);
    std::fesetround(previous);
    return static_cast<double>(cents / 100.0L);
}

} // namespace b2b::catalogue
