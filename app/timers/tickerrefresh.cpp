/*
 * Reads the ticker statement through the shared ReklamQuery and returns the first row's
 * REKLAMTEXT, or nothing when there is no row or the text matches current.
 */
#include "app/timers/tickerrefresh.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

namespace b2b::timers {

std::optional<QString> newTickerText(data::TDM &dm, const QString &current)
{
    data::Query &query = dm.ReklamQuery;
    query.close();
    query.setSql(statements::text(statements::Id::TickerTexts));
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    query.first();
    const QString text = query.fieldByName(u"REKLAMTEXT").toString();
    if (text == current)
        return std::nullopt;
    return text;
}

} // namespace b2b::timers
