#include "catalogue/quantity.h"

#include "app/locale/turkishformat.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>

namespace b2b::catalogue {

namespace {

// decimal(18,6) keeps twelve digits before the point.
constexpr double kBasketColumnLimit = 1e12;

} // namespace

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

bool hasDecimalSeparator(const QString &text)
{
    return text.contains(u'.') || text.contains(u',');
}

BoxQuantity readBoxQuantity(const QString &text)
{
    if (hasDecimalSeparator(text))
        return {std::nullopt, QString::fromUtf16(kWholeNumberMessage)};
    const std::optional<double> quantity = parseQuantity(text);
    if (!quantity)
        return {std::nullopt, QString::fromUtf16(kInvalidQuantityMessage)};
    if (*quantity > kViewerQuantityLimit)
        return {std::nullopt, QStringLiteral("Sipariş miktarı en fazla %1 olabilir.")
                                  .arg(locale::formatGrouped(kViewerQuantityLimit, 0))};
    return {quantity, {}};
}

bool fitsBasketLine(double quantity, double unitPrice)
{
    return std::abs(quantity) < kBasketColumnLimit
           && std::abs(quantity * unitPrice) < kBasketColumnLimit;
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
