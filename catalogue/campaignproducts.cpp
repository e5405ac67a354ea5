#include "catalogue/campaignproducts.h"

#include "data/datamodule.h"

#include <QStringList>

namespace b2b::catalogue {

QString campaignQueryText()
{
    static const QStringList lines = {
        QStringLiteral("SELECT DISTINCT TOP 500"),
        QStringLiteral("STOK.KOD, STOK.ID, STOK.ADI,"),
        QStringLiteral("USER_PROGRAM.PROGRAM_ADI,"),
        QStringLiteral("CASE WHEN USER_PROGRAM.PROGRAM_ADI IS NULL THEN 'RESİM YOK' "
                       "ELSE 'RESİM VAR' END AS RESIMDURUM,"),
        QStringLiteral("DOVIZ.SEMBOL, DOVIZ.ID AS DOVIZID,"),
        QStringLiteral("CASE WHEN DOVIZ.ID<>1 THEN (KF.FIYAT*KURGIRIS.KURVALUE)*(1+(KDV.ORAN/100)) "
                       "ELSE (KF.FIYAT*1)*(1+(KDV.ORAN/100)) END AS DOVIZLITL,"),
        QStringLiteral("STOK.OZELALAN1, STOK.OZELALAN6,"),
        QStringLiteral("CASE WHEN STK_AYLIK.MEVCUT<=0 THEN 'VAR' ELSE 'VAR' END AS MIKTAR,"),
        QStringLiteral("G_MARKA.IZAH AS MARKA,"),
        QStringLiteral("G_BIRIM.IZAH AS BIRIM,"),
        QStringLiteral("KF.FIYAT*(1+(KDV.ORAN/100)) AS FIYATI,"),
        QStringLiteral("'KAMPANYALI' AS KAMPANYADURUMU,"),
        QStringLiteral("KDV.ORAN"),
        QStringLiteral("FROM STOK"),
        QStringLiteral("LEFT JOIN STK_FIYAT ON STK_FIYAT.STOKID=STOK.ID AND STK_FIYAT.DEFFIYAT=1 "
                       "AND STK_FIYAT.TIP='S' AND STK_FIYAT.KDVDAHIL=0"),
        QStringLiteral("LEFT JOIN KDV ON KDV.ID=STOK.KDVID"),
        QStringLiteral("LEFT JOIN DOVIZ ON DOVIZ.ID=(SELECT TOP 1 F.DOVIZID FROM STK_FIYAT F "
                       "WHERE F.TIP='S' AND F.DEFFIYAT=1 AND F.STOKID=STOK.ID ORDER BY F.ID)"),
        QStringLiteral("LEFT JOIN STK_AYLIK ON STK_AYLIK.KARTID=STOK.ID AND STK_AYLIK.AY=0 "
                       "and STK_AYLIK.YIL=0 AND STK_AYLIK.DEPOID=-2"),
        QStringLiteral("LEFT JOIN GRUP G_MARKA ON G_MARKA.ID = stok.OZELGRUP4"),
        QStringLiteral("LEFT JOIN KURGIRIS ON KURGIRIS.DOVIZID=DOVIZ.ID AND KURGIRIS.TARIH="
                       "(SELECT MAX(K.TARIH) FROM KURGIRIS K WHERE K.DOVIZID=DOVIZ.ID)"),
        QStringLiteral("LEFT JOIN GRUP G_BIRIM ON G_BIRIM.ID=(SELECT B.BIRIMID FROM STK_BIRIM B "
                       "WHERE B.STOKID=STOK.ID AND B.SIRANO=0)"),
        QStringLiteral("LEFT JOIN USER_PROGRAM ON USER_PROGRAM.RECORDID=STOK.ID "
                       "AND USER_PROGRAM.PARAMETRE=1"),
        QStringLiteral("LEFT JOIN STK_FIYAT KF ON KF.STOKID=STOK.ID AND KF.DEFFIYAT=1 "
                       "AND KF.KDVDAHIL=0 AND KF.ADIID=(SELECT G.ID FROM GRUP G "
                       "WHERE G.TIP=11 AND G.IZAH='KAMPANYA FİYATI')"),
        QStringLiteral("WHERE KF.FIYAT IS NOT NULL"),
    };
    return lines.join(u'\n');
}

void openCampaignProducts(data::TDM &dm)
{
    data::Query &campaign = dm.FirsatUrunleri;
    campaign.close();
    campaign.setSql(campaignQueryText());
    campaign.open();
}

std::optional<RowColors> campaignRowColors(const QString &stockState)
{
    if (stockState == u"VAR")
        return RowColors{QColor(255, 250, 205), Qt::black};
    if (stockState == u"YOK")
        return RowColors{QColor(233, 150, 122), Qt::black};
    return std::nullopt;
}

} // namespace b2b::catalogue
