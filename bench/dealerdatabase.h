#pragma once

#include <QString>

namespace b2b::sqlite {
class SqliteBackend;
}

namespace b2b::bench {

// A demo ERP for the order benchmarks: `dealers` customers (codes from
// dealerCode(1)), each with a delivery address and no password, in one
// discount group, and `products` products, each with a VAT rate, a base
// unit, a price in lira and a discount row for that group. kCargo is a delivery method.
constexpr int kCargo = 60;
void seedDealers(sqlite::SqliteBackend &db, int dealers, int products);

// "120.01", "120.02", … "120.500".
QString dealerCode(int dealer);

} // namespace b2b::bench
