/*
 * Works out one basket line's order amounts in exact decimals and adds them into the order totals.
 * Each value is rescaled to its column's places before any later amount is built from it.
 */
#include "orders/orderamounts.h"

namespace b2b::orders {

namespace {

using sql::Decimal;

constexpr int kQuantityScale = 3;
constexpr int kPriceScale = 6;
constexpr int kAmountScale = 4;
constexpr int kRateScale = 2;

// A value of the line at the given scale; NULL reads as zero.
Decimal valueOf(const sql::ResultSet &lines, int row, QStringView name, int scale)
{
    const Decimal value = Decimal::fromVariant(lines.value(row, name));
    // An invalid value, such as NULL, becomes zero before it is rescaled.
    return (value.isValid() ? value : Decimal::fromString(u"0")).rescaled(scale);
}

Decimal percentOf(const Decimal &amount, const Decimal &rate)
{
    // The product is divided by 100 straight to four places; for example, 250.0000 at 8.00 gives
    // 20.0000.
    return (amount * rate).dividedBy(Decimal::fromString(u"100"), kAmountScale);
}

} // namespace

OrderLineAmounts OrderLineAmounts::of(const sql::ResultSet &lines, int row)
{
    OrderLineAmounts line;
    line.quantity = valueOf(lines, row, u"MIKTAR", kQuantityScale);
    const Decimal grossPrice = valueOf(lines, row, u"FIYAT", kPriceScale);
    line.vatRate = valueOf(lines, row, u"ORAN", kRateScale);
    line.discountRate1 = valueOf(lines, row, u"ISKONTO1", kRateScale);
    line.discountRate2 = valueOf(lines, row, u"ISKONTO2", kRateScale);

    // gross / (1 + rate / 100), written as gross × 100 / (100 + rate).
    const Decimal hundred = Decimal::fromString(u"100");
    // For example, a gross price of 118 at a rate of 18 gives 118 × 100 / 118 = 100.000000.
    line.netPrice = (grossPrice * hundred).dividedBy(hundred + line.vatRate, kPriceScale);
    line.amount = (line.quantity * line.netPrice).rescaled(kAmountScale);
    line.discount1 = percentOf(line.amount, line.discountRate1);
    // For example, with an amount of 100 and rates of 10 and 5, discount1 is 10 and discount2 is
    // 5% of 90, which is 4.5.
    line.discount2 = percentOf(line.amount - line.discount1, line.discountRate2);
    const bool taxed = !line.vatRate.isZero();
    line.vatBase = taxed ? line.amount - line.discount1 - line.discount2 : line.amount;
    // Taken as the gross amount less the net amount, so amount + vat equals quantity × gross
    // price; for example, 2 × 118 gives 236 − 200 = 36.
    line.vat = (line.quantity * grossPrice).rescaled(kAmountScale) - line.amount;
    return line;
}

void OrderTotals::add(const OrderLineAmounts &line)
{
    goods += line.amount;
    discount += line.discount1 + line.discount2;
    vat += line.vat;
}

} // namespace b2b::orders
