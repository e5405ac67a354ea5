#include "basketquery.h"

#include "data/datamodule.h"

#include <QStringList>

namespace b2b::data {

QString basketQueryText()
{
    // Kept line by line as the statement is maintained; the DISTINCT folds
    // the rows the price join repeats.
    static const QStringList lines = {
        QStringLiteral("SELECT DISTINCT"),
        QStringLiteral("AKS_BASKET.ID,AKS_BASKET.STOKID,AKS_BASKET.CARIID,AKS_BASKET.MIKTAR,AKS_"
                       "BASKET.FIYAT,"),
        QStringLiteral("(AKS_BASKET.FIYAT/(1+(KDV.ORAN/100))) AS KDVSIZFIYAT,"),
        QStringLiteral(
            "AKS_BASKET.TARIH,AKS_BASKET.SAAT,AKS_BASKET.BEKLET,AKS_BASKET.ONAY,AKS_BASKET.TUTAR,"),
        QStringLiteral("KDV.ORAN,"),
        QStringLiteral("STOK.KOD AS KODU,STOK.ADI AS STOKADI,"),
        QStringLiteral("AKS_BASKET.FIYAT/(1+(KDV.ORAN/100))*AKS_BASKET.MIKTAR AS STOKTOPLAM,"),
        QStringLiteral("COALESCE(I.ISKONTO1,0) AS ISKONTO1,"),
        QStringLiteral("COALESCE(I.ISKONTO2,0) AS ISKONTO2,"),
        QStringLiteral("(((AKS_BASKET.FIYAT/(1+(KDV.ORAN/100)))*COALESCE(I.ISKONTO1,0)/"
                       "100))*AKS_BASKET.MIKTAR AS ISK1TOPLAM,"),
        QStringLiteral("((AKS_BASKET.FIYAT/(1+(KDV.ORAN/100)))-(((AKS_BASKET.FIYAT/(1+(KDV.ORAN/"
                       "100)))*COALESCE(I.ISKONTO1,0)/100)))*(COALESCE(I.ISKONTO2,0)/"
                       "100)*AKS_BASKET.MIKTAR AS ISK2TOPLAM,"),
        QStringLiteral("(AKS_BASKET.FIYAT-(AKS_BASKET.FIYAT/(1+(KDV.ORAN/100))))*AKS_BASKET.MIKTAR "
                       "AS KDVTOPLAM"),
        QStringLiteral("FROM AKS_BASKET"),
        QStringLiteral("LEFT JOIN STOK on STOK.ID=AKS_BASKET.STOKID"),
        QStringLiteral(
            "LEFT JOIN STK_FIYAT F ON F.STOKID=STOK.ID AND F.KDVDAHIL=1 AND F.DEFFIYAT=1"),
        QStringLiteral(
            "LEFT JOIN ISKMATRIS_GRUP I ON I.STOKGRUPID=STOK.OZELGRUP8 AND I.CARIGRUPID=:CGI"),
        QStringLiteral("LEFT JOIN KDV ON KDV.ID=STOK.KDVID"),
        QStringLiteral("WHERE AKS_BASKET.CARIID=:CID"),
    };
    return lines.join(u'\n');
}

QString markedBasketQueryText()
{
    return basketQueryText() + QStringLiteral(" AND AKS_BASKET.ONAY=1");
}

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
    dm.BasketGet.setSql(markedOnly ? markedBasketQueryText() : basketQueryText());
    dm.BasketGet.setParam(u"CID", dm.Cari.fieldByName(u"ID"));
    dm.BasketGet.setParam(u"CGI", dm.Cari.fieldByName(groupField));
    dm.BasketGet.open();
}

} // namespace b2b::data
