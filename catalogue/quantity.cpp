#include "catalogue/quantity.h"

#include "core/locale/turkishformat.h"
#include "data/sql/decimal.h"

#include <QRegularExpression>
#include <algorithm>
#include <cfenv>
#include <cmath>

namespace b2b::catalogue {

namespace {

// decimal(18,6) keeps twelve digits before the point.
constexpr double kBasketColumnLimit = 1e12;

bool allZeros(QStringView digits)
{
    return std::ranges::all_of(digits, [](QChar c) { return c == u'0'; });
}

} // namespace

QuantityReading readQuantity(QStringView text)
{
    // The sign, the whole part (plain digits, or points between groups of
    // three after a first group that starts with 1 to 9), the fraction.
    static const QRegularExpression number(QStringLiteral(
        "^([+\\-\\x{2212}]?)([0-9]+|[1-9][0-9]{0,2}(?:\\.[0-9]{3})+)(?:,([0-9]+))?$"));
    const QRegularExpressionMatch match = number.match(text.trimmed().toString());
    if (!match.hasMatch())
        return {};

    QString whole = match.captured(2).remove(u'.');
    const QString fraction = match.captured(3);
    const bool isWhole = allZeros(fraction);
    if (!match.capturedView(1).isEmpty() && match.capturedView(1) != u"+")
        return {std::nullopt, QuantityFault::NotAboveZero, isWhole};

    // The digits are counted before they are converted: "99999999999999999999"
    // is above the limit, not a number that overflows.
    const auto firstSignificant =
        std::ranges::find_if(std::as_const(whole), [](QChar c) { return c != u'0'; });
    whole.remove(0, firstSignificant - whole.cbegin());
    if (whole.size() > QString::number(kQuantityLimit).size())
        return {std::nullopt, QuantityFault::AboveLimit, isWhole};

    // Only the digit after the last kept one decides the rounding.
    const QString digits =
        (whole.isEmpty() ? QStringLiteral("0") : whole)
        + (fraction.isEmpty() ? QString() : u'.' + fraction.left(kQuantityScale + 1));
    const double quantity = sql::Decimal::fromString(digits).rescaled(kQuantityScale).toDouble();
    if (quantity > kQuantityLimit)
        return {std::nullopt, QuantityFault::AboveLimit, isWhole};
    if (quantity <= 0)
        return {std::nullopt, QuantityFault::NotAboveZero, isWhole};
    return {quantity, QuantityFault::None, isWhole};
}

bool isOrderable(double quantity)
{
    // Not a finite number gives no decimal, and so no quantity.
    return sql::Decimal::fromDouble(quantity, kQuantityScale).toDouble() > 0;
}

QString quantityLimitMessage()
{
    return QStringLiteral("Sipariş miktarı en fazla %1 olabilir.")
        .arg(locale::formatGrouped(kQuantityLimit, 0));
}

QString quantityRefusal(QuantityFault fault)
{
    return fault == QuantityFault::AboveLimit ? quantityLimitMessage()
                                              : QString::fromUtf16(kInvalidQuantityMessage);
}

BoxQuantity readBoxQuantity(QStringView text)
{
    const QuantityReading reading = readQuantity(text);
    if (!reading.quantity)
        return {std::nullopt, quantityRefusal(reading.fault)};
    if (!reading.whole)
        return {std::nullopt, QString::fromUtf16(kWholeNumberMessage)};
    return {reading.quantity, {}};
}

bool readsAsFraction(QStringView text)
{
    const QuantityReading reading = readQuantity(text);
    return reading.quantity && !reading.whole;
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
