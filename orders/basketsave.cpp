/*
 * Fills one line's values into the declared call, which is taken by value, and returns it; the
 * caller's declaration stays without values.
 */
#include "orders/basketsave.h"

#include "data/basketquery.h"

namespace b2b::orders {

sql::Call basketSaveCall(sql::Call declared, const QVariant &customerId, const BasketLineSave &line,
                         const QDateTime &now)
{
    sql::ParameterList &params = declared.params;
    params.set(u"@INSUPD", 0); // update the customer's existing line of the product
    params.set(u"@tarih", QDateTime(now.date(), QTime(0, 0)));
    params.set(u"@saat", now);
    params.set(u"@cariid", customerId);
    params.set(u"@stokid", line.productId);
    params.set(u"@miktar", line.quantity);
    params.set(u"@fiyat", line.price);
    // The line amount is worked out here from the quantity and price rather than taken from the
    // screen.
    params.set(u"@tutar", QVariant::fromValue(data::basketLineAmount(line.quantity, line.price)));
    params.set(u"@onay", line.mark);
    return declared;
}

} // namespace b2b::orders
