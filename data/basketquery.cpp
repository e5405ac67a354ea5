/*
 * Builds and loads the basket query. openBasket does everything in one call. basketFetch and
 * loadBasket split it so the read description is taken from dm on the GUI thread, and the fetched
 * rows are applied to BasketGet only later.
 */
#include "basketquery.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

namespace b2b::data {

sql::Decimal basketLineAmount(const QVariant &quantity, const QVariant &price)
{
    // Six decimals match the column; for example 3 × 1.25 is rescaled to 3.750000.
    constexpr int kAmountScale = 6;
    return (sql::Decimal::fromVariant(quantity) * sql::Decimal::fromVariant(price))
        .rescaled(kAmountScale);
}

namespace {

QString basketStatement(bool markedOnly)
{
    return statements::text(markedOnly ? statements::Id::MarkedBasketLines
                                       : statements::Id::BasketLines);
}

} // namespace

void openBasket(TDM &dm, BasketDiscountGroup group, bool markedOnly)
{
    // The read is described before closing, from the open Cari row and BasketGet's settings.
    const Fetch read = basketFetch(dm, group, markedOnly);
    // A read that fails leaves no rows of the basket before.
    dm.BasketGet.close();
    // Runs the read before loading, so an exception here leaves BasketGet closed.
    loadBasket(dm, read.run(dm.ByteData), markedOnly);
}

Fetch basketFetch(const TDM &dm, BasketDiscountGroup group, bool markedOnly)
{
    // Any group other than OzelGrup1 reads OZELGRUP5.
    const QString groupField = group == BasketDiscountGroup::OzelGrup1
                                   ? QStringLiteral("OZELGRUP1")
                                   : QStringLiteral("OZELGRUP5");
    sql::ParameterList params;
    params.bind(u"CID", dm.Cari.fieldByName(u"ID"));
    params.bind(u"CGI", dm.Cari.fieldByName(groupField));
    // BasketGet's time-out and row layout go with the read, so the rows come back in the shape
    // loadBasket applies.
    return {sql::Call::statement(basketStatement(markedOnly), params),
            dm.BasketGet.commandTimeout(), dm.BasketGet.rowLayout()};
}

void loadBasket(TDM &dm, Fetched fetched, bool markedOnly)
{
    // Sets the same statement text basketFetch used, so BasketGet's SQL matches the rows it
    // receives.
    dm.BasketGet.setSql(basketStatement(markedOnly));
    dm.BasketGet.applyFetch(std::move(fetched));
}

} // namespace b2b::data
