#include "app/timers/basketcounter.h"

#include "data/datamodule.h"

namespace b2b::timers {

int BasketCounter::count()
{
    data::Query &query = m_dm.BasketCount;
    query.close();
    query.setSql(QStringLiteral("Select COUNT(ID) FROM AKS_BASKET WHERE CARIID=:PAR"));
    query.setParam(u"PAR", m_dm.Cari.fieldByName(u"ID"));
    query.open();
    return query.value(0, 0).toInt();
}

} // namespace b2b::timers
