/*
 * Builds, once per process, the fixed list of every statement and stored-procedure call the client
 * may run, each keyed by an Id and carrying a dotted name, a scope, its text (or a procedure's
 * name with its parameter declarations) and the parameters bound from session values. Helper
 * functions assemble the long texts before entries() collects them, and catalogue() keeps the
 * result in a static. statement() finds an entry through a position index built from that list,
 * text() renders its text for a given shape, and rowUpdate() exposes which table, key and fields a
 * grid row update may touch.
 */
#include "catalogue.h"

#include "data/sql/partcodekey.h"
#include "declarations.h"

#include <QHash>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace b2b::statements {

namespace {

// The client pastes no value into any of these texts: every value is a
// parameter. What the code puts together at run time is only markers (the
// quick order's code list), field names (a dataset's posted fields) and
// fixed alternatives (a NULL compared with IS NULL), all declared below.

// The product search procedures: the customer and one search word a field.
QString searchParameters(int words)
{
    // A single search word keeps the bare name @SFIELD; for more words numberedNames builds the
    // list from 1 up to `words`, so the sentence search declares ten such fields and the category
    // search nine.
    const QStringList fields =
        words == 1 ? QStringList{u"@SFIELD"_s} : numberedNames(u"@SFIELD"_s, 1, words);
    // The return status is declared first with the "return" direction, then the customer key, then
    // the search fields, all sharing one text type through declarationGroup.
    return u"@RETURN_VALUE int return; @carigrupid int; "_s
           + declarationGroup(u"bytetext(200)"_s, fields);
}

// Declarations follow the form "@name type;" with an optional direction word at the end, as in
// "int inout" or "int return".
QString basketInsertParameters()
{
    // The literal pieces and the declarationGroup results are concatenated with no separator
    // between them, so each group's text has to end the way the literals do for the declarations
    // to stay apart. @RETURNSTKHARID is the only inout parameter: the procedure hands the key of
    // the basket row back through it.
    return u"@INSUPD smallint; @cariid int; @stokid int; @tarih datetime; @saat datetime; "
           u"@miktar decimal(18,6); @fiyat decimal(18,6); @tutar decimal(18,6); @onay int; "
           u"@beklet int; @KDVDURUM bool; "_s
           + declarationGroup(u"decimal(18,6)"_s, numberedNames(u"@ISKONTO"_s, 1, 5))
           + u"@KAMPANYAFIYAT decimal(18,6); @ISKONTOLUFIYAT decimal(18,6); @KDVORAN "
             u"decimal(18,6); "
             u"@RETURNSTKHARID int inout"_s;
}

// The order header's declarations; they end in @RETURNID, an inout parameter through which the
// procedure returns the new order's key.
QString orderHeaderParameters()
{
    // @OZELALAN1 is spelled out before the OZELGRUP3 to OZELGRUP5 block, and the group built just
    // after it supplies @OZELALAN2 to @OZELALAN5, so the OZELALAN block is numbered from 2 rather
    // than 1.
    return u"@TIP smallint; @FISNO bytetext(15); @FISTAR datetime; @FISSAAT datetime; "
           u"@KDVDAHIL smallint; @KDVDAHILISK smallint; @CARIID int; @DOVIZUSETIP smallint; "
           u"@VADESI datetime; @OTPLANID int; @DEPOID int; "
           u"@STOKTOPLAM decimal(18,4); @HIZMETTOPLAM decimal(18,4); @KALEMISKTOPLAM "
           u"decimal(18,4); "
           u"@KALEMKDVTOPLAM decimal(18,4); @ISKORAN1 decimal(5,2); @ISKTUTAR1 decimal(18,4); "
           u"@ISKORAN2 decimal(5,2); @ISKTUTAR2 decimal(18,4); @ARATOPLAM decimal(18,4); "
           u"@FISKDVTUTARI decimal(18,4); @GENELTOPLAM decimal(18,4); @KUR_RAPOR decimal(10,6); "
           u"@GENELTOPLAM_RAPOR decimal(18,4); @CARIADI bytetext(60); @ADRES1 bytetext(40); "
           u"@ADRES2 bytetext(40); @ULKE bytetext(20); @SEHIR bytetext(20); @ILCE bytetext(20); "
           u"@POSTAKODU bytetext(10); @VERGINO bytetext(20); @VERGIDAIRESI bytetext(20); "
           u"@BASILDI smallint; @DOVIZLIHARCOUNT smallint; @OZELGRUP1 int; @OZELGRUP2 int; "
           u"@OZELALAN1 bytetext(40); @OZELGRUP3 int; @OZELGRUP4 int; @OZELGRUP5 int; "_s
           + declarationGroup(u"bytetext(40)"_s, numberedNames(u"@OZELALAN"_s, 2, 5))
           + u"@PLASIYERID int; @DOVIZID int; @SUBEID int; @YETKIKODID int; @ODURUMU smallint; "
             u"@RETURNID int inout"_s;
}

// The order line's declarations, with a return status at the front and @RETURNID at the end as an
// inout parameter.
QString orderLineParameters()
{
    // The two groups after this literal both start from @ISKONTO 1 to 5: the first holds the rates
    // as decimal(5,2), and the second, built with the suffix TUTAR, holds the amounts as
    // decimal(18,4).
    return u"@RETURN_VALUE int return; @SIRANO smallint; @SIPFISTIP smallint; @SIPFISID int; "
           u"@FISTAR datetime; @KARTTIPI bytetext(1); @KARTID int; @BARKODID int; "
           u"@MIKTAR decimal(18,3); "
           u"@BIRIMID int; @BIRIM1KATSAYI decimal(18,3); @BIRIM2KATSAYI decimal(18,3); "
           u"@BIRIM3KATSAYI decimal(18,3); @FIYAT decimal(18,6); @DFIYAT decimal(18,6); "
           u"@DOVIZID int; @KUR_YEREL decimal(10,6); @KUR_RAPOR decimal(10,6); "
           u"@TUTAR decimal(18,4); @DTUTAR decimal(18,4); @KDVORANI decimal(5,2); "
           u"@KDVMATRAHI decimal(18,4); @KDVTUTARI decimal(18,4); "_s
           + declarationGroup(u"decimal(5,2)"_s, numberedNames(u"@ISKONTO"_s, 1, 5))
           + declarationGroup(u"decimal(18,4)"_s, numberedNames(u"@ISKONTO"_s, 1, 5, u"TUTAR"_s))
           + u"@FISISK1TUTAR decimal(18,4); @FISISK2TUTAR decimal(18,4); @OTPLANID int; "
             u"@VADE_TARIHI datetime; @DEPOID int; @TESLIM_ED_MIKTAR decimal(18,6); "
             u"@TESLIMEDILDI smallint; @PLAN_TESLIM_TAR datetime; @RESERVE smallint; "
             u"@OZELGRUP1 int; @OZELGRUP2 int; @OZELALAN1 bytetext(40); @OZELALAN2 bytetext(40); "
             u"@ACIKLAMA bytetext(100); @SUBEID int; @YETKIKODID int; @OWNER_STOK_ID int; "
             u"@OWNER_TREE_ID int; @RETURNID int inout"_s;
}

// Names every column of a CARI_AYLIK row, so the balance query selects an explicit list instead of
// *.
QStringList cariAylikColumns()
{
    // These five key columns lead the list; the generated money columns come after them.
    QStringList columns = {u"KARTID"_s, u"DOVIZID"_s, u"YIL"_s, u"AY"_s, u"SUBEID"_s};
    // Kind is the outermost loop, then side, then currency, which yields DEVIR_BORC,
    // DEVIR_BORC_YEREL, DEVIR_BORC_RAPOR, DEVIR_ALACAK and onward. Seven kinds times two sides
    // times three currencies gives 42 columns.
    for (const char *kind : {"DEVIR", "NAKIT", "CEK", "SENET", "FATURA", "DEKONT", "BANKA"}) {
        for (const char *side : {"_BORC", "_ALACAK"}) {
            for (const char *currency : {"", "_YEREL", "_RAPOR"})
                columns.append(QLatin1StringView(kind) + QLatin1StringView(side)
                               + QLatin1StringView(currency));
        }
    }
    // Nine closing columns follow the generated ones, bringing the list to 5 + 42 + 9 = 56 names.
    columns += {u"FIRMAKREDI_BORC"_s, u"FIRMAKREDI_BORC_YEREL"_s, u"FIRMAKREDI_BORC_RAPOR"_s,
                u"BORC_TUTAR"_s,      u"BORC_TUTAR_YEREL"_s,      u"BORC_TUTAR_RAPOR"_s,
                u"ALACAK_TUTAR"_s,    u"ALACAK_TUTAR_YEREL"_s,    u"ALACAK_TUTAR_RAPOR"_s};
    return columns;
}

// Picks the row where AY and YIL are both 0, and binds the customer key as :ID.
QString customerBalanceStatement()
{
    // The column names are joined with a bare comma, so the text reads "SELECT KARTID,DOVIZID,...
    // from CARI_AYLIK ...".
    return u"SELECT "_s + cariAylikColumns().join(u',')
           + u" from CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:ID"_s;
}

// Kept line by line as these statements are maintained.
QString lines(const QStringList &lines)
{
    // Joins with '\n' only, which means each piece has to carry its own trailing space or comma
    // whenever the SQL needs one.
    return lines.join(u'\n');
}

// Lists a customer's past invoice lines for a single product. Only CARIID is tied to a session
// value in the catalogue; :KARTID has to come from the caller.
QString productHistoryStatement()
{
    // NETTUTAR depends on ST.KDVDAHIL. When it is 0, the discount-matrix rates of the customer
    // group and product group (G) are applied and then VAT is added through (1+KDVORANI/100).
    // Otherwise the line's own five rates are applied with no VAT added. GET_ISKONTOLU_FIYAT is
    // among the scalar functions the procedure catalogue registers on an embedded database.
    return lines({
        u"SELECT"_s,
        u"F.FISNO,"_s,
        u"F.FISTAR,"_s,
        u"S.KOD,"_s,
        u"S.ADI,"_s,
        u"ST.MIKTAR,"_s,
        u"ST.FIYAT,"_s,
        u"ST.TUTAR,"_s,
        u"CASE WHEN ST.KDVDAHIL=0 THEN"_s,
        u"DBO.GET_ISKONTOLU_FIYAT(ST.TUTAR,G.ISKONTO1,G.ISKONTO2,G.ISKONTO3,G."
        u"ISKONTO4,G.ISKONTO5)*(1+(ST.KDVORANI/100))"_s,
        u"ELSE "
        u"DBO.GET_ISKONTOLU_FIYAT(ST.TUTAR,ST.ISKONTO1,ST.ISKONTO2,ST.ISKONTO3,ST."
        u"ISKONTO4,ST.ISKONTO5) END AS NETTUTAR,"_s,
        u"G.ISKONTO1,"_s,
        u"G.ISKONTO2,"_s,
        u"G.ISKONTO3,"_s,
        u"G.ISKONTO4,"_s,
        u"G.ISKONTO5"_s,
        u"FROM STK_FIS_HAR ST"_s,
        u"LEFT JOIN FATURA F ON F.ID=ST.FATFISID"_s,
        u"LEFT JOIN STOK S ON S.ID=ST.KARTID "_s,
        u"LEFT JOIN CARI C ON C.ID=ST.CARIID"_s,
        u"LEFT JOIN ISKMATRIS_GRUP G ON G.CARIGRUPID=C.OZELGRUP1 AND G.STOKGRUPID=S.OZELGRUP1"_s,
        u"WHERE ST.KARTTIPI='S'"_s,
        u"AND ST.CARIID=:CARIID AND ST.KARTID=:KARTID"_s,
    });
}

// The DISTINCT folds the rows the price join repeats.
QString basketStatement()
{
    // Prices are stored VAT-included, so the net price is FIYAT/(1+ORAN/100). Take FIYAT 118, ORAN
    // 18, MIKTAR 2, ISKONTO1 10 and ISKONTO2 5. The net price is 100 and STOKTOPLAM is 200.
    // ISK1TOPLAM is 100*10/100*2 = 20. ISK2TOPLAM applies to the price left after the first
    // discount, (100-10)*5/100*2 = 9. KDVTOPLAM is (118-100)*2 = 36. When no matrix row exists,
    // COALESCE sets both rates to 0. MarkedBasketLines appends " AND ..." to this text, so the
    // WHERE line has to remain the last one.
    return lines({
        u"SELECT DISTINCT"_s,
        u"AKS_BASKET.ID,AKS_BASKET.STOKID,AKS_BASKET.CARIID,AKS_BASKET.MIKTAR,AKS_"
        u"BASKET.FIYAT,"_s,
        u"(AKS_BASKET.FIYAT/(1+(KDV.ORAN/100))) AS KDVSIZFIYAT,"_s,
        u"AKS_BASKET.TARIH,AKS_BASKET.SAAT,AKS_BASKET.BEKLET,AKS_BASKET.ONAY,AKS_BASKET.TUTAR,"_s,
        u"KDV.ORAN,"_s,
        u"STOK.KOD AS KODU,STOK.ADI AS STOKADI,"_s,
        u"AKS_BASKET.FIYAT/(1+(KDV.ORAN/100))*AKS_BASKET.MIKTAR AS STOKTOPLAM,"_s,
        u"COALESCE(I.ISKONTO1,0) AS ISKONTO1,"_s,
        u"COALESCE(I.ISKONTO2,0) AS ISKONTO2,"_s,
        u"(((AKS_BASKET.FIYAT/(1+(KDV.ORAN/100)))*COALESCE(I.ISKONTO1,0)/"
        u"100))*AKS_BASKET.MIKTAR AS ISK1TOPLAM,"_s,
        u"((AKS_BASKET.FIYAT/(1+(KDV.ORAN/100)))-(((AKS_BASKET.FIYAT/(1+(KDV.ORAN/"
        u"100)))*COALESCE(I.ISKONTO1,0)/100)))*(COALESCE(I.ISKONTO2,0)/"
        u"100)*AKS_BASKET.MIKTAR AS ISK2TOPLAM,"_s,
        u"(AKS_BASKET.FIYAT-(AKS_BASKET.FIYAT/(1+(KDV.ORAN/100))))*AKS_BASKET.MIKTAR "
        u"AS KDVTOPLAM"_s,
        u"FROM AKS_BASKET"_s,
        u"LEFT JOIN STOK on STOK.ID=AKS_BASKET.STOKID"_s,
        u"LEFT JOIN STK_FIYAT F ON F.STOKID=STOK.ID AND F.KDVDAHIL=1 AND F.DEFFIYAT=1"_s,
        u"LEFT JOIN ISKMATRIS_GRUP I ON I.STOKGRUPID=STOK.OZELGRUP8 AND I.CARIGRUPID=:CGI"_s,
        u"LEFT JOIN KDV ON KDV.ID=STOK.KDVID"_s,
        u"WHERE AKS_BASKET.CARIID=:CID"_s,
    });
}

// Lists up to 500 products that have a campaign price, each with its currency, its VAT-included
// price, its brand and unit, and whether a picture exists.
QString campaignStatement()
{
    // For a currency whose ID is not 1, DOVIZLITL multiplies the campaign price by the rate from
    // the most recent KURGIRIS date for that currency and then adds VAT; for currency 1 the rate
    // is 1. KF joins only the price whose ADIID is the GRUP row of TIP 11 with IZAH 'KAMPANYA
    // FİYATI', and the closing WHERE KF.FIYAT IS NOT NULL drops every product that has no such
    // price.
    return lines({
        u"SELECT DISTINCT TOP 500"_s,
        u"STOK.KOD, STOK.ID, STOK.ADI,"_s,
        u"USER_PROGRAM.PROGRAM_ADI,"_s,
        u"CASE WHEN USER_PROGRAM.PROGRAM_ADI IS NULL THEN 'RESİM YOK' "
        u"ELSE 'RESİM VAR' END AS RESIMDURUM,"_s,
        u"DOVIZ.SEMBOL, DOVIZ.ID AS DOVIZID,"_s,
        u"CASE WHEN DOVIZ.ID<>1 THEN (KF.FIYAT*KURGIRIS.KURVALUE)*(1+(KDV.ORAN/100)) "
        u"ELSE (KF.FIYAT*1)*(1+(KDV.ORAN/100)) END AS DOVIZLITL,"_s,
        u"STOK.OZELALAN1, STOK.OZELALAN6,"_s,
        u"CASE WHEN STK_AYLIK.MEVCUT<=0 THEN 'VAR' ELSE 'VAR' END AS MIKTAR,"_s,
        u"G_MARKA.IZAH AS MARKA,"_s,
        u"G_BIRIM.IZAH AS BIRIM,"_s,
        u"KF.FIYAT*(1+(KDV.ORAN/100)) AS FIYATI,"_s,
        u"'KAMPANYALI' AS KAMPANYADURUMU,"_s,
        u"KDV.ORAN"_s,
        u"FROM STOK"_s,
        u"LEFT JOIN STK_FIYAT ON STK_FIYAT.STOKID=STOK.ID AND STK_FIYAT.DEFFIYAT=1 "
        u"AND STK_FIYAT.TIP='S' AND STK_FIYAT.KDVDAHIL=0"_s,
        u"LEFT JOIN KDV ON KDV.ID=STOK.KDVID"_s,
        u"LEFT JOIN DOVIZ ON DOVIZ.ID=(SELECT TOP 1 F.DOVIZID FROM STK_FIYAT F "
        u"WHERE F.TIP='S' AND F.DEFFIYAT=1 AND F.STOKID=STOK.ID ORDER BY F.ID)"_s,
        u"LEFT JOIN STK_AYLIK ON STK_AYLIK.KARTID=STOK.ID AND STK_AYLIK.AY=0 "
        u"and STK_AYLIK.YIL=0 AND STK_AYLIK.DEPOID=-2"_s,
        u"LEFT JOIN GRUP G_MARKA ON G_MARKA.ID = stok.OZELGRUP4"_s,
        u"LEFT JOIN KURGIRIS ON KURGIRIS.DOVIZID=DOVIZ.ID AND KURGIRIS.TARIH="
        u"(SELECT MAX(K.TARIH) FROM KURGIRIS K WHERE K.DOVIZID=DOVIZ.ID)"_s,
        u"LEFT JOIN GRUP G_BIRIM ON G_BIRIM.ID=(SELECT B.BIRIMID FROM STK_BIRIM B "
        u"WHERE B.STOKID=STOK.ID AND B.SIRANO=0)"_s,
        u"LEFT JOIN USER_PROGRAM ON USER_PROGRAM.RECORDID=STOK.ID "
        u"AND USER_PROGRAM.PARAMETRE=1"_s,
        u"LEFT JOIN STK_FIYAT KF ON KF.STOKID=STOK.ID AND KF.DEFFIYAT=1 "
        u"AND KF.KDVDAHIL=0 AND KF.ADIID=(SELECT G.ID FROM GRUP G "
        u"WHERE G.TIP=11 AND G.IZAH='KAMPANYA FİYATI')"_s,
        u"WHERE KF.FIYAT IS NOT NULL"_s,
    });
}

// SELECT ID, <the key of each code column> FROM STOK WHERE one of the keys
// is among the list :K1 ... :Kn of the codes looked for.
QString quickOrderCodesStatement()
{
    // ID leads the selected columns, so the caller gets the product key first and can then check
    // which code column matched.
    QStringList columns{u"ID"_s};
    QStringList conditions;
    // Each code column adds two things: a selected key named after it and one IN condition. With
    // columns KOD and X the text becomes "SELECT ID, k(KOD) AS KOD_ANAHTAR, k(X) AS X_ANAHTAR FROM
    // STOK WHERE k(KOD) IN ({list K}) OR k(X) IN ({list K}) ORDER BY KOD", where k is the
    // expression partCodeKeySql returns.
    for (const QString &column : sql::partCodeColumns()) {
        const QString key = sql::partCodeKeySql(column);
        // Because the alias is the column name plus _ANAHTAR, every code column gets its own
        // result column.
        columns.append(u"%1 AS %2_ANAHTAR"_s.arg(key, column));
        conditions.append(u"%1 IN ({list K})"_s.arg(key));
    }
    // The conditions are joined with OR, so a product is returned when any one of its keys appears
    // in the list.
    return u"SELECT %1 FROM STOK WHERE %2 ORDER BY KOD"_s.arg(columns.join(u", "),
                                                              conditions.join(u" OR "));
}

// Lists the grid tables whose rows can be edited in place, and for each one the key column and the
// only fields an update may write.
const QHash<Id, RowUpdate> &rowUpdates()
{
    // Built once, the first time it is called, and shared from then on by both rowUpdateStatement
    // and rowUpdate.
    static const QHash<Id, RowUpdate> updates = {
        // The basket grid: the quantity and the mark; the amount follows the quantity.
        {Id::BasketRowUpdate, {u"AKS_BASKET"_s, u"ID"_s, {u"MIKTAR"_s, u"ONAY"_s, u"TUTAR"_s}}},
        // My orders: the order's note and a line's comment.
        {Id::OrderRowUpdate, {u"SIPARIS"_s, u"ID"_s, {u"NOTLAR"_s}}},
        {Id::OrderLineRowUpdate, {u"SIP_HAR"_s, u"ID"_s, {u"ACIKLAMA"_s}}},
    };
    return updates;
}

// Turns a row update into a statement such as "UPDATE AKS_BASKET SET {set MIKTAR,ONAY,TUTAR} WHERE
// ID=:" followed by kRowKey. The {set ...} marker names the fields that are allowed in the SET.
QString rowUpdateStatement(Id id)
{
    // This is called only with the three ids that rowUpdates() holds.
    const RowUpdate &update = rowUpdates()[id];
    // The key's parameter takes its name from kRowKey, the same name under which the matching
    // entries bind their key value.
    return u"UPDATE %1 SET {set %2} WHERE %3=:%4"_s.arg(update.table, update.fields.join(u','),
                                                        update.key, kRowKey);
}

// A plain statement. The false marks it as text rather than a procedure, and the final empty
// member is a parameter declaration, which only procedures use.
Statement entry(Id id, const QString &name, Scope scope, const QString &text,
                QList<Bound> bound = {})
{
    // Members in order: id, name, the procedure flag, the text, the scope, the bound parameters,
    // and the declarations.
    return {id, name, false, text, scope, std::move(bound), {}};
}

// A stored procedure. Its text field holds the procedure's name and its declarations hold the
// parameter list in declaration order.
Statement procedure(Id id, const QString &name, const QString &procedure, const QString &parameters,
                    QList<Bound> bound)
{
    // Every procedure is given Scope::Dealer, whatever the statement is.
    return {id, name, true, procedure, Scope::Dealer, std::move(bound), parameters};
}

// Gathers every entry. Names follow "area.purpose", and each bound pair connects a parameter name
// to the session value that fills it.
QList<Statement> entries()
{
    using enum Binding;
    using enum Scope;
    // Some entries are guarded so that they change a row only if it still matches what was read.
    // BasketLineIncrease updates a row only while MIKTAR still equals :ASKED, so when another
    // session has changed the quantity no row changes. Preview is written as EXEC text rather than
    // through procedure(), and on the embedded database that EXEC is sent on to the procedure
    // catalogue.
    return {
        // --- the data layer's session (data/tds) ---------------------------------
        // db-lib's default text size would cut long notes and pictures short.
        entry(Id::SessionTextSize, u"session.textsize"_s, Session, u"SET TEXTSIZE 2147483647"_s),
        // XACT_ABORT: an error that ends a statement also ends the transaction.
        entry(Id::BeginTransaction, u"session.begin"_s, Session,
              u"SET XACT_ABORT ON; BEGIN TRANSACTION"_s),
        entry(Id::CommitTransaction, u"session.commit"_s, Session, u"COMMIT TRANSACTION"_s),
        entry(Id::RollbackTransaction, u"session.rollback"_s, Session, u"ROLLBACK TRANSACTION"_s),
        // The connection step checks that an embedded file is an ERP database.
        entry(Id::EmbeddedErpTables, u"connection.erptables"_s, Embedded,
              u"SELECT COUNT(*) FROM sqlite_master WHERE type='table' "
              u"AND name IN ('CARI','AKS_B2BUSERS','AKS_BASKET')"_s),

        // --- login (app/login) ----------------------------------------------------
        entry(Id::CustomerByCode, u"login.customer"_s, Dealer,
              u"Select * from CARI where KOD=:CODE"_s, {{u"CODE"_s, CustomerCode}}),
        entry(Id::TerminalOfCustomer, u"login.terminal"_s, Dealer,
              u"SELECT TOP 1 * FROM AKS_B2BUSERS WHERE CARIID=:CAR AND ADISOYADI=:P"_s,
              {{u"CAR"_s, CustomerId}}),
        entry(Id::TerminalRecord, u"login.terminalrecord"_s, Dealer,
              u"INSERT INTO AKS_B2BUSERS (CARIID,SIRANO,DURUM,ADISOYADI) VALUES (:CAR,1,1,:P)"_s,
              {{u"CAR"_s, CustomerId}}),
        entry(Id::BannerCount, u"login.bannercount"_s, Shared,
              u"SELECT COUNT(*) FROM IHC_BANNER"_s),
        entry(Id::CustomerBalanceAtLogin, u"login.balance"_s, Dealer,
              u"SELECT * FROM CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:CARIID"_s,
              {{u"CARIID"_s, CustomerId}}),
        entry(Id::UsersOfCustomer, u"login.users"_s, Dealer,
              u"SELECT * FROM AKS_B2BUSERS WHERE CARIID=:PAR"_s, {{u"PAR"_s, CustomerId}}),

        // --- terminal registration (app/registration) ----------------------------
        entry(Id::UsersOfCustomerCode, u"registration.users"_s, Dealer,
              u"SELECT * FROM AKS_B2BUSERS WHERE CARIID=(SELECT CARI.ID FROM "
              u"CARI WHERE CARI.KOD=:PAR) ORDER BY SIRANO ASC"_s,
              {{u"PAR"_s, CustomerCode}}),
        entry(Id::CustomerByCodeForRegistration, u"registration.customer"_s, Dealer,
              u"SELECT * FROM CARI WHERE KOD=:CODE"_s, {{u"CODE"_s, CustomerCode}}),
        entry(Id::ApprovedUserInSlot, u"registration.slotuser"_s, Dealer,
              u"SELECT * FROM AKS_B2BUSERS WHERE CARIID=:PAR AND SIRANO=:SR AND DURUM=1"_s,
              {{u"PAR"_s, CustomerId}, {u"SR"_s, UserSlot}}),
        entry(Id::TerminalRegistered, u"registration.terminal"_s, Dealer,
              u"SELECT * FROM AKS_B2BUSERS WHERE CARIID=:CAR AND MAC=:MC AND HDDSERIAL=:HDDS"_s,
              {{u"CAR"_s, CustomerId}}),
        procedure(Id::UserRegistration, u"registration.save"_s, u"AKS_B2BUSER_INSUPD"_s,
                  u"@INSUPD smallint; @CARIID int; @SIRANO int; @MAC text(50); "
                  u"@HDDSERIAL text(50); @PASSWORD text(50); @DURUM smallint; "
                  u"@ADISOYADI text(50)"_s,
                  {{u"CARIID"_s, CustomerId}, {u"SIRANO"_s, UserSlot}}),

        // --- the data module's datasets (data/datamodule.cpp) ---------------------
        entry(Id::CustomerBalance, u"data.balance"_s, Dealer, customerBalanceStatement(),
              {{u"ID"_s, CustomerId}}),
        entry(Id::OrderLines, u"data.orderlines"_s, Dealer,
              u"select *,(SELECT ADI FROM STOK WHERE STOK.ID=SIP_HAR.KARTID) AS STOKADI "
              u"FROM SIP_HAR where FISID=:ID"_s,
              {{u"ID"_s, Order}}),
        entry(Id::ProductHistory, u"data.producthistory"_s, Dealer, productHistoryStatement(),
              {{u"CARIID"_s, CustomerId}}),
        entry(Id::Ads, u"data.ads"_s, Shared,
              u"select * from AKS_PARAMETRE WHERE START IS NULL AND FINISH IS NULL"_s),
        entry(Id::NewReplies, u"data.newreplies"_s, Dealer,
              u"SELECT COUNT(ID) FROM B2B_ONERI_SIKAYET WHERE CARIID=:ID AND USERNAME=:NM AND "
              u"ISNEW=1"_s,
              {{u"ID"_s, CustomerId}, {u"NM"_s, CustomerName}}),
        entry(Id::BasketLines, u"data.basket"_s, Dealer, basketStatement(),
              {{u"CID"_s, CustomerId}, {u"CGI"_s, CustomerGroup}}),
        entry(Id::MarkedBasketLines, u"data.markedbasket"_s, Dealer,
              basketStatement() + u" AND AKS_BASKET.ONAY=1"_s,
              {{u"CID"_s, CustomerId}, {u"CGI"_s, CustomerGroup}}),

        // --- main window timers and promotions (app/timers, app/promotions) -------
        entry(Id::BasketCount, u"timers.basketcount"_s, Dealer,
              u"Select COUNT(ID) FROM AKS_BASKET WHERE CARIID=:PAR"_s, {{u"PAR"_s, CustomerId}}),
        entry(Id::TickerTexts, u"timers.ticker"_s, Shared, u"SELECT REKLAMTEXT FROM REKLAM"_s),
        entry(Id::Banner, u"promotions.banner"_s, Shared, u"SELECT * FROM IHC_BANNER"_s),
        // The ad strip reads them on a session of its own.
        entry(Id::AdPictures, u"promotions.adpictures"_s, Shared, u"select * FROM REKLAM_MEDIA"_s),
        // The name speaks of a customer group; the procedures expect the
        // customer's own key and find its price group themselves.
        procedure(Id::AdProduct, u"promotions.adproduct"_s, u"reklamsearch"_s,
                  u"@carigrupid int; @SFIELD int"_s, {{u"carigrupid"_s, CustomerId}}),

        // --- the catalogue (catalogue/) -------------------------------------------
        procedure(Id::WordSearch, u"catalogue.wordsearch"_s, u"stoksearch"_s, searchParameters(1),
                  {{u"carigrupid"_s, CustomerId}}),
        procedure(Id::SentenceSearch, u"catalogue.sentencesearch"_s, u"stoksearchALL"_s,
                  searchParameters(10), {{u"carigrupid"_s, CustomerId}}),
        procedure(Id::CategorySearch, u"catalogue.categorysearch"_s, u"stoksearchCATEGORY"_s,
                  searchParameters(9), {{u"carigrupid"_s, CustomerId}}),
        entry(Id::Brands, u"catalogue.brands"_s, Shared,
              u"Select IZAH From Grup WHERE TIP=103 GROUP BY IZAH"_s),
        entry(Id::Models, u"catalogue.models"_s, Shared,
              u"SELECT SHM_OZEL_GRUP_05 FROM VW_SHM_KART WHERE SHM_OZEL_GRUP_04=:MARKA "
              u"GROUP BY SHM_OZEL_GRUP_05 ORDER BY SHM_OZEL_GRUP_05"_s),
        entry(Id::ProductGroups, u"catalogue.groups"_s, Shared,
              u"SELECT SHM_OZEL_GRUP_02 FROM VW_SHM_KART WHERE SHM_OZEL_GRUP_05=:MODEL "
              u"GROUP BY SHM_OZEL_GRUP_02 ORDER BY SHM_OZEL_GRUP_02"_s),
        entry(Id::CampaignProducts, u"catalogue.campaign"_s, Shared, campaignStatement()),
        entry(Id::AdPicture, u"catalogue.adpicture"_s, Shared,
              u"SELECT STOKID, PICTURE AS LASTIMAGE FROM REKLAM_MEDIA WHERE ID=:ID"_s),
        // The preview procedure leaves the picture in the slot's row.
        entry(Id::PreviewPicture, u"catalogue.previewpicture"_s, Dealer,
              u"SELECT * FROM AKS_B2BUSERS WHERE CARIID=:ID AND SIRANO=:SN"_s,
              {{u"ID"_s, CustomerId}, {u"SN"_s, UserSlot}}),
        entry(Id::Preview, u"catalogue.preview"_s, Dealer,
              u"EXEC IHC_USERPREVIEW :CARIID, :SIRANO, :STOKID, :PROGRAM_ADI"_s,
              {{u"CARIID"_s, CustomerId}, {u"SIRANO"_s, UserSlot}}),
        entry(Id::ProductPictureExists, u"catalogue.pictureexists"_s, Shared,
              u"SELECT * FROM USER_PROGRAM WHERE RECORDID=:RID AND PARAMETRE=:PAR"_s),
        entry(Id::BasketLineOfProduct, u"catalogue.basketline"_s, Dealer,
              u"SELECT * FROM AKS_BASKET WHERE STOKID=:STOKID AND CARIID=:CARIID"_s,
              {{u"CARIID"_s, CustomerId}}),
        // Written only while the line still holds the quantity the dealer was asked about.
        entry(Id::BasketLineIncrease, u"catalogue.basketincrease"_s, Dealer,
              u"UPDATE AKS_BASKET SET MIKTAR=:MIKTAR, FIYAT=:FIYAT, TUTAR=:TUTAR, ONAY=:ONAY, "
              u"TARIH=:TARIH, SAAT=:SAAT WHERE STOKID=:STOKID AND CARIID=:CARIID AND "
              u"MIKTAR=:ASKED"_s,
              {{u"CARIID"_s, CustomerId}}),
        procedure(Id::BasketInsert, u"catalogue.basketinsert"_s, u"AKS_BASKET_INSERT"_s,
                  basketInsertParameters(), {{u"cariid"_s, CustomerId}}),
        entry(Id::BasketLineDelete, u"catalogue.basketdelete"_s, Dealer,
              u"DELETE FROM AKS_BASKET WHERE ID=:ID"_s, {{u"ID"_s, BasketLine}}),

        // --- the basket and the order (orders/) -----------------------------------
        entry(Id::DeliveryMethods, u"orders.delivery"_s, Shared,
              u"select * from GRUP WHERE  TIP=1201"_s),
        entry(Id::BasketRowUpdate, u"orders.basketrow"_s, Dealer,
              rowUpdateStatement(Id::BasketRowUpdate), {{kRowKey.toString(), BasketLine}}),
        // Written only while the line is as it was read; a NULL is compared with IS NULL.
        entry(Id::BasketLineRecalculation, u"orders.recalculation"_s, Dealer,
              u"UPDATE AKS_BASKET SET TUTAR=MIKTAR*FIYAT,TARIH=:TARIH,SAAT=:SAAT WHERE "
              u"ID=:ID AND CARIID=:CARIID AND {ROUND(MIKTAR,6)=:MIKTAR|MIKTAR IS NULL} AND "
              u"{ROUND(FIYAT,6)=:FIYAT|FIYAT IS NULL} AND {ONAY=:ONAY|ONAY IS NULL}"_s,
              {{u"CARIID"_s, CustomerId}}),
        procedure(Id::OrderLock, u"orders.lock"_s, u"sp_getapplock"_s,
                  u"@RETURN_VALUE int return; @Resource text(255); @LockMode text(32); "
                  u"@LockOwner text(32); @LockTimeout int"_s,
                  {{u"Resource"_s, OrderLockResource}}),
        entry(Id::LastOrderNumber, u"orders.lastnumber"_s, Dealer,
              u"SELECT FISNO FROM SIPARIS WHERE ID=(SELECT MAX(ID) FROM SIPARIS WHERE FISNO LIKE "
              u":PARAM)"_s,
              {{u"PARAM"_s, OrderNumberPattern}}),
        entry(Id::CustomerAddress, u"orders.address"_s, Dealer,
              u"SELECT ADRES1,ADRES2,(SELECT IZAH FROM GRUP WHERE GRUP.ID=ADRES.ULKEID) AS "
              u"ULKE,(SELECT IZAH FROM GRUP WHERE GRUP.ID=ADRES.SEHIRID) AS "
              u"SEHIR,ILCE,POSTAKODU,VERGINO,VERGIDAIRESI FROM ADRES WHERE ADRES.BOLUMID=11200 "
              u"AND ADRES.KARTID=:PARAM"_s,
              {{u"PARAM"_s, CustomerId}}),
        procedure(Id::OrderHeader, u"orders.header"_s, u"MB_SIPARIS_INSERT_MT_B2B"_s,
                  orderHeaderParameters(), {{u"CARIID"_s, CustomerId}, {u"FISNO"_s, OrderNumber}}),
        entry(Id::OrderNote, u"orders.note"_s, Dealer,
              u"UPDATE SIPARIS SET ODURUMU=0,NOTLAR=:P WHERE FISNO=:FN"_s,
              {{u"FN"_s, OrderNumber}}),
        entry(Id::BaseUnit, u"orders.baseunit"_s, Shared,
              u"SELECT BIRIMID,KATSAYI FROM STK_BIRIM WHERE STK_BIRIM.STOKID=:STKID AND "
              u"STK_BIRIM.SIRANO=0"_s),
        procedure(Id::OrderLine, u"orders.line"_s, u"MB_SIPARIS_INSUPD_DT"_s, orderLineParameters(),
                  {{u"SIPFISID"_s, Order}}),
        // Only the lines that were ordered leave the basket.
        entry(Id::OrderedLineDelete, u"orders.ordereddelete"_s, Dealer,
              u"DELETE FROM AKS_BASKET WHERE CARIID=:CARIID AND ONAY=1 AND ID=:ID"_s,
              {{u"CARIID"_s, CustomerId}}),
        entry(Id::OrderLookup, u"orders.lookup"_s, Dealer,
              u"SELECT ID FROM SIPARIS WHERE FISNO=:FN AND CARIID=:CARIID"_s,
              {{u"CARIID"_s, CustomerId}}),
        entry(Id::MyOrders, u"orders.mine"_s, Dealer,
              u"select * from SIPARIS where CARIID=:CAR AND TIP=20 AND FATURAID=-1 AND "
              u"IRSALIYEID=-1"_s,
              {{u"CAR"_s, CustomerId}}),
        entry(Id::OrderRowUpdate, u"orders.orderrow"_s, Dealer,
              rowUpdateStatement(Id::OrderRowUpdate), {{kRowKey.toString(), Order}}),
        entry(Id::OrderLineRowUpdate, u"orders.linerow"_s, Dealer,
              rowUpdateStatement(Id::OrderLineRowUpdate), {{kRowKey.toString(), OrderLine}}),
        entry(Id::OrderLineComment, u"orders.linecomment"_s, Dealer,
              u"UPDATE SIP_HAR SET ACIKLAMA=:AC WHERE ID=:ID"_s, {{u"ID"_s, OrderLine}}),
        entry(Id::QuickOrderCodes, u"orders.quickcodes"_s, Shared, quickOrderCodesStatement()),
        entry(Id::BasketQuantities, u"orders.basketquantities"_s, Dealer,
              u"SELECT STOKID, MIKTAR FROM AKS_BASKET WHERE CARIID=:CARIID"_s,
              {{u"CARIID"_s, CustomerId}}),

        // --- the account (account/) -----------------------------------------------
        entry(Id::BankAccounts, u"account.banks"_s, Shared, u"select * FROM VW_BANKA_KART"_s),
        entry(Id::Feedback, u"account.feedback"_s, Dealer,
              u"SELECT * FROM B2B_ONERI_SIKAYET WHERE CARIID=:ID AND USERNAME=:NM"_s,
              {{u"ID"_s, CustomerId}, {u"NM"_s, CustomerName}}),
        entry(Id::FeedbackInsert, u"account.feedbackinsert"_s, Dealer,
              u"INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, TARIHSAAT, BASLIK, KONU, ISNEW) "
              u"VALUES (:ID, :NM, :TARIHSAAT, :BASLIK, :KONU, 0)"_s,
              {{u"ID"_s, CustomerId}, {u"NM"_s, CustomerName}}),
        entry(Id::PasswordChange, u"account.password"_s, Dealer,
              u"UPDATE CARI SET OZELALAN1=:PASS WHERE ID=:ID"_s, {{u"ID"_s, CustomerId}}),
        procedure(Id::AccountStatement, u"account.statement"_s, u"IHC_EKSTRE"_s,
                  u"@T1 datetime; @T2 datetime; @CK1 text(500); @CA1 text(500); "
                  u"@CK2 text(500); @CA2 text(500); @DK1 text(10); @TT1 datetime; "
                  u"@TT2 datetime; @DK2 text(10)"_s,
                  {{u"CK1"_s, CustomerCode},
                   {u"CK2"_s, CustomerCode},
                   {u"CA1"_s, CustomerName},
                   {u"CA2"_s, CustomerName}}),
        entry(Id::InvoiceLines, u"account.invoicelines"_s, Dealer,
              u"select S.*,KOD AS URUNKOD,ADI AS URUNADI FROM VW_SHM_HAREKET S\r\n"
              u"LEFT JOIN STOK T ON T.ID=S.ORJINAL_STOK_ID\r\n"
              u" WHERE \r\n"
              u"S.HAR_BOLUM_ID=:HAR_OWN_BOLUM_ID AND S.HAR_FATURA_ID=:HAR_OWNER_ID"_s,
              {{u"HAR_OWNER_ID"_s, Invoice}}),
        // The detailed statement's lines of many invoices at once, in their
        // order on each invoice; the customer keeps the request to its own.
        entry(Id::LinesOfInvoices, u"account.linesofinvoices"_s, Dealer,
              u"select S.HAR_FATURA_ID,S.HAR_MIKTAR,S.HAR_FIYAT,S.HAR_TUTAR,"
              u"S.HAR_KDV_TUTARI,S.HAR_ISKONTOLAR_TOPLAMI,S.SATIR_GENEL_TOPLAM,"
              u"KOD AS URUNKOD,ADI AS URUNADI FROM VW_SHM_HAREKET S\r\n"
              u"LEFT JOIN STOK T ON T.ID=S.ORJINAL_STOK_ID\r\n"
              u" WHERE S.HAR_BOLUM_ID=:BOLUM AND S.HAR_CARI_ID=:CARIID\r\n"
              u" AND S.HAR_FATURA_ID IN ({list ID})\r\n"
              u" ORDER BY S.HAR_ID"_s,
              {{u"CARIID"_s, CustomerId}}),
        entry(Id::CarryOverDate, u"account.carryover"_s, Shared,
              u"SELECT DEVIRTARIHI FROM FIRMA"_s),
        entry(Id::InvoiceTotal, u"account.invoicetotal"_s, Dealer,
              u"SELECT COALESCE(SUM(GENELTOPLAM),0) FROM FATURA WHERE CARIID=:CARIID AND IPTAL=0 "
              u"AND TIP IN (20,22)"_s,
              {{u"CARIID"_s, CustomerId}}),
        entry(Id::ConnectionProbe, u"account.probe"_s, Shared, u"SELECT 1"_s),

        // --- the gateway's look-ups ----------------------------------------------------
        entry(Id::OwnerOfOrder, u"gateway.orderowner"_s, Gateway,
              u"SELECT CARIID FROM SIPARIS WHERE ID=:ID"_s),
        entry(Id::OwnerOfOrderLine, u"gateway.orderlineowner"_s, Gateway,
              u"SELECT SIPARIS.CARIID FROM SIP_HAR JOIN SIPARIS ON SIPARIS.ID=SIP_HAR.FISID "
              u"WHERE SIP_HAR.ID=:ID"_s),
        entry(Id::OwnerOfBasketLine, u"gateway.basketlineowner"_s, Gateway,
              u"SELECT CARIID FROM AKS_BASKET WHERE ID=:ID"_s),
        entry(Id::OwnerOfInvoice, u"gateway.invoiceowner"_s, Gateway,
              u"SELECT CARIID FROM FATURA WHERE ID=:ID"_s),
    };
}

} // namespace

// Every accessor below goes through this function, so the list is built only once.
const QList<Statement> &catalogue()
{
    // The static is initialised on the first call, and C++ guarantees that initialisation happens
    // exactly once even when several threads call at the same time.
    static const QList<Statement> all = entries();
    return all;
}

// Looks up an entry by id through a position index instead of scanning the list each time.
const Statement &statement(Id id)
{
    // The index is built once from catalogue() and keeps, for each id, that entry's position in
    // the list.
    static const QHash<Id, qsizetype> positions = [] {
        QHash<Id, qsizetype> found;
        // insert() overwrites an existing key, so if two entries shared an id the later one would
        // win.
        for (qsizetype i = 0; i < catalogue().size(); ++i)
            found.insert(catalogue()[i].id, i);
        return found;
    }();
    // For an id that is not in the index, value() returns 0, so the first entry of the catalogue
    // comes back.
    return catalogue()[positions.value(id)];
}

// Hands the entry's text to render together with the shape, which fills in markers such as {list
// K}, {set ...} and the {a|b} alternatives.
QString text(Id id, const Shape &shape)
{
    return render(statement(id).text, shape);
}

// Unlike the statement lookup, this one throws for any id that has no row update, and the error
// message carries the entry's name.
const RowUpdate &rowUpdate(Id id)
{
    // constFind is used so that a missing id is detected rather than a default-constructed value
    // being returned.
    const auto found = rowUpdates().constFind(id);
    if (found == rowUpdates().cend())
        throw std::invalid_argument("no row update: " + statement(id).name.toStdString());
    return *found;
}

// QString's == compares case-sensitively and code unit by code unit, and the stored value is
// converted with toString() before the comparison.
bool passwordMatches(const QString &typed, const QVariant &stored)
{
    return typed == stored.toString();
}

// Customer 42 gets "B2B-42-". The trailing dash keeps customer 4's prefix, "B2B-4-", from also
// being a prefix of customer 42's numbers.
QString orderNumberPrefix(qint64 customerId)
{
    return u"B2B-"_s + QString::number(customerId) + u'-';
}

// Customer 42 gets "B2B-FISNO-42", which gives each customer a resource name of its own.
QString orderLockResource(qint64 customerId)
{
    return u"B2B-FISNO-"_s + QString::number(customerId);
}

} // namespace b2b::statements
