/*
 * Runs the basket-count statement through the data module's shared BasketCount query, bound to the
 * open customer's ID, and returns the first cell.
 */
#include "app/timers/basketcounter.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

namespace b2b::timers {

int BasketCounter::count()
{
    data::Query &query = m_dm.BasketCount;
    query.close();
    query.setSql(statements::text(statements::Id::BasketCount));
    query.setParam(u"PAR", m_dm.Cari.fieldByName(u"ID"));
    query.open();
    return query.value(0, 0).toInt();
}

} // namespace b2b::timers
