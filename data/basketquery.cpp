#include "basketquery.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

namespace b2b::data {

sql::Decimal basketLineAmount(const QVariant &quantity, const QVariant &price)
{
    constexpr int kAmountScale = 6;
    return (sql::Decimal::fromVariant(quantity) * sql::Decimal::fromVariant(price))
        .rescaled(kAmountScale);
}

void openBasket(TDM &dm, BasketDiscountGroup group, bool markedOnly)
{
    const QString groupField = group == BasketDiscountGroup::OzelGrup1
                                   ? QStringLiteral("OZELGRUP1")
                                   : QStringLiteral("OZELGRUP5");
    dm.BasketGet.close();
    dm.BasketGet.setSql(statements::text(markedOnly ? statements::Id::MarkedBasketLines
                                                    : statements::Id::BasketLines));
    dm.BasketGet.setParam(u"CID", dm.Cari.fieldByName(u"ID"));
    dm.BasketGet.setParam(u"CGI", dm.Cari.fieldByName(groupField));
    dm.BasketGet.open();
}

} // namespace b2b::data
