#pragma once

#include "demoseed.h"
#include "demoseedsupport.h"

#include <QHash>
#include <QList>
#include <QMap>

namespace b2b::demo::seed {

// What one part of the seed leaves for the next: keys of the fixed rows,
// exchange rates, and the products that invoices and orders are made of.
struct Product {
    qint64 id = 0;
    int currencyId = 0;
    double listPrice = 0; // without VAT, in the product's currency
    double vatRate = 0;
    int discountGroupId = 0;
    int unitId = 0;
};

struct Context {
    Context(sqlite3 *database, std::uint64_t seed)
        : db(database)
        , random(seed)
    {}

    sqlite3 *db;
    Random random;
    QDate today;
    QDate firstDay; // the carry-over date: the day the demo's books start

    // Turkish-lira value of one unit of a currency on a day (every day from
    // firstDay to today has a rate); TL is always 1.
    QHash<int, QMap<QDate, double>> rates;

    int priceListId = 0;
    int campaignPriceListId = 0;
    QHash<QString, int> units;        // "ADET" -> GRUP.ID
    QList<int> customerGroupIds;      // best discounts first
    QList<int> stockDiscountGroupIds; // A, B, C, D
    QList<int> deliveryMethodIds;
    int countryId = 0;
    QHash<QString, int> cities;  // "İSTANBUL" -> GRUP.ID
    QHash<int, int> vatIdByRate; // 20 -> KDV.ID
    // ISKMATRIS_GRUP: (stock group, customer group) -> first and second discount
    QHash<QPair<int, int>, QPair<double, double>> discounts;

    QList<Product> products; // every product, in key order
    QList<qint64> picturedProductIds;

    double rate(int currencyId, const QDate &day) const;
    // Inserts a GRUP row and returns its key.
    int addGroup(int tip, const QString &code, const QString &name);
};

void seedReferenceData(Context &context);
void seedCatalogue(Context &context, const SeedOptions &options);
void seedDealers(Context &context);
void seedPromotions(Context &context);

} // namespace b2b::demo::seed
