#pragma once

namespace b2b::sqlite {
class NativeSession;
}

namespace b2b::demo {

// Kinds of the ERP's general list table GRUP (column TIP). Every coded
// choice of the demo ERP (brands, units, price lists, discount groups,
// delivery methods, countries, cities) is a GRUP row of one of these kinds,
// and the other tables point at it by GRUP.ID.
namespace grup {
inline constexpr int kPriceList = 11;     // STK_FIYAT.ADIID: "LİSTE FİYATI", "KAMPANYA FİYATI"
inline constexpr int kUnit = 31;          // STK_BIRIM.BIRIMID: "ADET", "TAKIM", …
inline constexpr int kCountry = 51;       // ADRES.ULKEID
inline constexpr int kCity = 52;          // ADRES.SEHIRID
inline constexpr int kProductGroup = 102; // STOK.OZELGRUP2: "FREN SİSTEMİ", …
inline constexpr int kVehicleBrand = 103; // STOK.OZELGRUP4: "FIAT", "RENAULT", …
inline constexpr int kVehicleModel = 105; // STOK.OZELGRUP5: "DOBLO", "CLIO", …
inline constexpr int kStockDiscountGroup =
    110; // STOK.OZELGRUP1 and OZELGRUP8 (ISKMATRIS_GRUP.STOKGRUPID)
inline constexpr int kCustomerGroup =
    120; // CARI.OZELGRUP1 and OZELGRUP5 (ISKMATRIS_GRUP.CARIGRUPID)
inline constexpr int kDeliveryMethod = 1201; // SIPARIS.OZELGRUP2
} // namespace grup

// Keys of the fixed rows that the seed always writes first.
namespace keys {
inline constexpr int kCurrencyTl = 1; // DOVIZ.ID; the campaign price is converted when DOVIZID <> 1
inline constexpr int kCurrencyUsd = 2;
inline constexpr int kCurrencyEur = 3;
inline constexpr int kVatStandard = 1; // KDV.ID: 20 %
inline constexpr int kVatReduced = 2;  // 10 %
inline constexpr int kVatZero = 3;     // 0 %
inline constexpr int kAllDepots = -2;  // STK_AYLIK.DEPOID of the stock totals over all depots
inline constexpr int kCustomerAddressSection = 11200; // ADRES.BOLUMID of customer-card addresses
} // namespace keys

// Creates every table, view and index of the demo ERP database on an empty
// database. Throws sql::DatabaseError when SQLite refuses a statement.
void createDemoSchema(sqlite::NativeSession &session);

// Whether the database has products without the search keys of their texts
// (the key columns named *_ARAMA, kept by triggers): a demo database made
// before the keys existed.
bool lacksSearchKeys(sqlite::NativeSession &session);

// Adds the search key columns and their triggers to such a database and
// fills them, all or nothing.
void addSearchKeys(sqlite::NativeSession &session);

// Indexes the part code keys (sql::partCodeKeySql) of the product's code
// columns, so that a quick order finds its parts by key without reading
// every product; creates the indexes the database lacks and makes again
// those of another key expression (a database made before the key changed).
void addPartCodeIndexes(sqlite::NativeSession &session);

} // namespace b2b::demo
