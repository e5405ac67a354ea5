// The demo ERP's stored procedures and functions, called through the SQLite
// backend the way the client calls them, on a small database whose rows are
// all written here.

#include "data/demo/demoprocedures.h"
#include "data/demo/demoschema.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sqlite/sqlitebackend.h"
#include "data/statements/catalogue.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace b2b;
using sql::FieldType;
using sql::TypeInfo;

// Lets TypeInfo serve as a QTest data column, as productRowTypes_data needs.
Q_DECLARE_METATYPE(b2b::sql::TypeInfo)

namespace {

// Products: 1 headlamp (TL list price without VAT, 18 % VAT, discount group
// with 10 % and 5 % for the customer's group, picture, plenty of stock);
// 2 oil filter (USD price with VAT, campaign price, little stock);
// 3 air filter spelled without Turkish letters (0 % VAT, no discount group,
// only supplier orders); 4 brake pads with a name that mentions "FLT" and no
// price at all.
const char *const kFixture = R"sql(
INSERT INTO GRUP (ID, TIP, IZAH) VALUES
  (1, 11, 'LİSTE FİYATI'), (2, 11, 'KAMPANYA FİYATI'), (3, 31, 'ADET'), (4, 103, 'FIAT'),
  (5, 105, 'DOBLO'), (6, 102, 'AYDINLATMA'), (7, 110, 'GRUP A'), (8, 120, 'BAYİ');
INSERT INTO DOVIZ (ID, SEMBOL) VALUES (1, 'TL'), (2, 'USD');
INSERT INTO KURGIRIS (DOVIZID, TARIH, KURVALUE) VALUES
  (2, '2026-01-01 00:00:00.000', 30), (2, '2026-02-01 00:00:00.000', 32);
INSERT INTO KDV (ID, IZAH, ORAN) VALUES (1, 'KDV 18', 18), (2, 'KDV 0', 0);
INSERT INTO CARI (ID, KOD, ADI, OZELGRUP1, OZELGRUP5, ISKONTO, ISKONTO2) VALUES
  (1, 'C001', 'YILDIZ OTO', 8, 8, 3, 2), (2, 'C002', 'KAYA OTO', NULL, NULL, 0, 0);
INSERT INTO STOK (ID, KOD, ADI, OZELALAN1, OZELALAN2, OZELALAN6, OZELGRUP2, OZELGRUP4,
                  OZELGRUP5, OZELGRUP8, KDVID) VALUES
  (1, 'FAR-001', 'ÖN FAR IŞIK GRUBU', '51-123', 'MK-77', 'X9', 6, 4, 5, 7, 1),
  (2, 'FLT-100', 'YAĞ FİLTRESİ', '71-555', NULL, NULL, NULL, 4, NULL, 7, 1),
  (3, 'FLT-200', 'HAVA FILTRESI', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2),
  (4, 'BLT-300', 'FREN BALATASI FLT UYUMLU', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, DEFFIYAT) VALUES
  (1, 'S', 1, 100, 1, 0, 1), (2, 'S', 1, 10, 2, 1, 1), (2, 'S', 2, 8, 2, 0, 1),
  (3, 'S', 1, 50, 1, 1, 1);
INSERT INTO ISKMATRIS_GRUP (STOKGRUPID, CARIGRUPID, ISKONTO1, ISKONTO2) VALUES (7, 8, 10, 5);
INSERT INTO STK_AYLIK (KARTID, DEPOID, YIL, AY, MEVCUT, BEKLEYEN_SIPARIS) VALUES
  (1, -2, 0, 0, 20, 0), (2, -2, 0, 0, 3, 0), (3, -2, 0, 0, 0, 10);
INSERT INTO STK_BIRIM (STOKID, SIRANO, BIRIMID, KATSAYI) VALUES (1, 0, 3, 1);
INSERT INTO USER_PROGRAM (RECORDID, PARAMETRE, PROGRAM_ADI, RESIM) VALUES
  (1, 1, 'far.jpg', x'FFD8AA');
INSERT INTO AKS_B2BUSERS (CARIID, SIRANO, DURUM, ADISOYADI) VALUES (1, 1, 1, 'ALİ VELİ');
)sql";

// Account movements of customer C001 in TL: a carry-over entry on 1 January,
// two invoices, a cash receipt, a cheque kind the statement leaves out, an
// invoice of branch 4, and another customer's invoice.
const char *const kMovements = R"sql(
INSERT INTO CARI_HAR (ID, BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, ISLEMTIPI,
                      DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, SUBEID) VALUES
  (1, 13100, 1, 10, 1, 'D-1', '2026-01-01 00:00:00.000', 0, 1, 1000, 1000, 30, 1),
  (2, 12700, 2, 20, 1, 'F-2', '2026-01-15 00:00:00.000', 0, 1, 500, 500, 15, 1),
  (3, 13130, 3, 11, 1, 'N-3', '2026-02-10 00:00:00.000', 1, 1, 300, 300, 9, 2),
  (4, 12700, 4, 20, 1, 'F-4', '2026-03-05 00:00:00.000', 0, 1, 200, 200, 6, 1),
  (5, 13050, 5, 360, 1, 'C-5', '2026-03-06 00:00:00.000', 0, 1, 999, 999, 1, 1),
  (6, 12700, 6, 20, 1, 'F-6', '2026-03-07 00:00:00.000', 0, 1, 888, 888, 1, 4),
  (7, 12700, 7, 20, 2, 'F-7', '2026-03-08 00:00:00.000', 0, 1, 777, 777, 1, 1);
)sql";

// The names, in order, that a product row from stoksearch or reklamsearch must carry;
// productRowTypes compares the whole list at once.
const QStringList kProductRowColumns{
    QStringLiteral("KOD"),         QStringLiteral("ID"),
    QStringLiteral("ADI"),         QStringLiteral("OZELALAN1"),
    QStringLiteral("OZELALAN6"),   QStringLiteral("MIKTAR"),
    QStringLiteral("MARKA"),       QStringLiteral("BIRIM"),
    QStringLiteral("ISKONTO"),     QStringLiteral("ISKONTOLUSU"),
    QStringLiteral("FIYATI"),      QStringLiteral("SEMBOL"),
    QStringLiteral("PROGRAM_ADI"), QStringLiteral("RESIMDURUM"),
    QStringLiteral("DOVIZLITL"),   QStringLiteral("KAMPANYADURUMU"),
    QStringLiteral("ISKONTO2"),    QStringLiteral("ORAN"),
    QStringLiteral("DOVIZID")};

// Returns a text naming the column instead of a value when the result has no such column, so the
// failing comparison shows which column was missing.
QVariant cell(const sql::ResultSet &set, int row, const QString &column)
{
    const int index = set.columnIndex(column);
    if (index < 0)
        return QStringLiteral("<no column %1>").arg(column);
    return set.rows.at(row).at(index);
}

double number(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<sql::Decimal>())
        return value.value<sql::Decimal>().toDouble();
    return value.toDouble();
}

// Collects one column of every row as text, so a whole result compares in a single QCOMPARE.
QStringList column(const sql::ResultSet &set, const QString &name)
{
    QStringList values;
    for (int row = 0; row < set.rows.size(); ++row)
        values.append(cell(set, row, name).toString());
    return values;
}

} // namespace

class TestDemoProcedures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void declaredParameters_data();
    void declaredParameters();

    void wordSearch_data();
    void wordSearch();
    void criteriaSearch_data();
    void criteriaSearch();
    void searchRefusesBadInput_data();
    void searchRefusesBadInput();
    void productRow_data();
    void productRow();
    void productRowTypes_data();
    void productRowTypes();

    void basketInsertThenUpdate();
    void basketRefusesBadInput_data();
    void basketRefusesBadInput();
    void basketQueryAmounts();

    void orderHeaderAndLines();
    void orderRefusesBadInput_data();
    void orderRefusesBadInput();

    void userSlots_data();
    void userSlots();
    void userPreview_data();
    void userPreview();

    void statement_data();
    void statement();
    void statementColumns();
    void statementRefusesMissingInput_data();
    void statementRefusesMissingInput();

    void discountedAmount_data();
    void discountedAmount();

private:
    // Runs a procedure with its declared parameters, setting only those named in values.
    sql::ExecResult call(const QString &name, const QVariantMap &values);
    // The call must fail with a message that contains `message`.
    void expectRefusal(const QString &name, const QVariantMap &values, const QString &message);
    // Same as above, but leaves the parameter list in params so that output values such as
    // @RETURNID can be read after the call.
    sql::ExecResult call(const QString &name, const QVariantMap &values,
                         sql::ParameterList &params);
    // Runs one of the search procedures for customer 1 and returns its only result set.
    sql::ResultSet search(const QString &procedure, const QStringList &fields);
    // The insert arguments of one basket line: the base that the basket cases change.
    QVariantMap basketLine() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<sqlite::SqliteBackend> m_db;
};

// QTest calls this before every test function and every data row. Each case therefore starts from
// a new file holding only the schema and the two fixture scripts, so rows inserted by one case
// never reach the next.
void TestDemoProcedures::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString path = m_dir->filePath(QStringLiteral("demo.db"));
    // createEmpty makes the file first; the backend then opens it with the demo catalogue that the
    // calls below look parameters up in.
    sqlite::SqliteBackend::createEmpty(path);
    m_db = std::make_unique<sqlite::SqliteBackend>(path, demo::demoCatalog());
    m_db->open();
    // The tables must exist before the fixture rows are inserted.
    demo::createDemoSchema(*m_db);
    m_db->exec(QString::fromUtf8(kFixture));
    m_db->exec(QString::fromUtf8(kMovements));
}

void TestDemoProcedures::cleanup()
{
    // The database is closed before its temporary folder is removed.
    m_db.reset();
    m_dir.reset();
}

sql::ExecResult TestDemoProcedures::call(const QString &name, const QVariantMap &values,
                                         sql::ParameterList &params)
{
    // The list is rebuilt from the catalogue's declaration, so it holds every declared parameter,
    // and any values left from an earlier call are gone.
    params = sql::ParameterList(demo::demoCatalog()->parameters(name));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        params.set(it.key(), it.value());
    return m_db->callProcedure(name, params);
}

sql::ExecResult TestDemoProcedures::call(const QString &name, const QVariantMap &values)
{
    sql::ParameterList params;
    return call(name, values, params);
}

sql::ResultSet TestDemoProcedures::search(const QString &procedure, const QStringList &fields)
{
    // @carigrupid 1 is the first CARI row. searchRefusesBadInput shows that 99 is refused as an
    // unknown customer.
    QVariantMap values{{QStringLiteral("@carigrupid"), 1}};
    if (procedure == u"stoksearch") {
        // stoksearch takes a single field, so only the first word is sent.
        values.insert(QStringLiteral("@SFIELD"), fields.value(0));
    } else {
        // stoksearchALL has ten fields and stoksearchCATEGORY nine. Entries missing from fields
        // are sent as null strings.
        const int count = procedure == u"stoksearchALL" ? 10 : 9;
        for (int i = 0; i < count; ++i)
            values.insert(QStringLiteral("@SFIELD%1").arg(i + 1), fields.value(i));
    }
    const sql::ExecResult result = call(procedure, values);
    // Any other number of result sets gives an empty set, which column turns into an empty list.
    if (result.resultSets.size() != 1)
        return {};
    return result.resultSets.first();
}

void TestDemoProcedures::declaredParameters_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Each count fits @RETURN_VALUE plus one customer parameter plus the fields: 1 + 1 + 1 = 3
    // here, 1 + 1 + 10 = 12 and 1 + 1 + 9 = 11 below. reklamsearch has no @RETURN_VALUE and starts
    // with @carigrupid.
    QTest::newRow("stoksearch") << "stoksearch" << 3 << "@RETURN_VALUE"
                                << "@SFIELD";
    QTest::newRow("stoksearchALL") << "stoksearchALL" << 12 << "@RETURN_VALUE"
                                   << "@SFIELD10";
    QTest::newRow("stoksearchCATEGORY") << "stoksearchCATEGORY" << 11 << "@RETURN_VALUE"
                                        << "@SFIELD9";
    QTest::newRow("reklamsearch") << "reklamsearch" << 2 << "@carigrupid"
                                  << "@SFIELD";
    QTest::newRow("AKS_BASKET_INSERT") << "AKS_BASKET_INSERT" << 20 << "@INSUPD"
                                       << "@RETURNSTKHARID";
    QTest::newRow("header") << "MB_SIPARIS_INSERT_MT_B2B" << 51 << "@TIP"
                            << "@RETURNID";
    QTest::newRow("line") << "MB_SIPARIS_INSUPD_DT" << 52 << "@RETURN_VALUE"
                          << "@RETURNID";
    QTest::newRow("users") << "AKS_B2BUSER_INSUPD" << 8 << "@INSUPD"
                           << "@ADISOYADI";
    QTest::newRow("preview") << "IHC_USERPREVIEW" << 4 << "@CARIID"
                             << "@PROGRAM_ADI";
    QTest::newRow("statement") << "IHC_EKSTRE" << 10 << "@T1"
                               << "@DK2";
}

void TestDemoProcedures::declaredParameters()
{
    QFETCH(QString, procedure);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    // hasProcedure is given the lower-case name, while parameters takes the name as the client
    // writes it.
    QVERIFY(demo::demoCatalog()->hasProcedure(procedure.toLower()));
    const QList<sql::ParamSpec> specs = demo::demoCatalog()->parameters(procedure);
    QCOMPARE(specs.size(), count);
    QCOMPARE(specs.first().name, first);
    QCOMPARE(specs.last().name, last);
}

void TestDemoProcedures::wordSearch_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("codes");
    const QStringList lamp{QStringLiteral("FAR-001")};
    const QStringList filters{QStringLiteral("FLT-100"), QStringLiteral("FLT-200")};
    QTest::newRow("lower ışık") << QStringList{"ışık"} << lamp;
    QTest::newRow("upper IŞIK") << QStringList{"IŞIK"} << lamp;
    // A dotless i and a dotted İ must both match, so "filtre" finds FİLTRESİ of product 2 and
    // FILTRESI of product 3.
    QTest::newRow("i finds İ and I") << QStringList{"filtre"} << filters;
    QTest::newRow("İ finds İ and I") << QStringList{"FİLTRE"} << filters;
    // IŞIK typed without the Turkish letter still finds product 1's name.
    QTest::newRow("ş typed as s") << QStringList{"ISIK"} << lamp;
    // Only product 2's name has both words; product 3's lacks "yağ".
    QTest::newRow("every word must match") << QStringList{"yağ", "filtre"} << filters.mid(0, 1);
    QTest::newRow("empty words ignored")
        << QStringList{"", "yağ", "", "filtre", ""} << filters.mid(0, 1);
    // FIAT and DOBLO are GRUP rows 4 and 5, which product 1's OZELGRUP4 and OZELGRUP5 point to.
    // Product 2 shares the brand but has no model, so only product 1 matches both words.
    QTest::newRow("brand and model names") << QStringList{"fiat", "doblo"} << lamp;
    QTest::newRow("OEM number") << QStringList{"51-123"} << lamp;
    // x9 is product 1's OZELALAN6 and mk-77 is its OZELALAN2; both match whatever their case.
    QTest::newRow("second OEM number") << QStringList{"x9"} << lamp;
    QTest::newRow("maker code") << QStringList{"mk-77"} << lamp;
    // FLT-100 and FLT-200 match by code and come first. BLT-300 matches only through its name and
    // is listed after them.
    QTest::newRow("code matches before name matches")
        << QStringList{"flt"} << QStringList{"FLT-100", "FLT-200", "BLT-300"};
    QTest::newRow("no match") << QStringList{"yok", "böyle"} << QStringList{};
    // An empty search finds nothing rather than every product.
    QTest::newRow("nothing typed") << QStringList{""} << QStringList{};
}

void TestDemoProcedures::wordSearch()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, codes);
    QCOMPARE(column(search(QStringLiteral("stoksearchALL"), words), QStringLiteral("KOD")), codes);
    // stoksearch takes one field, so it is checked only on the single-word rows.
    if (words.size() == 1)
        QCOMPARE(column(search(QStringLiteral("stoksearch"), words), QStringLiteral("KOD")), codes);
}

void TestDemoProcedures::criteriaSearch_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("codes");
    // Each criterion is a prefix and a value placed in the field that the rows give it. Products 1
    // and 2 both have OZELGRUP4 4, the FIAT row, and the lower-case row shows the value's case is
    // ignored.
    QTest::newRow("brand") << QStringList{"Marka:FIAT"} << QStringList{"FAR-001", "FLT-100"};
    QTest::newRow("brand any case")
        << QStringList{"Marka:fiat"} << QStringList{"FAR-001", "FLT-100"};
    QTest::newRow("model") << QStringList{"", "Model:DOBLO"} << QStringList{"FAR-001"};
    QTest::newRow("group") << QStringList{"", "", "Grup:AYDINLATMA"} << QStringList{"FAR-001"};
    QTest::newRow("maker code") << QStringList{"", "", "", "Oem3:MK-77"} << QStringList{"FAR-001"};
    QTest::newRow("OEM code") << QStringList{"", "", "", "", "Oem1:71-555"}
                              << QStringList{"FLT-100"};
    QTest::newRow("second code") << QStringList{"", "", "", "", "", "Oem2:X9"}
                                 << QStringList{"FAR-001"};
    // A bare value in the seventh field asks for campaign products. Only product 2 has a price row
    // with ADIID 2.
    QTest::newRow("campaign only")
        << QStringList{"", "", "", "", "", "", "EVET"} << QStringList{"FLT-100"};
    // Kod matches codes only, so BLT-300, which has FLT in its name, is left out.
    QTest::newRow("code") << QStringList{"", "", "", "", "", "", "", "Kod:FLT"}
                          << QStringList{"FLT-100", "FLT-200"};
    // The criteria combine: the FIAT products 1 and 2 and the name matches 2 and 3 meet only in
    // FLT-100.
    QTest::newRow("name and brand together")
        << QStringList{"Marka:FIAT", "", "", "", "", "", "", "", "Ad:FİLTRE"}
        << QStringList{"FLT-100"};
    // FLT-200 has no brand, so no product meets both criteria.
    QTest::newRow("criteria that exclude each other")
        << QStringList{"Marka:FIAT", "", "", "", "", "", "", "Kod:FLT-200"} << QStringList{};
    // With no field filled in, the search returns no rows.
    QTest::newRow("nothing filled") << QStringList{} << QStringList{};
}

void TestDemoProcedures::criteriaSearch()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, codes);
    QCOMPARE(column(search(QStringLiteral("stoksearchCATEGORY"), fields), QStringLiteral("KOD")),
             codes);
}

void TestDemoProcedures::expectRefusal(const QString &name, const QVariantMap &values,
                                       const QString &message)
{
    try {
        call(name, values);
        QFAIL("the call was accepted");
    } catch (const sql::DatabaseError &error) {
        // The full database message is printed when it lacks the expected part.
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestDemoProcedures::searchRefusesBadInput_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown customer")
        << "stoksearch" << QVariantMap{{"@carigrupid", 99}, {"@SFIELD", "FAR"}}
        << "Cari hesap bulunamadı";
    // Leaving the customer out gives a different message from naming an unknown one.
    QTest::newRow("no customer") << "stoksearchALL" << QVariantMap{{"@SFIELD1", "FAR"}}
                                 << "Cari hesap belirtilmedi";
    QTest::newRow("unknown criterion")
        << "stoksearchCATEGORY" << QVariantMap{{"@carigrupid", 1}, {"@SFIELD1", "Renk:KIRMIZI"}}
        << "Tanınmayan arama kriteri";
    // reklamsearch without @SFIELD is refused rather than returning an empty set.
    QTest::newRow("ad without product")
        << "reklamsearch" << QVariantMap{{"@carigrupid", 1}} << "Ürün belirtilmedi";
}

void TestDemoProcedures::searchRefusesBadInput()
{
    QFETCH(QString, procedure);
    QFETCH(QVariantMap, values);
    QFETCH(QString, message);
    expectRefusal(procedure, values, message);
}

void TestDemoProcedures::productRow_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QVariantList>("prices"); // FIYATI, DOVIZLITL, ISKONTO, ISKONTO2, ISKONTOLUSU
    QTest::addColumn<QStringList>(
        "texts"); // MIKTAR, KAMPANYADURUMU, RESIMDURUM, PROGRAM_ADI, SEMBOL
    // 100 TL plus 18 % VAT is 118. Discounts of 10 % and then 5 % give 118 × 0.9 × 0.95 = 100.89,
    // the price basketLine sends.
    QTest::newRow("TL price plus VAT, both discounts")
        << 1 << QVariantList{118.0, 118.0, 10.0, 5.0, 118 * 0.9 * 0.95}
        << QStringList{"VAR", "", "RESİM VAR", "far.jpg", "TL"};
    // The 10 USD list price already includes VAT. The latest rate, 32 from February rather than 30
    // from January, gives 320 TL. Discount group 7 gives the same 10 % and 5 % as for product 1,
    // and stock 3 against product 1's 20 expects "SINIRLI".
    QTest::newRow("USD price with VAT at the latest rate, campaign")
        << 2 << QVariantList{10.0, 320.0, 10.0, 5.0, 320 * 0.9 * 0.95}
        << QStringList{"SINIRLI", "KAMPANYALI", "RESİM YOK", "", "USD"};
    // Product 3 has no OZELGRUP8, so no discount row applies, and its 50 TL price already includes
    // VAT. With stock 0 and 10 on order, MIKTAR expects "TEDARİK".
    QTest::newRow("no discount group, supplier order")
        << 3 << QVariantList{50.0, 50.0, 0.0, 0.0, 50.0}
        << QStringList{"TEDARİK", "", "RESİM YOK", "", "TL"};
    // Product 4 has neither a price row nor an STK_AYLIK row, so every price column is null while
    // the discounts still read 0.
    QTest::newRow("no price, no stock row")
        << 4 << QVariantList{QVariant(), QVariant(), 0.0, 0.0, QVariant()}
        << QStringList{"YOK", "", "RESİM YOK", "", ""};
}

void TestDemoProcedures::productRow()
{
    QFETCH(int, product);
    QFETCH(QVariantList, prices);
    QFETCH(QStringList, texts);
    // reklamsearch takes the product's ID in @SFIELD and returns that one product.
    const sql::ExecResult result =
        call(QStringLiteral("reklamsearch"), {{"@carigrupid", 1}, {"@SFIELD", product}});
    QCOMPARE(result.resultSets.size(), 1);
    const sql::ResultSet &set = result.resultSets.first();
    QCOMPARE(set.rows.size(), 1);
    const QStringList priceColumns{"FIYATI", "DOVIZLITL", "ISKONTO", "ISKONTO2", "ISKONTOLUSU"};
    for (int i = 0; i < priceColumns.size(); ++i) {
        const QVariant value = cell(set, 0, priceColumns[i]);
        // An invalid expected price means the column must be SQL NULL, not 0.
        if (!prices[i].isValid()) {
            QVERIFY2(value.isNull(), qPrintable(priceColumns[i]));
            continue;
        }
        // The expected values are products of doubles, so they are compared within 1e-6 rather
        // than exactly.
        QVERIFY2(qAbs(number(value) - prices[i].toDouble()) < 1e-6,
                 qPrintable(priceColumns[i] + u' ' + value.toString()));
    }
    const QStringList textColumns{"MIKTAR", "KAMPANYADURUMU", "RESIMDURUM", "PROGRAM_ADI",
                                  "SEMBOL"};
    for (int i = 0; i < textColumns.size(); ++i)
        QCOMPARE(cell(set, 0, textColumns[i]).toString(), texts[i]);
}

void TestDemoProcedures::productRowTypes_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<TypeInfo>("miktar");
    QTest::addColumn<TypeInfo>("iskontolusu");
    // The two procedures return the same columns but declare MIKTAR and ISKONTOLUSU with different
    // types.
    QTest::newRow("search") << "stoksearch" << TypeInfo::byteText(20) << TypeInfo::decimal(29, 12);
    QTest::newRow("advertised product")
        << "reklamsearch" << TypeInfo::byteText(7) << TypeInfo::decimal(38, 8);
}

void TestDemoProcedures::productRowTypes()
{
    QFETCH(QString, procedure);
    QFETCH(TypeInfo, miktar);
    QFETCH(TypeInfo, iskontolusu);
    // stoksearch is given product 1's code and reklamsearch its ID; both must yield that single
    // row.
    const QVariant field =
        procedure == u"stoksearch" ? QVariant(QStringLiteral("FAR-001")) : QVariant(1);
    const sql::ExecResult result = call(procedure, {{"@carigrupid", 1}, {"@SFIELD", field}});
    const sql::ResultSet &set = result.resultSets.first();
    QCOMPARE(set.rows.size(), 1);
    QStringList names;
    for (const sql::Column &c : set.columns)
        names.append(c.name);
    // Both the names and their order must match.
    QCOMPARE(names, kProductRowColumns);

    const auto typeOf = [&](const char *name) {
        return set.columns.at(set.columnIndex(QString::fromLatin1(name))).type;
    };
    QCOMPARE(typeOf("MIKTAR"), miktar);
    QCOMPARE(typeOf("ISKONTOLUSU"), iskontolusu);
    QCOMPARE(typeOf("DOVIZLITL"), TypeInfo::decimal(29, 12));
    QCOMPARE(typeOf("FIYATI"), TypeInfo::decimal(18, 6));
    QCOMPARE(typeOf("ISKONTO"), TypeInfo::decimal(5, 2));
    QCOMPARE(typeOf("ORAN"), TypeInfo::decimal(5, 2));
    QCOMPARE(typeOf("KOD"), TypeInfo::text(100));
    QCOMPARE(typeOf("ADI"), TypeInfo::text(150));
    QCOMPARE(typeOf("RESIMDURUM"), TypeInfo::byteText(9));
    QCOMPARE(typeOf("KAMPANYADURUMU"), TypeInfo::byteText(10));
    QCOMPARE(typeOf("ID").type, FieldType::Integer);
    // The value itself carries the declared scale: 12 from stoksearch, 8 from reklamsearch.
    const QVariant net = cell(set, 0, QStringLiteral("ISKONTOLUSU"));
    QCOMPARE(net.metaType(), QMetaType::fromType<sql::Decimal>());
    QCOMPARE(net.value<sql::Decimal>().scale(), iskontolusu.scale);
}

QVariantMap TestDemoProcedures::basketLine() const
{
    // @fiyat is product 1's discounted price, 100.89, as productRow works it out, and @tutar is
    // two of them.
    return {{"@INSUPD", 1},
            {"@cariid", 1},
            {"@stokid", 1},
            {"@tarih", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
            {"@saat", QDateTime(QDate(2026, 3, 2), QTime(10, 30))},
            {"@miktar", 2},
            {"@fiyat", 100.89},
            {"@tutar", 201.78},
            {"@onay", 1},
            {"@beklet", 0},
            {"@KDVDURUM", false},
            {"@ISKONTO1", 3},
            {"@ISKONTO2", 2},
            {"@KDVORAN", 18}};
}

void TestDemoProcedures::basketInsertThenUpdate()
{
    sql::ParameterList params;
    // @INSUPD 1 inserts the line and returns its key in @RETURNSTKHARID.
    call(QStringLiteral("AKS_BASKET_INSERT"), basketLine(), params);
    const QVariant lineId = params.value(u"@RETURNSTKHARID");
    QVERIFY(lineId.isValid());

    // The basket screen's update passes only quantity, price, amount, mark
    // and times; the discounts stored at insert stay.
    call(QStringLiteral("AKS_BASKET_INSERT"),
         {{"@INSUPD", 0},
          {"@cariid", 1},
          {"@stokid", 1},
          {"@miktar", 5},
          {"@fiyat", 100.89},
          {"@tutar", 504.45},
          {"@onay", 0},
          {"@saat", QDateTime(QDate(2026, 3, 3), QTime(9, 0))}},
         params);
    // call rebuilds params, so the update gets no key. It finds the line from @cariid and @stokid,
    // as the refusal row that changes @stokid to 2 also shows.
    QCOMPARE(params.value(u"@RETURNSTKHARID"), lineId);

    const sql::ExecResult rows = m_db->exec(QStringLiteral(
        "SELECT COUNT(*) AS N, MAX(MIKTAR) AS MIKTAR, MAX(TUTAR) AS TUTAR, MAX(ONAY) AS ONAY, "
        "MAX(ISKONTO1) AS ISKONTO1, MAX(SAAT) AS SAAT, MAX(TARIH) AS TARIH FROM AKS_BASKET"));
    const sql::ResultSet &set = rows.resultSets.first();
    // One row only: the update changed the line in place instead of adding another.
    QCOMPARE(cell(set, 0, "N").toInt(), 1);
    QCOMPARE(number(cell(set, 0, "MIKTAR")), 5.0);
    QCOMPARE(number(cell(set, 0, "TUTAR")), 504.45);
    QCOMPARE(cell(set, 0, "ONAY").toInt(), 0);
    // ISKONTO1 3 and the TARIH of 2 March come from the insert; the update did not pass them.
    QCOMPARE(number(cell(set, 0, "ISKONTO1")), 3.0);
    // Times are stored as text with milliseconds, so they compare as strings.
    QCOMPARE(cell(set, 0, "SAAT").toString(), QStringLiteral("2026-03-03 09:00:00.000"));
    QCOMPARE(cell(set, 0, "TARIH").toString(), QStringLiteral("2026-03-02 00:00:00.000"));
}

void TestDemoProcedures::basketRefusesBadInput_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("message");
    // basketLine left unchanged repeats the line already inserted.
    QTest::newRow("product already in the basket") << QVariantMap{} << "zaten var";
    QTest::newRow("update of a product not in the basket")
        << QVariantMap{{"@INSUPD", 0}, {"@stokid", 2}} << "satır bulunamadı";
    QTest::newRow("unknown mode") << QVariantMap{{"@INSUPD", 7}} << "@INSUPD";
    QTest::newRow("no mode") << QVariantMap{{"@INSUPD", QVariant()}} << "belirtilmedi";
    // @stokid is 0 as well, yet the expected message is the customer's, so the customer is checked
    // before the product.
    QTest::newRow("unknown customer")
        << QVariantMap{{"@cariid", 0}, {"@stokid", 0}} << "Cari hesap bulunamadı";
    QTest::newRow("unknown product") << QVariantMap{{"@stokid", 99}} << "Ürün bulunamadı";
    // Using product 2 keeps this from being a duplicate, so the missing quantity is what gets
    // refused.
    QTest::newRow("no quantity") << QVariantMap{{"@stokid", 2}, {"@miktar", QVariant()}}
                                 << "miktarı";
}

void TestDemoProcedures::basketRefusesBadInput()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QString, message);
    // This first insert succeeds; each row then changes basketLine to trip one check.
    call(QStringLiteral("AKS_BASKET_INSERT"), basketLine());
    QVariantMap values = basketLine();
    values.insert(changes);
    expectRefusal(QStringLiteral("AKS_BASKET_INSERT"), values, message);
    // Each refused call must leave the basket at the one line inserted first.
    QCOMPARE(m_db->exec(QStringLiteral("SELECT COUNT(*) FROM AKS_BASKET"))
                 .resultSets.first()
                 .rows.first()
                 .first()
                 .toInt(),
             1);
}

void TestDemoProcedures::basketQueryAmounts()
{
    // Gross price 118 with 18 % VAT is 100 net; discounts 10 % and then 5 %
    // of what is left.
    QVariantMap line = basketLine();
    line.insert({{"@miktar", 1}, {"@fiyat", 118}, {"@tutar", 118}});
    call(QStringLiteral("AKS_BASKET_INSERT"), line);

    sql::ParameterList params;
    // CGI 8 is the customer group of the discount row ISKMATRIS_GRUP holds, and CID is the
    // customer.
    params.bind(u"CGI", 8);
    params.bind(u"CID", 1);
    const sql::ExecResult result =
        m_db->execute(statements::text(statements::Id::BasketLines), params);
    const sql::ResultSet &set = result.resultSets.first();
    QCOMPARE(set.rows.size(), 1);
    // ISK2TOPLAM is 5 % of the 90 left after the first discount, which is 4.5.
    const QList<std::pair<QString, double>> expected{
        {"KDVSIZFIYAT", 100}, {"STOKTOPLAM", 100}, {"ISKONTO1", 10},  {"ISKONTO2", 5},
        {"ISK1TOPLAM", 10},   {"ISK2TOPLAM", 4.5}, {"KDVTOPLAM", 18}, {"ORAN", 18}};
    for (const auto &[name, value] : expected)
        QVERIFY2(qAbs(number(cell(set, 0, name)) - value) < 1e-9, qPrintable(name));
    QCOMPARE(cell(set, 0, "KODU").toString(), QStringLiteral("FAR-001"));
}

void TestDemoProcedures::orderHeaderAndLines()
{
    sql::ParameterList header;
    call(QStringLiteral("MB_SIPARIS_INSERT_MT_B2B"),
         {{"@TIP", 20},
          {"@FISNO", "B2B-1-0001"},
          {"@FISTAR", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
          {"@CARIID", 1},
          {"@STOKTOPLAM", 100},
          {"@KALEMISKTOPLAM", 14.5},
          {"@GENELTOPLAM", 103.5},
          {"@CARIADI", "YILDIZ OTO"},
          {"@OZELGRUP2", 12},
          {"@OZELALAN1", "B2B"},
          {"@DOVIZID", 1}},
         header);
    // The new order's key comes back in the output parameter @RETURNID.
    const QVariant orderId = header.value(u"@RETURNID");
    QVERIFY(orderId.isValid());

    // One parameter list for all lines, as the client keeps it: the second
    // call still carries the first line's key in @RETURNID.
    sql::ParameterList line;
    QList<QVariant> lineIds;
    for (int number = 1; number <= 2; ++number) {
        // The list is built on the first pass only.
        if (line.isEmpty())
            line = sql::ParameterList(demo::demoCatalog()->parameters(u"MB_SIPARIS_INSUPD_DT"));
        line.set(u"@SIRANO", number);
        line.set(u"@SIPFISTIP", 20);
        line.set(u"@SIPFISID", orderId);
        line.set(u"@KARTTIPI", "S");
        line.set(u"@KARTID", number);
        line.set(u"@MIKTAR", 2);
        // 100 / 1.18 = 84.7457627..., which becomes 84.745763 at six decimals.
        line.set(u"@FIYAT", 100.0 / 1.18);
        const sql::ExecResult result =
            m_db->callProcedure(QStringLiteral("MB_SIPARIS_INSUPD_DT"), line);
        // Status 0 comes back both in the result and as the list's return value.
        QCOMPARE(result.returnStatus, std::optional<int>(0));
        QCOMPARE(line.returnValue(), std::optional<int>(0));
        lineIds.append(line.value(u"@RETURNID"));
    }
    QVERIFY(lineIds[0].isValid());
    // The second line got a new key even though @RETURNID still held the first one.
    QVERIFY(lineIds[0] != lineIds[1]);

    sql::ParameterList byOrder;
    // One bound value serves all three :ID markers.
    byOrder.bind(u"ID", orderId);
    const sql::ResultSet order =
        m_db->exec(
                QStringLiteral(
                    "SELECT FISNO, IRSALIYEID, FATURAID, CARIID, OZELALAN1, GENELTOPLAM, FISTAR, "
                    "(SELECT COUNT(*) FROM SIP_HAR WHERE FISID = :ID) AS LINES, "
                    "(SELECT FIYAT FROM SIP_HAR WHERE FISID = :ID AND SIRANO = 1) AS FIRSTPRICE "
                    "FROM SIPARIS WHERE ID = :ID"),
                byOrder)
            .resultSets.first();
    QCOMPARE(order.rows.size(), 1);
    QCOMPARE(cell(order, 0, "FISNO").toString(), QStringLiteral("B2B-1-0001"));
    // A new order has -1 in both IRSALIYEID and FATURAID.
    QCOMPARE(cell(order, 0, "IRSALIYEID").toInt(), -1);
    QCOMPARE(cell(order, 0, "FATURAID").toInt(), -1);
    QCOMPARE(cell(order, 0, "CARIID").toInt(), 1);
    QCOMPARE(cell(order, 0, "OZELALAN1").toString(), QStringLiteral("B2B"));
    QCOMPARE(number(cell(order, 0, "GENELTOPLAM")), 103.5);
    QCOMPARE(cell(order, 0, "FISTAR").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    QCOMPARE(cell(order, 0, "LINES").toInt(), 2);
    // The price parameter is decimal(18,6): the line keeps six decimals.
    QCOMPARE(number(cell(order, 0, "FIRSTPRICE")), 84.745763);
}

void TestDemoProcedures::orderRefusesBadInput_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("message");
    // @FISNO is given so that the customer check, not the number check, is the one that fails.
    QTest::newRow("header of an unknown customer")
        << "MB_SIPARIS_INSERT_MT_B2B" << QVariantMap{{"@CARIID", 42}, {"@FISNO", "B2B-42-0001"}}
        << "Cari hesap bulunamadı";
    QTest::newRow("header without number")
        << "MB_SIPARIS_INSERT_MT_B2B" << QVariantMap{{"@CARIID", 1}} << "Sipariş numarası";
    // No SIPARIS row has ID 42.
    QTest::newRow("line of an unknown order")
        << "MB_SIPARIS_INSUPD_DT" << QVariantMap{{"@SIPFISID", 42}, {"@KARTID", 1}}
        << "Sipariş başlığı bulunamadı";
    QTest::newRow("line without product")
        << "MB_SIPARIS_INSUPD_DT" << QVariantMap{{"@SIPFISID", QVariant()}}
        << "Sipariş başlığı belirtilmedi";
}

void TestDemoProcedures::orderRefusesBadInput()
{
    QFETCH(QString, procedure);
    QFETCH(QVariantMap, values);
    QFETCH(QString, message);
    expectRefusal(procedure, values, message);
}

void TestDemoProcedures::userSlots_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("customer");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Customer 1 holds slot 1, so slot 2 is free and slot 1 is taken. Mode 0 registers a slot and
    // mode 1 changes an existing one.
    QTest::newRow("register a free slot") << 0 << 1 << 2 << "";
    QTest::newRow("terminal change of a slot") << 1 << 1 << 1 << "";
    QTest::newRow("register a taken slot") << 0 << 1 << 1 << "zaten var";
    QTest::newRow("change a free slot") << 1 << 1 << 3 << "bulunamadı";
    // Slots run from 1 to 5.
    QTest::newRow("slot beyond five") << 0 << 1 << 6 << "1 ile 5 arasında";
    QTest::newRow("unknown customer") << 0 << 9 << 1 << "Cari hesap bulunamadı";
    QTest::newRow("unknown mode") << 2 << 1 << 1 << "@INSUPD";
}

void TestDemoProcedures::userSlots()
{
    QFETCH(int, mode);
    QFETCH(int, customer);
    QFETCH(int, slot);
    QFETCH(QString, message);
    const QVariantMap values{{"@INSUPD", mode},
                             {"@CARIID", customer},
                             {"@SIRANO", slot},
                             {"@MAC", "BFEBFBFF000906EA"},
                             {"@HDDSERIAL", "1234ABCD"},
                             {"@PASSWORD", "xyz"},
                             {"@DURUM", 0},
                             {"@ADISOYADI", "AYŞE YILMAZ"}};
    try {
        call(QStringLiteral("AKS_B2BUSER_INSUPD"), values);
        QVERIFY2(message.isEmpty(), "the call was accepted");
    } catch (const sql::DatabaseError &error) {
        // An unexpected refusal fails here and shows the database's message.
        QVERIFY2(!message.isEmpty() && error.message().contains(message),
                 qPrintable(error.message()));
        return;
    }
    // For an accepted call, the stored row must hold exactly the values that were sent.
    sql::ParameterList params;
    params.bind(u"C", customer);
    params.bind(u"S", slot);
    const sql::ResultSet rows =
        m_db->exec(QStringLiteral(
                       "SELECT MAC, HDDSERIAL, PASSWORD, DURUM, ADISOYADI FROM AKS_B2BUSERS "
                       "WHERE CARIID = :C AND SIRANO = :S"),
                   params)
            .resultSets.first();
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(cell(rows, 0, "MAC").toString(), QStringLiteral("BFEBFBFF000906EA"));
    QCOMPARE(cell(rows, 0, "HDDSERIAL").toString(), QStringLiteral("1234ABCD"));
    QCOMPARE(cell(rows, 0, "PASSWORD").toString(), QStringLiteral("xyz"));
    QCOMPARE(cell(rows, 0, "DURUM").toInt(), 0);
    QCOMPARE(cell(rows, 0, "ADISOYADI").toString(), QStringLiteral("AYŞE YILMAZ"));
}

void TestDemoProcedures::userPreview_data()
{
    QTest::addColumn<QList<int>>("products"); // previewed one after the other
    QTest::addColumn<QByteArray>("picture");
    // The expected bytes are the RESIM stored for product 1's USER_PROGRAM row.
    QTest::newRow("product with a picture") << QList<int>{1} << QByteArray("\xFF\xD8\xAA", 3);
    QTest::newRow("product without a picture") << QList<int>{3} << QByteArray();
    QTest::newRow("a picture is not left over for the next product")
        << QList<int>{1, 3} << QByteArray();
}

void TestDemoProcedures::userPreview()
{
    QFETCH(QList<int>, products);
    QFETCH(QByteArray, picture);
    // Executed as the client does, as a statement with four arguments.
    for (const int product : products) {
        // Only product 1 is given a program name, far.jpg, which matches its USER_PROGRAM row.
        sql::ParameterList params;
        params.bind(u"CARIID", 1);
        params.bind(u"SIRANO", 1);
        params.bind(u"STOKID", product);
        params.bind(u"PROGRAMADI", product == 1 ? QStringLiteral("far.jpg") : QString());
        m_db->execute(QStringLiteral("EXEC IHC_USERPREVIEW :CARIID, :SIRANO, :STOKID, :PROGRAMADI"),
                      params);
    }
    const QVariant stored =
        m_db->exec(QStringLiteral(
                       "SELECT LASTIMAGE FROM AKS_B2BUSERS WHERE CARIID = 1 AND SIRANO = 1"))
            .resultSets.first()
            .rows.first()
            .first();
    // Comparing isNull as well tells SQL NULL apart from an empty picture: after product 3,
    // LASTIMAGE must be NULL.
    QCOMPARE(stored.toByteArray(), picture);
    QCOMPARE(stored.isNull(), picture.isNull());
}

void TestDemoProcedures::statement_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QStringList>("rows"); // HAR_ID|HAR_FIS_TIPI|HAR_BAKIYE_YEREL|KUMULATIF
    // From 1 January, D-1 becomes row -2 at 1000 and starts the running balance. Row -1 totals
    // 1000 + 500 − 300 + 200 = 1400 up to the end but leaves KUMULATIF at 1000. The balance then
    // runs 1500, 1200 and 1400. C-5, F-6 of branch 4 and F-7 of customer 2 never appear.
    QTest::newRow("year from its first day: carry-over entry first, running balance")
        << QDate(2026, 1, 1) << QDate(2026, 3, 31) << "TL"
        << QStringList{"-2|Cari Devir|1000|1000", "-1| Nakli Yekün|1400|1000",
                       "2|Yurt İçi Satış Faturası|500|1500", "3|Nakit Tahsilat|-300|1200",
                       "4|Yurt İçi Satış Faturası|200|1400"};
    // From 1 March, row -1 still totals 1400 up to the end with KUMULATIF 0. F-4 alone then brings
    // the running balance to 200.
    QTest::newRow("later start: carried-forward row up to the end, outside the running balance")
        << QDate(2026, 3, 1) << QDate(2026, 3, 31) << "TL"
        << QStringList{"-1| Nakli Yekün|1400|0", "4|Yurt İçi Satış Faturası|200|200"};
    // No movement uses this currency code, so the statement is empty.
    QTest::newRow("other currency code")
        << QDate(2026, 1, 1) << QDate(2026, 3, 31) << "TL2" << QStringList{};
}

void TestDemoProcedures::statement()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, currency);
    QFETCH(QStringList, rows);
    // Both ends are midnight, and the 31 March end still takes in F-4 of 5 March.
    const QDateTime start(from, QTime(0, 0));
    const QDateTime end(to, QTime(0, 0));
    const sql::ExecResult result = call(QStringLiteral("IHC_EKSTRE"), {{"@T1", start},
                                                                       {"@T2", end},
                                                                       {"@CK1", "C001"},
                                                                       {"@CA1", "YILDIZ OTO"},
                                                                       {"@CK2", "C001"},
                                                                       {"@CA2", "YILDIZ OTO"},
                                                                       {"@DK1", currency},
                                                                       {"@TT1", start},
                                                                       {"@TT2", end},
                                                                       {"@DK2", currency}});
    const sql::ResultSet &set = result.resultSets.first();
    QStringList actual;
    for (int row = 0; row < set.rows.size(); ++row) {
        // Each row is flattened to its four fields joined with '|', matching the expected strings.
        actual.append(QStringList{cell(set, row, "HAR_ID").toString(),
                                  cell(set, row, "HAR_FIS_TIPI").toString(),
                                  QString::number(number(cell(set, row, "HAR_BAKIYE_YEREL"))),
                                  QString::number(number(cell(set, row, "KUMULATIF")))}
                          .join(u'|'));
    }
    QCOMPARE(actual, rows);
}

void TestDemoProcedures::statementColumns()
{
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
    const sql::ExecResult result = call(QStringLiteral("IHC_EKSTRE"), {{"@T1", start},
                                                                       {"@T2", start.addMonths(1)},
                                                                       {"@CK1", "C001"},
                                                                       {"@CA1", "YILDIZ OTO"},
                                                                       {"@CK2", "C001"},
                                                                       {"@CA2", "YILDIZ OTO"},
                                                                       {"@DK1", "TL"},
                                                                       {"@TT1", start},
                                                                       {"@TT2", start.addMonths(1)},
                                                                       {"@DK2", "TL"}});
    const sql::ResultSet &set = result.resultSets.first();
    // KUMULATIF must come first.
    QCOMPARE(set.columns.first().name, QStringLiteral("KUMULATIF"));
    const QList<std::pair<QString, TypeInfo>> read{
        {"KUMULATIF", TypeInfo::decimal(38, 4)},
        {"HAR_ID", TypeInfo::integer()},
        {"HAR_OWN_BOLUM_ID", TypeInfo::integer()},
        {"HAR_OWNER_ID", TypeInfo::integer()},
        {"HAR_FIS_TIPI", TypeInfo::text(45)},
        {"HAR_EVRAK_NO", TypeInfo::text(20)},
        {"HAR_ISLEM_TARIHI", TypeInfo::dateTime()},
        {"HAR_ISLEM_TIPI", TypeInfo::text(1)},
        {"HAR_IZAH", TypeInfo::text(75)},
        {"HAR_DOVIZ_KODU", TypeInfo::text(5)},
        {"HAR_TUTAR_YEREL", TypeInfo::decimal(38, 4)},
        {"HAR_TUTAR_BORC_YEREL", TypeInfo::decimal(38, 4)},
        {"HAR_TUTAR_ALACAK_YEREL", TypeInfo::decimal(38, 4)},
        {"HAR_BAKIYE_YEREL", TypeInfo::decimal(38, 4)}};
    for (const auto &[name, type] : read) {
        const int index = set.columnIndex(name);
        QVERIFY2(index >= 0, qPrintable(name));
        // Types are compared as whole TypeInfo values, lengths and scales included.
        QVERIFY2(set.columns[index].type == type, qPrintable(name));
    }
    // These columns only need to exist.
    for (const char *name : {"HAR_TUTAR_RAPOR", "HAR_BAKIYE_RAPOR", "HAR_OZEL_GRUP_05", "ID",
                             "KODU", "ADI", "HAR_SUBEID", "HAR_GENELGRUP5", "NOTLAR"})
        QVERIFY2(set.columnIndex(QString::fromLatin1(name)) >= 0, name);
    // Row 0 is the carried-forward row, dated at the start of the period.
    QCOMPARE(cell(set, 0, "HAR_ISLEM_TARIHI").toDateTime(), start);
    QCOMPARE(cell(set, 0, "HAR_EVRAK_NO").toString(), QStringLiteral(" Nakli Yekün"));
    // F-4, stored with ISLEMTIPI 0, reads back as "B".
    QCOMPARE(cell(set, 1, "HAR_ISLEM_TIPI").toString(), QStringLiteral("B"));
    QCOMPARE(cell(set, 1, "KODU").toString(), QStringLiteral("C001"));
}

void TestDemoProcedures::statementRefusesMissingInput_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("message");
    // The expected message names the parameter that was left empty.
    for (const char *date : {"@T1", "@T2", "@TT1", "@TT2"})
        QTest::newRow(date) << date
                            << QStringLiteral("tarih aralığı belirtilmedi (%1 boş)").arg(date);
    for (const char *code : {"@CK1", "@CK2"})
        QTest::newRow(code) << code
                            << QStringLiteral("cari hesap kodu belirtilmedi (%1 boş)").arg(code);
}

// A period or customer left out would quietly give an empty or partial
// statement; the demo says what is missing instead.
void TestDemoProcedures::statementRefusesMissingInput()
{
    QFETCH(QString, missing);
    QFETCH(QString, message);
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    QVariantMap values{{"@T1", start},         {"@T2", start},   {"@CK1", "C001"},
                       {"@CA1", "YILDIZ OTO"}, {"@CK2", "C001"}, {"@CA2", "YILDIZ OTO"},
                       {"@DK1", "TL"},         {"@TT1", start},  {"@TT2", start},
                       {"@DK2", "TL"}};
    // Only one input is cleared per row, so its message is the one expected.
    values[missing] = QVariant();
    expectRefusal(QStringLiteral("IHC_EKSTRE"), values, message);
}

void TestDemoProcedures::discountedAmount_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("expected");
    // Discounts apply one after another: 100 × 0.9 × 0.95 = 85.5.
    QTest::newRow("two cascaded discounts") << QVariantList{100, 10, 5, 0, 0, 0} << QVariant(85.5);
    // Halving 200 five times gives 6.25.
    QTest::newRow("all five") << QVariantList{200, 50, 50, 50, 50, 50} << QVariant(6.25);
    QTest::newRow("NULL discounts count as none")
        << QVariantList{118, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}
        << QVariant(118.0);
    // A NULL amount gives NULL, not 0.
    QTest::newRow("NULL amount") << QVariantList{QVariant(), 10, 0, 0, 0, 0} << QVariant();
}

void TestDemoProcedures::discountedAmount()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, expected);
    sql::ParameterList params;
    const QStringList names{"A", "D1", "D2", "D3", "D4", "D5"};
    for (int i = 0; i < names.size(); ++i)
        params.bind(names[i], arguments[i]);
    const QVariant value =
        m_db->execute(QStringLiteral(
                          "SELECT DBO.GET_ISKONTOLU_FIYAT(:A,:D1,:D2,:D3,:D4,:D5) AS NETTUTAR"),
                      params)
            .resultSets.first()
            .rows.first()
            .first();
    // An invalid expected value means the function must have returned SQL NULL.
    if (!expected.isValid()) {
        QVERIFY(value.isNull());
        return;
    }
    QCOMPARE(number(value), expected.toDouble());
}

QTEST_GUILESS_MAIN(TestDemoProcedures)
#include "tst_demoprocedures.moc"
