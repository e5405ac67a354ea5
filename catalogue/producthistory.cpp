/*
 * Reopens DM.StokAnaliz with the current dealer's key and the source row's product key, and
 * returns the first row's ADI as caption.
 */
#include "catalogue/producthistory.h"

#include "data/datamodule.h"

namespace b2b::catalogue {

QString ProductHistory::open(OpeningMode mode, const data::Dataset &source)
{
    data::Query &history = m_dm.StokAnaliz;
    history.close();
    history.setParam(u"CARIID", m_dm.Cari.fieldByName(u"ID"));
    history.setParam(u"KARTID", source.fieldByName(productIdField(mode)));
    history.open();
    return history.isEmpty() ? QString() : history.value(0, u"ADI").toString();
}

} // namespace b2b::catalogue
