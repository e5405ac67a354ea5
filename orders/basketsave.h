#pragma once

#include "data/sql/backend.h"

#include <QDateTime>
#include <QVariant>

namespace b2b::orders {

// What Recalculate writes back of one basket line.
struct BasketLineSave {
    QVariant productId; // STOKID
    QVariant quantity;  // MIKTAR
    QVariant price;     // FIYAT
    QVariant mark;      // ONAY
};

// The AKS_BASKET_INSERT call that saves a line again as it stands: the
// customer's line of that product gets the quantity, price, mark, the line
// amount quantity × price and the date and time of `now`. The procedure's
// other parameters go as NULL, so one line's call never carries values of
// another's. `declared` is the data module's declaration of the procedure
// (taken on the GUI thread), without values.
sql::Call basketSaveCall(sql::Call declared, const QVariant &customerId, const BasketLineSave &line,
                         const QDateTime &now);

} // namespace b2b::orders
