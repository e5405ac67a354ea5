#pragma once

#include "data/sql/backend.h"

#include <QDateTime>
#include <QVariant>

namespace b2b::orders {

// A basket line as the basket screen read it.
struct ReadBasketLine {
    QVariant id;       // ID
    QVariant quantity; // MIKTAR
    QVariant price;    // FIYAT
    QVariant mark;     // ONAY
};

// "Yeniden Hesapla" of one line: the line amount follows its quantity and
// price again, and the line takes the date and time of `now`. The update
// holds only while the customer's line still has the quantity, price and
// mark the screen read: it changes no row when the line is gone or another
// client of the customer changed it in between, so a stale screen never
// writes its old values over theirs.
sql::Call lineRecalculationCall(const QVariant &customerId, const ReadBasketLine &line,
                                const QDateTime &now);

} // namespace b2b::orders
