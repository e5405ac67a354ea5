#pragma once

#include "data/dataset.h"
#include "data/sql/decimal.h"

#include <QString>
#include <QVariant>

namespace b2b::data {

class TDM;

// A basket line's amount (AKS_BASKET.TUTAR): quantity × price, gross and
// exact, at the column's six decimals; invalid when either is NULL.
sql::Decimal basketLineAmount(const QVariant &quantity, const QVariant &price);

enum class BasketDiscountGroup { OzelGrup1, OzelGrup5 };

// Closes BasketGet, assigns the basket query (statements::Id::BasketLines,
// or MarkedBasketLines for the marked lines only: ONAY = 1) and opens it for
// the current customer of `dm.Cari`, taking the discount group from the open
// row: OZELGRUP1 when opened from login and the catalogue, OZELGRUP5 from
// the basket screen and order submission.
void openBasket(TDM &dm, BasketDiscountGroup group, bool markedOnly = false);

// openBasket in its two halves, for a request (docs/architecture.md,
// "Threads"): the read taken on the GUI thread, and what it gave loaded into
// BasketGet, which keeps the rows it shows until then.
Fetch basketFetch(const TDM &dm, BasketDiscountGroup group, bool markedOnly = false);
void loadBasket(TDM &dm, Fetched fetched, bool markedOnly = false);

} // namespace b2b::data
