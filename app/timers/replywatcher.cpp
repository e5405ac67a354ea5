/*
 * Counts the open customer's answered messages with one query and keeps the highest count seen, so
 * that poll reports only a rise above it.
 */
#include "app/timers/replywatcher.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

namespace b2b::timers {

int ReplyWatcher::countAnswers()
{
    data::Query &query = m_dm.Oneri_Sikayet_Kontrol;
    query.close();
    query.setSql(statements::text(statements::Id::NewReplies));
    // The customer's ID binds as an integer and the name as text.
    query.setParam(u"ID", m_dm.Cari.fieldByName(u"ID").toInt());
    query.setParam(u"NM", m_dm.Cari.fieldByName(u"ADI").toString());
    query.open();
    return query.value(0, 0).toInt();
}

void ReplyWatcher::start()
{
    m_known = countAnswers();
}

bool ReplyWatcher::poll()
{
    const int answers = countAnswers();
    // Known 5: a count of 4 or 5 is no news and leaves m_known as it is; 6 reports news and
    // becomes the known count.
    if (answers <= m_known)
        return false;
    m_known = answers;
    return true;
}

} // namespace b2b::timers
