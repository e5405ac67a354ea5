#pragma once

#include "data/sql/decimal.h"
#include "data/sql/resultset.h"

namespace b2b::orders {

// The amounts of one order line, worked out exactly from its basket line
// and rounded where the ERP's SIP_HAR column takes them: the quantity to
// three decimals, the net price to six, every amount to four. Each amount
// is derived from the rounded ones before it, so the line holds together
// to the last digit: the amount is quantity × net price, the VAT base the
// amount less both discounts.
struct OrderLineAmounts {
    sql::Decimal quantity;      // MIKTAR
    sql::Decimal netPrice;      // FIYAT: the gross basket price without its VAT
    sql::Decimal vatRate;       // KDVORANI
    sql::Decimal discountRate1; // ISKONTO1
    sql::Decimal discountRate2; // ISKONTO2, on what the first leaves
    sql::Decimal amount;        // TUTAR
    sql::Decimal discount1;     // ISKONTO1TUTAR
    sql::Decimal discount2;     // ISKONTO2TUTAR
    sql::Decimal vatBase;       // KDVMATRAHI: a line without VAT is taxed on nothing,
                                // its base stays undiscounted
    sql::Decimal vat;           // KDVTUTARI: the VAT the gross amount holds

    // From a row of the basket query (MIKTAR, FIYAT, ORAN, ISKONTO1,
    // ISKONTO2); a NULL rate or discount counts as none.
    static OrderLineAmounts of(const sql::ResultSet &lines, int row);
};

// The order header's totals: sums of its lines' rounded amounts, so the
// header equals the sum of its lines to the last digit.
struct OrderTotals {
    sql::Decimal goods = sql::Decimal::fromString(u"0.0000");    // STOKTOPLAM
    sql::Decimal discount = sql::Decimal::fromString(u"0.0000"); // KALEMISKTOPLAM
    sql::Decimal vat = sql::Decimal::fromString(u"0.0000");      // KALEMKDVTOPLAM

    void add(const OrderLineAmounts &line);
    sql::Decimal subtotal() const { return goods - discount; }   // ARATOPLAM
    sql::Decimal grandTotal() const { return subtotal() + vat; } // GENELTOPLAM
};

} // namespace b2b::orders
