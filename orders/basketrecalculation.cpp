#include "orders/basketrecalculation.h"

#include "data/statements/catalogue.h"

namespace b2b::orders {

namespace {

// The stored value still the one read: the condition's first alternative
// compares it with the value, the second says IS NULL. Decimals are read at
// the column's six places; the embedded database keeps a REAL that may carry
// more, so the stored value is compared as it reads.
int unchanged(QStringView column, const QVariant &read, sql::ParameterList &params)
{
    if (!read.isValid() || read.isNull())
        return 1;
    params.bind(column, read);
    return 0;
}

} // namespace

sql::Call lineRecalculationCall(const QVariant &customerId, const ReadBasketLine &line,
                                const QDateTime &now)
{
    sql::ParameterList params;
    params.bind(u"TARIH", QDateTime(now.date(), QTime(0, 0)));
    params.bind(u"SAAT", now);
    params.bind(u"ID", line.id);
    params.bind(u"CARIID", customerId);
    statements::Shape shape;
    shape.alternatives = {unchanged(u"MIKTAR", line.quantity, params),
                          unchanged(u"FIYAT", line.price, params),
                          unchanged(u"ONAY", line.mark, params)};
    return sql::Call::statement(statements::text(statements::Id::BasketLineRecalculation, shape),
                                params);
}

} // namespace b2b::orders
