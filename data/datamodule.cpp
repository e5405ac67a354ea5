#include "datamodule.h"

#include "data/basketquery.h"
#include "data/fielddef.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace b2b::data {

namespace {

// "NAME1 type; NAME2 type; ..." for a run of names sharing one type.
QString group(const QString &type, const QStringList &names)
{
    QStringList entries;
    for (const QString &name : names)
        entries.append(name + u' ' + type);
    return entries.join(QStringLiteral("; ")) + QStringLiteral("; ");
}

// NAME1..NAMEn with a shared stem, e.g. numbered(u"@SFIELD", 1, 10).
QStringList numbered(const QString &stem, int from, int to, const QString &suffix = {})
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names.append(stem + QString::number(i) + suffix);
    return names;
}

QList<sql::ParamSpec> searchParams(int words)
{
    const QStringList fields = words == 1 ? QStringList{QStringLiteral("@SFIELD")}
                                          : numbered(QStringLiteral("@SFIELD"), 1, words);
    return parseParamList(QString(u"@RETURN_VALUE int return; @carigrupid int; "
                                  + group(QStringLiteral("bytetext(200)"), fields)));
}

QList<sql::ParamSpec> basketInsertParams()
{
    return parseParamList(QString(
        u"@INSUPD smallint; @cariid int; @stokid int; @tarih datetime; @saat datetime; "
        u"@miktar decimal(18,6); @fiyat decimal(18,6); @tutar decimal(18,6); @onay int; @beklet "
        u"int; "
        u"@KDVDURUM bool; "
        + group(QStringLiteral("decimal(18,6)"), numbered(QStringLiteral("@ISKONTO"), 1, 5))
        + u"@KAMPANYAFIYAT decimal(18,6); @ISKONTOLUFIYAT decimal(18,6); @KDVORAN decimal(18,6); "
          u"@RETURNSTKHARID int inout"));
}

QList<sql::ParamSpec> orderHeaderParams()
{
    return parseParamList(QString(
        u"@TIP smallint; @FISNO bytetext(15); @FISTAR datetime; @FISSAAT datetime; "
        u"@KDVDAHIL smallint; @KDVDAHILISK smallint; @CARIID int; @DOVIZUSETIP smallint; "
        u"@VADESI datetime; @OTPLANID int; @DEPOID int; "
        u"@STOKTOPLAM decimal(18,4); @HIZMETTOPLAM decimal(18,4); @KALEMISKTOPLAM decimal(18,4); "
        u"@KALEMKDVTOPLAM decimal(18,4); @ISKORAN1 decimal(5,2); @ISKTUTAR1 decimal(18,4); "
        u"@ISKORAN2 decimal(5,2); @ISKTUTAR2 decimal(18,4); @ARATOPLAM decimal(18,4); "
        u"@FISKDVTUTARI decimal(18,4); @GENELTOPLAM decimal(18,4); @KUR_RAPOR decimal(10,6); "
        u"@GENELTOPLAM_RAPOR decimal(18,4); @CARIADI bytetext(60); @ADRES1 bytetext(40); "
        u"@ADRES2 bytetext(40); @ULKE bytetext(20); @SEHIR bytetext(20); @ILCE bytetext(20); "
        u"@POSTAKODU bytetext(10); @VERGINO bytetext(20); @VERGIDAIRESI bytetext(20); "
        u"@BASILDI smallint; @DOVIZLIHARCOUNT smallint; @OZELGRUP1 int; @OZELGRUP2 int; "
        u"@OZELALAN1 bytetext(40); @OZELGRUP3 int; @OZELGRUP4 int; @OZELGRUP5 int; "
        + group(QStringLiteral("bytetext(40)"), numbered(QStringLiteral("@OZELALAN"), 2, 5))
        + u"@PLASIYERID int; @DOVIZID int; @SUBEID int; @YETKIKODID int; @ODURUMU smallint; "
          u"@RETURNID int inout"));
}

QList<sql::ParamSpec> orderLineParams()
{
    return parseParamList(QString(
        u"@RETURN_VALUE int return; @SIRANO smallint; @SIPFISTIP smallint; @SIPFISID int; "
        u"@FISTAR datetime; @KARTTIPI bytetext(1); @KARTID int; @BARKODID int; @MIKTAR "
        u"decimal(18,3); "
        u"@BIRIMID int; @BIRIM1KATSAYI decimal(18,3); @BIRIM2KATSAYI decimal(18,3); "
        u"@BIRIM3KATSAYI decimal(18,3); @FIYAT decimal(18,6); @DFIYAT decimal(18,6); @DOVIZID int; "
        u"@KUR_YEREL decimal(10,6); @KUR_RAPOR decimal(10,6); @TUTAR decimal(18,4); "
        u"@DTUTAR decimal(18,4); @KDVORANI decimal(5,2); @KDVMATRAHI decimal(18,4); "
        u"@KDVTUTARI decimal(18,4); "
        + group(QStringLiteral("decimal(5,2)"), numbered(QStringLiteral("@ISKONTO"), 1, 5))
        + group(QStringLiteral("decimal(18,4)"),
                numbered(QStringLiteral("@ISKONTO"), 1, 5, QStringLiteral("TUTAR")))
        + u"@FISISK1TUTAR decimal(18,4); @FISISK2TUTAR decimal(18,4); @OTPLANID int; "
          u"@VADE_TARIHI datetime; @DEPOID int; @TESLIM_ED_MIKTAR decimal(18,6); "
          u"@TESLIMEDILDI smallint; @PLAN_TESLIM_TAR datetime; @RESERVE smallint; @OZELGRUP1 int; "
          u"@OZELGRUP2 int; @OZELALAN1 bytetext(40); @OZELALAN2 bytetext(40); "
          u"@ACIKLAMA bytetext(100); @SUBEID int; @YETKIKODID int; @OWNER_STOK_ID int; "
          u"@OWNER_TREE_ID int; @RETURNID int inout"));
}

QList<sql::ParamSpec> userRegParams()
{
    return parseParamList(u"@INSUPD smallint; @CARIID int; @SIRANO int; @MAC text(50); "
                          u"@HDDSERIAL text(50); @PASSWORD text(50); @DURUM smallint; "
                          u"@ADISOYADI text(50)");
}

// The nineteen columns every catalogue source returns.
QString productRowFields(bool advert)
{
    return QStringLiteral("KOD text(100); ID identity; ADI text(150); OZELALAN1 text(40); "
                          "OZELALAN6 text(40); MARKA text(40); BIRIM text(40); "
                          "FIYATI decimal(18,6); SEMBOL text(5); PROGRAM_ADI text(255); "
                          "RESIMDURUM bytetext(9) ro; DOVIZLITL decimal(29,12) ro; "
                          "KAMPANYADURUMU bytetext(10) ro; ORAN decimal(5,2); DOVIZID identity; ")
           + (advert ? QStringLiteral("MIKTAR bytetext(7) ro; ISKONTO decimal(5,2) ro; "
                                      "ISKONTOLUSU decimal(38,8) ro; ISKONTO2 decimal(5,2) ro")
                     : QStringLiteral("MIKTAR bytetext(20) ro; ISKONTO decimal(5,2); "
                                      "ISKONTOLUSU decimal(29,12) ro; ISKONTO2 decimal(5,2)"));
}

QStringList cariAylikColumns()
{
    QStringList columns = {QStringLiteral("KARTID"), QStringLiteral("DOVIZID"),
                           QStringLiteral("YIL"), QStringLiteral("AY"), QStringLiteral("SUBEID")};
    for (const char *kind : {"DEVIR", "NAKIT", "CEK", "SENET", "FATURA", "DEKONT", "BANKA"}) {
        for (const char *side : {"_BORC", "_ALACAK"}) {
            for (const char *currency : {"", "_YEREL", "_RAPOR"})
                columns.append(QLatin1StringView(kind) + QLatin1StringView(side)
                               + QLatin1StringView(currency));
        }
    }
    return columns;
}

QString cariAylikFields()
{
    QStringList kindColumns = cariAylikColumns().mid(5);
    kindColumns += {QStringLiteral("FIRMAKREDI_BORC"), QStringLiteral("FIRMAKREDI_BORC_YEREL"),
                    QStringLiteral("FIRMAKREDI_BORC_RAPOR")};
    return QStringLiteral("KARTID int; DOVIZID int; YIL smallint; AY smallint; SUBEID int; ")
           + group(QStringLiteral("decimal(18,4)"), kindColumns)
           + group(QStringLiteral("decimal(25,4) ro"),
                   {QStringLiteral("BORC_TUTAR"), QStringLiteral("BORC_TUTAR_YEREL"),
                    QStringLiteral("BORC_TUTAR_RAPOR")})
           + group(QStringLiteral("decimal(24,4) ro"),
                   {QStringLiteral("ALACAK_TUTAR"), QStringLiteral("ALACAK_TUTAR_YEREL"),
                    QStringLiteral("ALACAK_TUTAR_RAPOR")})
           + QStringLiteral("TOTAL float calc \"#.00 TL\"");
}

QString cariAylikStatement()
{
    QStringList columns = cariAylikColumns();
    columns += {QStringLiteral("FIRMAKREDI_BORC"),       QStringLiteral("FIRMAKREDI_BORC_YEREL"),
                QStringLiteral("FIRMAKREDI_BORC_RAPOR"), QStringLiteral("BORC_TUTAR"),
                QStringLiteral("BORC_TUTAR_YEREL"),      QStringLiteral("BORC_TUTAR_RAPOR"),
                QStringLiteral("ALACAK_TUTAR"),          QStringLiteral("ALACAK_TUTAR_YEREL"),
                QStringLiteral("ALACAK_TUTAR_RAPOR")};
    return QStringLiteral("SELECT ") + columns.join(u',')
           + QStringLiteral(" from CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:ID");
}

QString orderHeaderFields()
{
    const QString money = QStringLiteral("decimal(18,4) \"#,##0.00 TL\"");
    return QStringLiteral("ID identity; ")
           + group(QStringLiteral("smallint"), {u"TIP"_s, u"DOVIZUSETIP"_s, u"DOVIZLIHARCOUNT"_s})
           + group(QStringLiteral("int"),
                   QStringList{u"CARIID"_s, u"OTPLANID"_s, u"DEPOID"_s}
                       + numbered(u"OZELGRUP"_s, 1, 5)
                       + QStringList{u"PLASIYERID"_s, u"DOVIZID"_s, u"IRSALIYEID"_s, u"FATURAID"_s,
                                     u"SUBEID"_s, u"YETKIKODID"_s}
                       + numbered(u"GENELGRUP"_s, 1, 5))
           + group(QStringLiteral("bool"),
                   {u"KDVDAHIL"_s, u"KDVDAHILISK"_s, u"BASILDI"_s, u"ONODEMELISIPARIS"_s})
           + group(QStringLiteral("datetime"), {u"FISTAR"_s, u"FISSAAT"_s, u"VADESI"_s})
           + group(money,
                   {u"STOKTOPLAM"_s, u"HIZMETTOPLAM"_s, u"KALEMISKTOPLAM"_s, u"KALEMKDVTOPLAM"_s,
                    u"ARATOPLAM"_s, u"FISKDVTUTARI"_s, u"GENELTOPLAM"_s})
           + group(QStringLiteral("decimal(18,4)"),
                   {u"ISKTUTAR1"_s, u"ISKTUTAR2"_s, u"GENELTOPLAM_RAPOR"_s, u"GENELTOPLAM_CARI"_s,
                    u"OTVTOPLAMI"_s})
           + group(QStringLiteral("decimal(5,2)"), {u"ISKORAN1"_s, u"ISKORAN2"_s})
           + group(QStringLiteral("decimal(10,6)"), {u"KUR_RAPOR"_s, u"KUR_VALUE"_s})
           + QStringLiteral(
               "FISNO text(15); CARIADI text(60); ADRESKODU text(20); ADRES1 text(40); "
               "ADRES2 text(40); SEMT text(20); ILCE text(20); SEHIR text(40); ULKE text(40); "
               "POSTAKODU text(10); BOLGEKODU text(40); TELEFON1 text(30); TELEFON2 text(30); "
               "FAX text(30); GSM text(30); MAIL text(50); URL text(50); ENLEM text(10); "
               "BOYLAM text(10); VERGINO text(20); VERGIDAIRESI text(20); ")
           + group(QStringLiteral("text(40)"), numbered(u"OZELALAN"_s, 1, 5))
           + QStringLiteral("NOTLAR longtext");
}

QString orderLineFields()
{
    const QString price = QStringLiteral("\"#,##0.00 TL\"");
    return QStringLiteral("ID identity; ")
           + group(QStringLiteral("smallint"), {u"SIRANO"_s, u"FISTIP"_s})
           + group(QStringLiteral("int"),
                   QStringList{u"FISID"_s, u"KARTID"_s, u"BARKODID"_s, u"BIRIMID"_s, u"DOVIZID"_s,
                               u"OTPLANID"_s, u"DEPOID"_s, u"OZELGRUP1"_s, u"OZELGRUP2"_s,
                               u"OWNER_STOK_ID"_s, u"OWNER_TREE_ID"_s, u"OTVID"_s, u"OTVHARID"_s,
                               u"TEKLIFID"_s, u"TEKLIFHARID"_s, u"SUBEID"_s, u"YETKIKODID"_s}
                       + numbered(u"GENELGRUP"_s, 1, 5))
           + group(QStringLiteral("bool"), {u"TESLIMEDILDI"_s, u"RESERVE"_s})
           + group(QStringLiteral("datetime"),
                   {u"FISTAR"_s, u"VADE_TARIHI"_s, u"PLAN_TESLIM_TAR"_s, u"TEKLIFTAR"_s})
           + group(QStringLiteral("decimal(18,6)"),
                   {u"MIKTAR"_s, u"TESLIM_ED_MIKTAR"_s, u"DEVIR_TESLIM_ED_MIKTAR"_s})
           + group(QStringLiteral("decimal(18,6) ") + price, {u"FIYAT"_s, u"DFIYAT"_s})
           + group(QStringLiteral("decimal(10,6) ") + price, {u"KUR_YEREL"_s, u"KUR_RAPOR"_s})
           + group(QStringLiteral("decimal(18,4) ") + price,
                   {u"TUTAR"_s, u"DTUTAR"_s, u"KDVMATRAHI"_s})
           + group(QStringLiteral("decimal(18,4)"),
                   QStringList{u"KDVTUTARI"_s} + numbered(u"ISKONTO"_s, 1, 5, u"TUTAR"_s)
                       + QStringList{u"FISISK1TUTAR"_s, u"FISISK2TUTAR"_s, u"OTVMATRAHI"_s,
                                     u"OTVTUTARI"_s, u"OTVINDIRIMI"_s})
           + group(QStringLiteral("decimal(18,3)"), numbered(u"BIRIM"_s, 1, 3, u"KATSAYI"_s))
           + group(QStringLiteral("decimal(5,2)"),
                   QStringList{u"KDVORANI"_s} + numbered(u"ISKONTO"_s, 1, 5))
           + QStringLiteral(
               "KARTTIPI text(1); OZELALAN1 text(40); OZELALAN2 text(40); ACIKLAMA text(100); "
               "TEKLIFNO text(15); STOKADI text(150) ro");
}

QString stokAnalizStatement()
{
    static const QStringList lines = {
        QStringLiteral("SELECT"),
        QStringLiteral("F.FISNO,"),
        QStringLiteral("F.FISTAR,"),
        QStringLiteral("S.KOD,"),
        QStringLiteral("S.ADI,"),
        QStringLiteral("ST.MIKTAR,"),
        QStringLiteral("ST.FIYAT,"),
        QStringLiteral("ST.TUTAR,"),
        QStringLiteral("CASE WHEN ST.KDVDAHIL=0 THEN"),
        QStringLiteral("DBO.GET_ISKONTOLU_FIYAT(ST.TUTAR,G.ISKONTO1,G.ISKONTO2,G.ISKONTO3,G."
                       "ISKONTO4,G.ISKONTO5)*(1+(ST.KDVORANI/100))"),
        QStringLiteral("ELSE "
                       "DBO.GET_ISKONTOLU_FIYAT(ST.TUTAR,ST.ISKONTO1,ST.ISKONTO2,ST.ISKONTO3,ST."
                       "ISKONTO4,ST.ISKONTO5) END AS NETTUTAR,"),
        QStringLiteral("G.ISKONTO1,"),
        QStringLiteral("G.ISKONTO2,"),
        QStringLiteral("G.ISKONTO3,"),
        QStringLiteral("G.ISKONTO4,"),
        QStringLiteral("G.ISKONTO5"),
        QStringLiteral("FROM STK_FIS_HAR ST"),
        QStringLiteral("LEFT JOIN FATURA F ON F.ID=ST.FATFISID"),
        QStringLiteral("LEFT JOIN STOK S ON S.ID=ST.KARTID "),
        QStringLiteral("LEFT JOIN CARI C ON C.ID=ST.CARIID"),
        QStringLiteral(
            "LEFT JOIN ISKMATRIS_GRUP G ON G.CARIGRUPID=C.OZELGRUP1 AND G.STOKGRUPID=S.OZELGRUP1"),
        QStringLiteral("WHERE ST.KARTTIPI='S'"),
        QStringLiteral("AND ST.CARIID=:CARIID AND ST.KARTID=:KARTID"),
    };
    return lines.join(u'\n');
}

} // namespace

TDM::TDM(Connection::BackendFactory backendFactory, QObject *parent)
    : QObject(parent)
    , ByteData(std::move(backendFactory), this)
    , General(ByteData, QStringLiteral("General"), this)
    , Cari(ByteData, QStringLiteral("Cari"), this)
    , TESTARA(ByteData, QStringLiteral("TESTARA"), QStringLiteral("stoksearch"), searchParams(1),
              this)
    , cumleayir(ByteData, QStringLiteral("cumleayir"), QStringLiteral("stoksearchALL"),
                searchParams(10), this)
    , categorysearch(ByteData, QStringLiteral("categorysearch"),
                     QStringLiteral("stoksearchCATEGORY"), searchParams(9), this)
    , BasketInsert(ByteData, QStringLiteral("BasketInsert"), QStringLiteral("AKS_BASKET_INSERT"),
                   basketInsertParams(), this)
    , BasketGet(ByteData, QStringLiteral("BasketGet"), this)
    , SiparisMaster(ByteData, QStringLiteral("SiparisMaster"),
                    QStringLiteral("MB_SIPARIS_INSERT_MT_B2B"), orderHeaderParams(), this)
    , SiparisDetail(ByteData, QStringLiteral("SiparisDetail"),
                    QStringLiteral("MB_SIPARIS_INSUPD_DT"), orderLineParams(), this)
    , CariAylik(ByteData, QStringLiteral("CariAylik"), this)
    , FirsatUrunleri(ByteData, QStringLiteral("FirsatUrunleri"), this)
    , UserLogin(ByteData, QStringLiteral("UserLogin"), this)
    , UserReg(ByteData, QStringLiteral("UserReg"), QStringLiteral("AKS_B2BUSER_INSUPD"),
              userRegParams(), this)
    , BasketCount(ByteData, QStringLiteral("BasketCount"), this)
    , GetSiparis(ByteData, QStringLiteral("GetSiparis"), this)
    , GetSiparisDt(ByteData, QStringLiteral("GetSiparisDt"), this)
    , StokAnaliz(ByteData, QStringLiteral("StokAnaliz"), this)
    , Reklam(ByteData, QStringLiteral("Reklam"), this)
    , reklamurun(ByteData, QStringLiteral("reklamurun"), QStringLiteral("reklamsearch"),
                 parseParamList(u"@carigrupid int; @SFIELD int"), this)
    , ReklamQuery(ByteData, QStringLiteral("ReklamQuery"), this)
    , Oneri_Sikayet_Kontrol(ByteData, QStringLiteral("Oneri_Sikayet_Kontrol"), this)
    , bkontrol(ByteData, QStringLiteral("bkontrol"), this)
{
    declareFields();
    linkDetails();
    // A criteria search over the whole catalogue may run for hours on a
    // large ERP; every other command keeps the installation's time-out.
    categorysearch.setCommandTimeout(50000);

    // Statements the module holds from the start; their users may replace them.
    CariAylik.setSql(cariAylikStatement());
    GetSiparis.setSql(QStringLiteral("SELECT * FROM SIPARIS WHERE IRSALIYEID=-1 AND FATURAID=-1"));
    GetSiparisDt.setSql(
        QStringLiteral("select *,(SELECT ADI FROM STOK WHERE STOK.ID=SIP_HAR.KARTID) AS STOKADI "
                       "FROM SIP_HAR where FISID=:ID"));
    StokAnaliz.setSql(stokAnalizStatement());
    Reklam.setSql(
        QStringLiteral("select * from AKS_PARAMETRE WHERE START IS NULL AND FINISH IS NULL"));
    Oneri_Sikayet_Kontrol.setSql(QStringLiteral(
        "SELECT COUNT(ID) FROM B2B_ONERI_SIKAYET WHERE CARIID=:ID AND USERNAME=:NM AND ISNEW=1"));
}

void TDM::declareFields()
{
    const QList<FieldDef> productRow = parseFieldList(productRowFields(false));
    TESTARA.setFieldList(productRow);
    cumleayir.setFieldList(productRow);
    categorysearch.setFieldList(productRow);
    reklamurun.setFieldList(parseFieldList(productRowFields(true)));

    BasketGet.setFieldList(parseFieldList(
        u"ID identity; STOKID int; CARIID int; MIKTAR decimal(18,6); FIYAT decimal(18,6); "
        u"KDVSIZFIYAT decimal(35,17) ro; TARIH datetime; SAAT datetime; BEKLET int; ONAY int; "
        u"TUTAR decimal(18,6); ORAN decimal(5,2); KODU text(100); STOKADI text(150); "
        u"STOKTOPLAM decimal(38,7) ro; ISKONTO1 decimal(5,2) ro; ISKONTO2 decimal(5,2) ro; "
        u"ISK1TOPLAM decimal(38,6) ro; ISK2TOPLAM decimal(38,6) ro; KDVTOPLAM decimal(38,6) ro"));
    BasketGet.setUpdateTarget(QStringLiteral("AKS_BASKET"), QStringLiteral("ID"),
                              {u"STOKID"_s, u"CARIID"_s, u"MIKTAR"_s, u"FIYAT"_s, u"TARIH"_s,
                               u"SAAT"_s, u"BEKLET"_s, u"ONAY"_s, u"TUTAR"_s});
    // The stored line amount always follows the quantity.
    BasketGet.setBeforePostHandler([](Dataset &basket) {
        basket.setFieldValue(u"TUTAR",
                             QVariant::fromValue(basketLineAmount(basket.fieldByName(u"MIKTAR"),
                                                                  basket.fieldByName(u"FIYAT"))));
    });

    CariAylik.setFieldList(parseFieldList(cariAylikFields()));
    CariAylik.setCalcFieldsHandler([](Dataset &balance, int row) {
        balance.setCalculatedValue(row, u"TOTAL",
                                   balance.value(row, u"BORC_TUTAR").toDouble()
                                       - balance.value(row, u"ALACAK_TUTAR").toDouble());
    });

    FirsatUrunleri.setFieldList(parseFieldList(
        u"KOD text(100); ID identity; ADI text(150); PROGRAM_ADI text(255); SEMBOL text(5); "
        u"DOVIZID identity; DOVIZLITL decimal(29,12) ro \"#.00 TL\"; OZELALAN1 text(40); "
        u"OZELALAN6 text(40); MIKTAR bytetext(3) ro; MARKA text(40); BIRIM text(40); "
        u"FIYATI decimal(18,6); RESIMDURUM bytetext(9) ro; ORAN decimal(5,2)"));

    GetSiparis.setFieldList(parseFieldList(orderHeaderFields()));
    GetSiparisDt.setFieldList(parseFieldList(orderLineFields()));

    StokAnaliz.setFieldList(parseFieldList(
        QString(u"FISNO text(15); FISTAR datetime \"dd.mm.yyyyy\"; KOD text(100); ADI text(150); "
                u"MIKTAR decimal(18,6) \"##.## Adet\"; TUTAR decimal(18,4) \"#,##0.00\"; "
                u"NETTUTAR decimal(29,12) ro \"#,##0.00\"; "
                + group(u"decimal(5,2)"_s, numbered(u"ISKONTO"_s, 1, 5))
                + u"FIYAT decimal(18,6) \"#,##0.00\"")));

    Reklam.setFieldList(parseFieldList(u"ID identity; ISSTOK bool; STOKID int; DETAIL longtext; "
                                       u"START datetime; FINISH datetime; TIMING int; PIC blob; "
                                       u"REMOVE bool"));
}

void TDM::linkDetails()
{
    CariAylik.setMaster(&Cari, QStringLiteral("ID"), QStringLiteral("ID"));
    GetSiparisDt.setMaster(&GetSiparis, QStringLiteral("ID"), QStringLiteral("ID"));
}

double TDM::customerBalance() const
{
    return CariAylik.isOpen() ? CariAylik.fieldByName(u"TOTAL").toDouble() : 0.0;
}

} // namespace b2b::data
