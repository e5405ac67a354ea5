/*
 * Builds the data module: one Connection and the named Query and StoredProc datasets the screens
 * share, each given the connection, its object name and, for stored procedures, the catalogue
 * entry it calls. The constructor then declares each dataset's fields from declaration strings,
 * installs the two row handlers, links the two master-detail pairs and loads the statements some
 * queries start with. The helpers in the anonymous namespace assemble those declaration strings,
 * entries of a name, a type, optional flags and an optional quoted format separated by semicolons,
 * from literals and declarationGroup pieces.
 */
#include "datamodule.h"

#include "data/basketquery.h"
#include "data/fielddef.h"
#include "data/statements/catalogue.h"
#include "data/statements/declarations.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace b2b::data {

namespace {

using statements::declarationGroup;
using statements::numberedNames;

// The nineteen columns every catalogue source returns.
QString productRowFields(bool advert)
{
    // Both variants share their first fifteen columns and differ in the last four: the advert one
    // has MIKTAR as bytetext(7) rather than bytetext(20), ISKONTOLUSU as decimal(38,8) rather than
    // decimal(29,12), and marks ISKONTO and ISKONTO2 ro as well.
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

// The movement columns of CARI_AYLIK: each kind, each side, each currency.
QStringList cariAylikKindColumns()
{
    // 7 kinds times 2 sides times 3 currency suffixes gives 42 names with the kind outermost, so
    // the list starts DEVIR_BORC, DEVIR_BORC_YEREL, DEVIR_BORC_RAPOR, DEVIR_ALACAK and ends
    // BANKA_ALACAK_RAPOR.
    QStringList columns;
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
    // The three FIRMAKREDI columns have a BORC side only, so they are appended by hand after the
    // generated 42, giving 45 columns of decimal(18,4).
    QStringList kindColumns = cariAylikKindColumns();
    kindColumns += {QStringLiteral("FIRMAKREDI_BORC"), QStringLiteral("FIRMAKREDI_BORC_YEREL"),
                    QStringLiteral("FIRMAKREDI_BORC_RAPOR")};
    // TOTAL must come out of the calc flag as a calculated field, because the CariAylik handler in
    // declareFields writes it with setCalculatedValue, which throws for any other field; its
    // inputs BORC_TUTAR and ALACAK_TUTAR are declared ro here.
    return QStringLiteral("KARTID int; DOVIZID int; YIL smallint; AY smallint; SUBEID int; ")
           + declarationGroup(QStringLiteral("decimal(18,4)"), kindColumns)
           + declarationGroup(QStringLiteral("decimal(25,4) ro"),
                              {QStringLiteral("BORC_TUTAR"), QStringLiteral("BORC_TUTAR_YEREL"),
                               QStringLiteral("BORC_TUTAR_RAPOR")})
           + declarationGroup(QStringLiteral("decimal(24,4) ro"),
                              {QStringLiteral("ALACAK_TUTAR"), QStringLiteral("ALACAK_TUTAR_YEREL"),
                               QStringLiteral("ALACAK_TUTAR_RAPOR")})
           + QStringLiteral("TOTAL float calc \"#.00 TL\"");
}

QString orderHeaderFields()
{
    // One format string serves the seven header totals; the decimal(18,4) amounts declared after
    // them carry no format.
    const QString money = QStringLiteral("decimal(18,4) \"#,##0.00 TL\"");
    return QStringLiteral("ID identity; ")
           + declarationGroup(QStringLiteral("smallint"),
                              {u"TIP"_s, u"DOVIZUSETIP"_s, u"DOVIZLIHARCOUNT"_s})
           + declarationGroup(QStringLiteral("int"),
                              QStringList{u"CARIID"_s, u"OTPLANID"_s, u"DEPOID"_s}
                                  + numberedNames(u"OZELGRUP"_s, 1, 5)
                                  + QStringList{u"PLASIYERID"_s, u"DOVIZID"_s, u"IRSALIYEID"_s,
                                                u"FATURAID"_s, u"SUBEID"_s, u"YETKIKODID"_s}
                                  + numberedNames(u"GENELGRUP"_s, 1, 5))
           + declarationGroup(QStringLiteral("bool"), {u"KDVDAHIL"_s, u"KDVDAHILISK"_s,
                                                       u"BASILDI"_s, u"ONODEMELISIPARIS"_s})
           + declarationGroup(QStringLiteral("datetime"), {u"FISTAR"_s, u"FISSAAT"_s, u"VADESI"_s})
           + declarationGroup(money, {u"STOKTOPLAM"_s, u"HIZMETTOPLAM"_s, u"KALEMISKTOPLAM"_s,
                                      u"KALEMKDVTOPLAM"_s, u"ARATOPLAM"_s, u"FISKDVTUTARI"_s,
                                      u"GENELTOPLAM"_s})
           + declarationGroup(QStringLiteral("decimal(18,4)"),
                              {u"ISKTUTAR1"_s, u"ISKTUTAR2"_s, u"GENELTOPLAM_RAPOR"_s,
                               u"GENELTOPLAM_CARI"_s, u"OTVTOPLAMI"_s})
           + declarationGroup(QStringLiteral("decimal(5,2)"), {u"ISKORAN1"_s, u"ISKORAN2"_s})
           + declarationGroup(QStringLiteral("decimal(10,6)"), {u"KUR_RAPOR"_s, u"KUR_VALUE"_s})
           + QStringLiteral(
               "FISNO text(15); CARIADI text(60); ADRESKODU text(20); ADRES1 text(40); "
               "ADRES2 text(40); SEMT text(20); ILCE text(20); SEHIR text(40); ULKE text(40); "
               "POSTAKODU text(10); BOLGEKODU text(40); TELEFON1 text(30); TELEFON2 text(30); "
               "FAX text(30); GSM text(30); MAIL text(50); URL text(50); ENLEM text(10); "
               "BOYLAM text(10); VERGINO text(20); VERGIDAIRESI text(20); ")
           + declarationGroup(QStringLiteral("text(40)"), numberedNames(u"OZELALAN"_s, 1, 5))
           + QStringLiteral("NOTLAR longtext");
}

QString orderLineFields()
{
    // The price format is appended after a space to three type strings, so FIYAT, DFIYAT,
    // KUR_YEREL, KUR_RAPOR, TUTAR, DTUTAR and KDVMATRAHI all display with it.
    const QString price = QStringLiteral("\"#,##0.00 TL\"");
    return QStringLiteral("ID identity; ")
           + declarationGroup(QStringLiteral("smallint"), {u"SIRANO"_s, u"FISTIP"_s})
           + declarationGroup(QStringLiteral("int"),
                              QStringList{u"FISID"_s, u"KARTID"_s, u"BARKODID"_s, u"BIRIMID"_s,
                                          u"DOVIZID"_s, u"OTPLANID"_s, u"DEPOID"_s, u"OZELGRUP1"_s,
                                          u"OZELGRUP2"_s, u"OWNER_STOK_ID"_s, u"OWNER_TREE_ID"_s,
                                          u"OTVID"_s, u"OTVHARID"_s, u"TEKLIFID"_s,
                                          u"TEKLIFHARID"_s, u"SUBEID"_s, u"YETKIKODID"_s}
                                  + numberedNames(u"GENELGRUP"_s, 1, 5))
           + declarationGroup(QStringLiteral("bool"), {u"TESLIMEDILDI"_s, u"RESERVE"_s})
           + declarationGroup(QStringLiteral("datetime"),
                              {u"FISTAR"_s, u"VADE_TARIHI"_s, u"PLAN_TESLIM_TAR"_s, u"TEKLIFTAR"_s})
           + declarationGroup(QStringLiteral("decimal(18,6)"),
                              {u"MIKTAR"_s, u"TESLIM_ED_MIKTAR"_s, u"DEVIR_TESLIM_ED_MIKTAR"_s})
           + declarationGroup(QStringLiteral("decimal(18,6) ") + price, {u"FIYAT"_s, u"DFIYAT"_s})
           + declarationGroup(QStringLiteral("decimal(10,6) ") + price,
                              {u"KUR_YEREL"_s, u"KUR_RAPOR"_s})
           + declarationGroup(QStringLiteral("decimal(18,4) ") + price,
                              {u"TUTAR"_s, u"DTUTAR"_s, u"KDVMATRAHI"_s})
           + declarationGroup(QStringLiteral("decimal(18,4)"),
                              QStringList{u"KDVTUTARI"_s}
                                  + numberedNames(u"ISKONTO"_s, 1, 5, u"TUTAR"_s)
                                  + QStringList{u"FISISK1TUTAR"_s, u"FISISK2TUTAR"_s,
                                                u"OTVMATRAHI"_s, u"OTVTUTARI"_s, u"OTVINDIRIMI"_s})
           + declarationGroup(QStringLiteral("decimal(18,3)"),
                              numberedNames(u"BIRIM"_s, 1, 3, u"KATSAYI"_s))
           + declarationGroup(QStringLiteral("decimal(5,2)"),
                              QStringList{u"KDVORANI"_s} + numberedNames(u"ISKONTO"_s, 1, 5))
           + QStringLiteral(
               "KARTTIPI text(1); OZELALAN1 text(40); OZELALAN2 text(40); ACIKLAMA text(100); "
               "TEKLIFNO text(15); STOKADI text(150) ro");
}

} // namespace

// Members are built in the header's declaration order, not in this list's order; ByteData is
// declared first there, so the connection exists before any dataset stores a reference to it, and
// it must stay first. Passing a statements::Id makes the StoredProc look up its procedure text and
// parameter list in the catalogue.
TDM::TDM(Connection::BackendFactory backendFactory, QObject *parent)
    : QObject(parent)
    , ByteData(std::move(backendFactory), this)
    , General(ByteData, QStringLiteral("General"), this)
    , Cari(ByteData, QStringLiteral("Cari"), this)
    , TESTARA(ByteData, QStringLiteral("TESTARA"), statements::Id::WordSearch, this)
    , cumleayir(ByteData, QStringLiteral("cumleayir"), statements::Id::SentenceSearch, this)
    , categorysearch(ByteData, QStringLiteral("categorysearch"), statements::Id::CategorySearch,
                     this)
    , BasketInsert(ByteData, QStringLiteral("BasketInsert"), statements::Id::BasketInsert, this)
    , BasketGet(ByteData, QStringLiteral("BasketGet"), this)
    , SiparisMaster(ByteData, QStringLiteral("SiparisMaster"), statements::Id::OrderHeader, this)
    , SiparisDetail(ByteData, QStringLiteral("SiparisDetail"), statements::Id::OrderLine, this)
    , CariAylik(ByteData, QStringLiteral("CariAylik"), this)
    , FirsatUrunleri(ByteData, QStringLiteral("FirsatUrunleri"), this)
    , UserLogin(ByteData, QStringLiteral("UserLogin"), this)
    , UserReg(ByteData, QStringLiteral("UserReg"), statements::Id::UserRegistration, this)
    , BasketCount(ByteData, QStringLiteral("BasketCount"), this)
    , GetSiparis(ByteData, QStringLiteral("GetSiparis"), this)
    , GetSiparisDt(ByteData, QStringLiteral("GetSiparisDt"), this)
    , StokAnaliz(ByteData, QStringLiteral("StokAnaliz"), this)
    , Reklam(ByteData, QStringLiteral("Reklam"), this)
    , reklamurun(ByteData, QStringLiteral("reklamurun"), statements::Id::AdProduct, this)
    , ReklamQuery(ByteData, QStringLiteral("ReklamQuery"), this)
    , Oneri_Sikayet_Kontrol(ByteData, QStringLiteral("Oneri_Sikayet_Kontrol"), this)
    , bkontrol(ByteData, QStringLiteral("bkontrol"), this)
{
    // Field lists and handlers come first; linkDetails() then ties CariAylik and GetSiparisDt to
    // their masters' currentRowChanged, so a move on an open master reopens an open detail.
    declareFields();
    linkDetails();
    // A criteria search over the whole catalogue may run for hours on a
    // large ERP; every other command keeps the installation's time-out.
    categorysearch.setCommandTimeout(50000);

    // Statements the module holds from the start; their users may replace them.
    CariAylik.setSql(statements::text(statements::Id::CustomerBalance));
    // setSql closes the dataset and empties its parameters, so these are loaded before any screen
    // binds parameters; a later setSql by a user drops whatever was bound before it.
    GetSiparisDt.setSql(statements::text(statements::Id::OrderLines));
    StokAnaliz.setSql(statements::text(statements::Id::ProductHistory));
    Reklam.setSql(statements::text(statements::Id::Ads));
    Oneri_Sikayet_Kontrol.setSql(statements::text(statements::Id::NewReplies));
}

void TDM::declareFields()
{
    // One parsed list is shared by the three search procedures, which return the same product row.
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
    // With an update target, setFieldValue accepts only the columns the BasketRowUpdate statement
    // lists, and post() writes them keyed by that statement's key column. No other dataset here
    // gets a target, so setFieldValue throws on all of them.
    BasketGet.setUpdateTarget(statements::Id::BasketRowUpdate);
    // The stored line amount always follows the quantity.
    BasketGet.setBeforePostHandler([](Dataset &basket) {
        // Runs inside postRequest() before the parameters are built, so TUTAR joins the changed
        // columns and goes out in the same update; BasketRowUpdate must list TUTAR, or
        // setFieldValue throws and post() throws with it.
        basket.setFieldValue(u"TUTAR",
                             QVariant::fromValue(basketLineAmount(basket.fieldByName(u"MIKTAR"),
                                                                  basket.fieldByName(u"FIYAT"))));
    });

    CariAylik.setFieldList(parseFieldList(cariAylikFields()));
    // Called for each row on load and for a row after a successful post, once calculated columns
    // are reset to null; with BORC_TUTAR 1500.25 and ALACAK_TUTAR 400, TOTAL becomes 1100.25, and
    // a null input counts as 0.
    CariAylik.setCalcFieldsHandler([](Dataset &balance, int row) {
        balance.setCalculatedValue(row, u"TOTAL",
                                   balance.value(row, u"BORC_TUTAR").toDouble()
                                       - balance.value(row, u"ALACAK_TUTAR").toDouble());
    });

    // Fifteen columns: the product row without KAMPANYADURUMU and the four discount columns, with
    // MIKTAR as bytetext(3) and a display format on DOVIZLITL.
    FirsatUrunleri.setFieldList(parseFieldList(
        u"KOD text(100); ID identity; ADI text(150); PROGRAM_ADI text(255); SEMBOL text(5); "
        u"DOVIZID identity; DOVIZLITL decimal(29,12) ro \"#.00 TL\"; OZELALAN1 text(40); "
        u"OZELALAN6 text(40); MIKTAR bytetext(3) ro; MARKA text(40); BIRIM text(40); "
        u"FIYATI decimal(18,6); RESIMDURUM bytetext(9) ro; ORAN decimal(5,2)"));

    GetSiparis.setFieldList(parseFieldList(orderHeaderFields()));
    GetSiparisDt.setFieldList(parseFieldList(orderLineFields()));

    // The first literal is wrapped in QString so that adding declarationGroup's result and the
    // final literal builds one string.
    StokAnaliz.setFieldList(parseFieldList(
        QString(u"FISNO text(15); FISTAR datetime \"dd.mm.yyyyy\"; KOD text(100); ADI text(150); "
                u"MIKTAR decimal(18,6) \"##.## Adet\"; TUTAR decimal(18,4) \"#,##0.00\"; "
                u"NETTUTAR decimal(29,12) ro \"#,##0.00\"; "
                + declarationGroup(u"decimal(5,2)"_s, numberedNames(u"ISKONTO"_s, 1, 5))
                + u"FIYAT decimal(18,6) \"#,##0.00\"")));

    Reklam.setFieldList(parseFieldList(u"ID identity; ISSTOK bool; STOKID int; DETAIL longtext; "
                                       u"START datetime; FINISH datetime; TIMING int; PIC blob; "
                                       u"REMOVE bool"));
}

void TDM::linkDetails()
{
    // CariAylik's ID parameter takes the ID of Cari's current row each time it opens, and it
    // reopens when Cari's current row changes while both are open; GetSiparisDt follows GetSiparis
    // the same way.
    CariAylik.setMaster(&Cari, QStringLiteral("ID"), QStringLiteral("ID"));
    GetSiparisDt.setMaster(&GetSiparis, QStringLiteral("ID"), QStringLiteral("ID"));
}

double TDM::customerBalance() const
{
    return CariAylik.isOpen() ? CariAylik.fieldByName(u"TOTAL").toDouble() : 0.0;
}

} // namespace b2b::data
