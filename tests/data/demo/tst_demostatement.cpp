// The demo ERP's account statement IHC_EKSTRE and the invoice lines behind
// it, read the way the statement screen reads them, over both backends: the
// embedded database and the SQL Server path through the simulator.

#include "data/backendfactory.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/demo/demodatabase.h"
#include "data/demo/demoseed.h"
#include "data/sql/decimal.h"
#include "tests/app/erpfixture.h"

#include <QSet>
#include <QTest>

using namespace b2b;
using namespace Qt::Literals::StringLiterals;

namespace {

// Customer 1 ("120.01", "ÖZGÜR OTO") in TL: the ERP's carry-over entry on
// 1 January, a sales invoice, a cash receipt of branch 2, an invoice of
// branch 3, a cheque kind the statement leaves out (13050/360), an invoice of
// branch 4, a promissory-note kind (13050/400), the last kind of section
// 12600, and an invoice after the end of March. In TL2: its own carry-over
// entry, an invoice and a bank transfer. Customer 2 has one invoice.
const char16_t *const kMovements = uR"sql(
INSERT INTO DOVIZ (ID, SEMBOL) VALUES (1, 'TL'), (2, 'TL2');
INSERT INTO CARI_HAR (ID, BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, ISLEMTIPI, DOVIZID,
                      TUTAR, TUTAR_YEREL, TUTAR_RAPOR, SUBEID, IZAH, NOTLAR) VALUES
  (1, 13100, 1, 10, 1, 'DV-1', '2026-01-01 00:00:00.000', 0, 1, 1000, 1000, 30, 1, 'devir', 'not'),
  (2, 13100, 2, 10, 1, 'DV-2', '2026-01-01 00:00:00.000', 0, 2, 70, 70, 2, 1, NULL, NULL),
  (3, 12700, 3, 20, 1, 'SF-3', '2026-01-15 00:00:00.000', 0, 1, 500, 500, 15, 1, NULL, NULL),
  (4, 13130, 4, 11, 1, 'NT-4', '2026-02-10 00:00:00.000', 1, 1, 300, 300, 9, 2, NULL, NULL),
  (5, 12700, 5, 20, 1, 'SF-5', '2026-03-05 00:00:00.000', 0, 1, 200, 200, 6, 3, NULL, NULL),
  (6, 13050, 6, 360, 1, 'CK-6', '2026-03-06 00:00:00.000', 0, 1, 999, 999, 1, 1, NULL, NULL),
  (7, 12700, 7, 20, 1, 'SF-7', '2026-03-07 00:00:00.000', 0, 1, 888, 888, 1, 4, NULL, NULL),
  (8, 12700, 8, 20, 2, 'SF-8', '2026-03-08 00:00:00.000', 0, 1, 777, 777, 1, 1, NULL, NULL),
  (9, 12700, 9, 20, 1, 'SF-9', '2026-03-09 00:00:00.000', 0, 2, 50, 50, 1, 1, NULL, NULL),
  (10, 13160, 10, 13, 1, 'EFT-10', '2026-03-10 00:00:00.000', 1, 2, 20, 20, 1, 1, NULL, NULL),
  (11, 13050, 11, 400, 1, 'SN-11', '2026-03-12 00:00:00.000', 1, 1, 100, 100, 3, 1, NULL, NULL),
  (12, 12600, 12, 51, 1, 'X-12', '2026-03-15 00:00:00.000', 0, 1, 40, 40, 1, 1, NULL, NULL),
  (13, 12700, 13, 20, 1, 'SF-13', '2026-04-02 00:00:00.000', 0, 1, 60, 60, 1, 1, NULL, NULL);
)sql";

// The 71 document kinds the statement admits, by section.
const QList<std::pair<int, QList<int>>> kAdmittedKinds{
    {12700, {10, 11, 20, 21, 22, 23, 30, 31, 40, 41, 50, 51, 70, 80, 81}},
    {13050, {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 150, 160, 170, 180, 190, 200,
             210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 350, 370, 380, 390, 400}},
    {13100, {10, 11, 12, 13}},
    {13130, {11, 12, 15}},
    {13160, {13, 14, 18, 20, 21}},
    {16000, {11}},
    {12600, {10, 11, 20, 21, 30, 31, 40, 41, 42, 43, 50, 51}},
};

// The movement's 40 columns, as the client's contract lists them.
const QStringList kMovementColumns{
    u"KUMULATIF"_s,
    u"HAR_ID"_s,
    u"HAR_OWN_BOLUM_ID"_s,
    u"HAR_OWNER_ID"_s,
    u"HAR_FIS_TIPI_INDEX"_s,
    u"HAR_FIS_TIPI"_s,
    u"HAR_CARI_ID"_s,
    u"HAR_EVRAK_NO"_s,
    u"HAR_ISLEM_TARIHI"_s,
    u"HAR_ISLEM_TIPI_INDEX"_s,
    u"HAR_ISLEM_TIPI"_s,
    u"FAT_ORTALAMA_VADE"_s,
    u"FAT_ORTALAMA_GUN"_s,
    u"HAR_DOVIZ_KODU"_s,
    u"HAR_DOVIZ_ID"_s,
    u"HAR_YEREL_KUR"_s,
    u"HAR_RAPOR_KUR"_s,
    u"HAR_TUTAR"_s,
    u"HAR_TUTAR_BORC"_s,
    u"HAR_TUTAR_ALACAK"_s,
    u"HAR_BAKIYE"_s,
    u"HAR_TUTAR_YEREL"_s,
    u"HAR_TUTAR_BORC_YEREL"_s,
    u"HAR_TUTAR_ALACAK_YEREL"_s,
    u"HAR_BAKIYE_YEREL"_s,
    u"HAR_TUTAR_RAPOR"_s,
    u"HAR_TUTAR_BORC_RAPOR"_s,
    u"HAR_TUTAR_ALACAK_RAPOR"_s,
    u"HAR_BAKIYE_RAPOR"_s,
    u"HAR_IZAH"_s,
    u"HAR_OZEL_ALAN_01"_s,
    u"HAR_OZEL_ALAN_02"_s,
    u"HAR_OZEL_ALAN_03"_s,
    u"HAR_OZEL_ALAN_04"_s,
    u"HAR_OZEL_ALAN_05"_s,
    u"HAR_OZEL_GRUP_01"_s,
    u"HAR_OZEL_GRUP_02"_s,
    u"HAR_OZEL_GRUP_03"_s,
    u"HAR_OZEL_GRUP_04"_s,
    u"HAR_OZEL_GRUP_05"_s,
};

// The seven columns that close every statement row, after the card's columns. columnsInOrder
// appends them to kMovementColumns and the card view's columns to build the full field list it
// compares against.
const QStringList kTrailingColumns{u"HAR_SUBEID"_s,     u"HAR_GENELGRUP1"_s, u"HAR_GENELGRUP2"_s,
                                   u"HAR_GENELGRUP3"_s, u"HAR_GENELGRUP4"_s, u"HAR_GENELGRUP5"_s,
                                   u"NOTLAR"_s};

// The twelve amount, debit, credit and balance columns, in transaction, local and report currency.
// Both fill sets below take all of them, so a carried-forward row and a period row both carry
// amounts.
const QStringList kAmountColumns{u"HAR_TUTAR"_s,
                                 u"HAR_TUTAR_BORC"_s,
                                 u"HAR_TUTAR_ALACAK"_s,
                                 u"HAR_BAKIYE"_s,
                                 u"HAR_TUTAR_YEREL"_s,
                                 u"HAR_TUTAR_BORC_YEREL"_s,
                                 u"HAR_TUTAR_ALACAK_YEREL"_s,
                                 u"HAR_BAKIYE_YEREL"_s,
                                 u"HAR_TUTAR_RAPOR"_s,
                                 u"HAR_TUTAR_BORC_RAPOR"_s,
                                 u"HAR_TUTAR_ALACAK_RAPOR"_s,
                                 u"HAR_BAKIYE_RAPOR"_s};

// The columns a row of each part fills; every other column must be NULL.
QSet<QString> filledByCarriedForward()
{
    // A carried-forward row (HAR_ID -1) names no source document. It has no section, owner, kind
    // indexes, customer id, currency id, rates or explanation, so only these columns and the
    // amounts may be non-NULL.
    QSet<QString> filled{u"KUMULATIF"_s,
                         u"HAR_ID"_s,
                         u"HAR_FIS_TIPI"_s,
                         u"HAR_EVRAK_NO"_s,
                         u"HAR_ISLEM_TARIHI"_s,
                         u"HAR_DOVIZ_KODU"_s,
                         u"ID"_s,
                         u"KODU"_s,
                         u"ADI"_s,
                         u"HAR_SUBEID"_s};
    // The amounts are added after the literal list, so the set is keys and labels plus all twelve
    // amount columns.
    for (const QString &amount : kAmountColumns)
        filled.insert(amount);
    return filled;
}

// NOTLAR is in neither set, so the test requires it to be NULL on every row, even for movement 1,
// which stores 'not'. Card columns other than ID, KODU and ADI must be NULL as well.
QSet<QString> filledByPeriodRow()
{
    // A period row carries its source movement: section, owner, kind index and label, customer,
    // currency id, both rates and HAR_IZAH. Row 0 of the January case is such a row, and its
    // HAR_IZAH is "devir".
    QSet<QString> filled{u"KUMULATIF"_s,
                         u"HAR_ID"_s,
                         u"HAR_OWN_BOLUM_ID"_s,
                         u"HAR_OWNER_ID"_s,
                         u"HAR_FIS_TIPI_INDEX"_s,
                         u"HAR_FIS_TIPI"_s,
                         u"HAR_CARI_ID"_s,
                         u"HAR_EVRAK_NO"_s,
                         u"HAR_ISLEM_TARIHI"_s,
                         u"HAR_ISLEM_TIPI_INDEX"_s,
                         u"HAR_ISLEM_TIPI"_s,
                         u"HAR_DOVIZ_KODU"_s,
                         u"HAR_DOVIZ_ID"_s,
                         u"HAR_YEREL_KUR"_s,
                         u"HAR_RAPOR_KUR"_s,
                         u"HAR_IZAH"_s,
                         u"ID"_s,
                         u"KODU"_s,
                         u"ADI"_s,
                         u"HAR_SUBEID"_s};
    // Same amount columns as the carried-forward row.
    for (const QString &amount : kAmountColumns)
        filled.insert(amount);
    return filled;
}

// The procedure's parameters as the statement screen declares them.
QList<sql::ParamSpec> statementParameters()
{
    using sql::TypeInfo;
    // Ten input parameters in the procedure's order. The dates are datetime, code and title are
    // text(500) and the currency codes are text(10). openStatement later binds each one by name.
    QList<sql::ParamSpec> specs;
    // Structured bindings over a temporary list of name/type pairs keep each parameter's name next
    // to its type.
    for (const auto &[name, type] :
         QList<std::pair<QString, TypeInfo>>{{u"@T1"_s, TypeInfo::dateTime()},
                                             {u"@T2"_s, TypeInfo::dateTime()},
                                             {u"@CK1"_s, TypeInfo::text(500)},
                                             {u"@CA1"_s, TypeInfo::text(500)},
                                             {u"@CK2"_s, TypeInfo::text(500)},
                                             {u"@CA2"_s, TypeInfo::text(500)},
                                             {u"@DK1"_s, TypeInfo::text(10)},
                                             {u"@TT1"_s, TypeInfo::dateTime()},
                                             {u"@TT2"_s, TypeInfo::dateTime()},
                                             {u"@DK2"_s, TypeInfo::text(10)}})
        specs.append({name, type, sql::ParamDirection::Input});
    // The list is returned fresh on each call, so every StoredProc built by the tests gets its own
    // copy.
    return specs;
}

// One statement request. Code, title and both currencies default to customer 1 in TL, so a case
// naming only {from, to} asks for ÖZGÜR OTO's TL statement.
struct StatementCall {
    QDate from;
    QDate to;
    QString code = u"120.01"_s;
    QString title = u"ÖZGÜR OTO"_s;
    QString balanceCurrency = u"TL"_s; // @DK1
    QString rowCurrency = u"TL"_s;     // @DK2
};

// Opens the statement with the start date in @T1 and @TT1 and the end date
// in @T2 and @TT2 (the screen passes the start in @T2; these cases show the
// procedure's sum before @T2 on a later date), code and title twice.
void openStatement(data::StoredProc &statement, const StatementCall &call)
{
    // The same StoredProc is reopened with new dates within a test (admission opens it twice), so
    // any earlier result is closed before the parameters change.
    statement.close();
    // Both bounds are midnight, matching the fixture's TARIH values. With to = 2026-03-31, the
    // movement of 2026-04-02 falls outside, and the 2026-03-15 one falls inside.
    const QDateTime start(call.from, QTime(0, 0));
    const QDateTime end(call.to, QTime(0, 0));
    statement.setParam(u"@T1", start);
    statement.setParam(u"@T2", end);
    statement.setParam(u"@CK1", call.code);
    statement.setParam(u"@CA1", call.title);
    statement.setParam(u"@CK2", call.code);
    statement.setParam(u"@CA2", call.title);
    // @DK1 picks the currency whose running balance fills KUMULATIF, and @DK2 picks which rows
    // come back. The mixed TL/TL2 case in rows_data sets them apart.
    statement.setParam(u"@DK1", call.balanceCurrency);
    statement.setParam(u"@TT1", start);
    statement.setParam(u"@TT2", end);
    statement.setParam(u"@DK2", call.rowCurrency);
    statement.open();
}

// Amounts may come back as sql::Decimal or as a plain numeric variant. Both become double, so
// comparisons and QString::number behave the same whichever type the backend returns.
double number(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<sql::Decimal>())
        return value.value<sql::Decimal>().toDouble();
    return value.toDouble();
}

// Field names in dataset order, for comparing the column layout as an ordered list.
QStringList fieldNames(const data::Dataset &dataset)
{
    QStringList names;
    for (const data::FieldDef &field : dataset.fields())
        names.append(field.name);
    return names;
}

// "HAR_ID|HAR_FIS_TIPI|HAR_EVRAK_NO|date|HAR_BAKIYE_YEREL|KUMULATIF" per row.
QStringList statementRows(const data::Dataset &statement)
{
    // QString::number on a double prints integral values without a fraction, so 1000.0 becomes
    // "1000" and -300.0 becomes "-300". This keeps the expected strings in rows_data short. The
    // date keeps only its day.
    QStringList rows;
    for (int row = 0; row < statement.recordCount(); ++row) {
        rows.append(QStringList{
            statement.value(row, u"HAR_ID").toString(),
            statement.value(row, u"HAR_FIS_TIPI").toString(),
            statement.value(row, u"HAR_EVRAK_NO").toString(),
            statement.value(row, u"HAR_ISLEM_TARIHI").toDateTime().toString(u"yyyy-MM-dd"),
            QString::number(number(statement.value(row, u"HAR_BAKIYE_YEREL"))),
            QString::number(number(statement.value(row, u"KUMULATIF")))}
                        .join(u'|'));
    }
    return rows;
}

// A seeded demo database (small catalogue, fixed "today") reached over
// either backend; the simulator serves the same file.
class SeededDemo {
public:
    // Fixed reference day for seeding, so the seeded dates and the statement's end date agree on
    // every run.
    static inline const QDate kToday{2026, 3, 15};

    // Both backends read the file from path(). For the SQL Server row, a simulator is started over
    // that file and the connection is pointed at it instead of at the file.
    explicit SeededDemo(const QString &backend)
        : connection(&data::createBackend)
    {
        // config is only filled for the simulator. The embedded profile is built first and
        // replaced when the SQL Server backend is chosen.
        erpsim::ServerConfig config;
        sql::ConnectionProfile profile{
            sql::ConnectionProfile::embeddedScheme() + path(), {}, {}, {}};
        if (backend == testing::kSqlServerBackend) {
            config.databasePath = path();
            config.user = u"b2b"_s;
            config.password = u"seeded"_s;
            m_simulator = std::make_unique<erpsim::Server>(config);
            m_simulator->listen();
            m_simulator->start();
            // Host and port are joined with a comma, the SQL Server address form, with database
            // "ERP" and the simulator's own credentials.
            profile = {u"127.0.0.1,%1"_s.arg(m_simulator->port()), u"ERP"_s, config.user,
                       config.password};
            // A plain local test server.
            sql::BackendOptions options;
            options.encryption.mode = sql::EncryptionOptions::Mode::Off;
            connection.setOptions(options);
        }
        // The profile and options are set before open(), so the connection opens with the final
        // settings.
        connection.setProfile(profile);
        connection.open();
    }

    // Straight to the file, in the SQLite dialect.
    static QVariant scalar(const QString &statement)
    {
        // Reads the seeded file directly, apart from the connection under test, so counts and sums
        // checked against the connection come from an independent path. The statement must yield
        // at least one row, because the first cell is taken unchecked.
        sqlite::SqliteBackend db(path(), demo::demoCatalog());
        db.open();
        return db.exec(statement).resultSets.constFirst().rows.constFirst().constFirst();
    }

private:
    // Function-local statics seed the file once per process, on first use. Every SeededDemo, and
    // both backend rows, share one database that lives until the temporary directory is removed at
    // exit.
    static QString path()
    {
        static QTemporaryDir dir;
        static const QString file = [] {
            QString name = dir.filePath(u"demo.sqlite"_s);
            demo::SeedOptions options;
            // A small catalogue of 60 products without pictures keeps seeding quick. The reference
            // date ties the seeded movements to kToday.
            options.products = 60;
            options.picturedProducts = 0;
            options.referenceDate = kToday;
            demo::createDemoDatabase(name, options);
            return name;
        }();
        return file;
    }

    // Declared before connection, so it is destroyed after it. The connection closes while the
    // simulator it talks to is still running.
    std::unique_ptr<erpsim::Server> m_simulator;

public:
    // Built with the backend factory and configured in the constructor. Tests pass it to
    // StoredProc and Query.
    data::Connection connection;
};

} // namespace

// Runs every test once per backend row. Each test function, and each data row, gets a fresh
// fixture loaded with kMovements and a new IHC_EKSTRE call object. The two demo tests instead use
// the seeded demo database.
class TestDemoStatement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds one global data row per backend, so testing::currentBackend() tells init and the demo
    // tests which backend to build.
    void initTestCase_data() { testing::addBackendRows(); }
    // The demo ERP's own procedure, called as any client of the ERP may.
    void initTestCase() { testing::ErpFixture::checksCatalogue() = false; }
    void init();
    void cleanup();

    void columnsInOrder();
    void rows_data();
    void rows();
    void admission_data();
    void admission();
    void admitsExactlyTheListedKinds();
    void carryOverEntriesShareTheirKey();

    void demoInvoiceLines();
    void demoCarryOverDate();

private:
    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<data::StoredProc> m_statement;
};

// A new fixture for each test, so rows inserted by admission or admitsExactlyTheListedKinds never
// leak into another test's data.
void TestDemoStatement::init()
{
    m_erp = std::make_unique<testing::ErpFixture>(testing::currentBackend());
    m_erp->exec(QString::fromUtf16(kMovements));
    // The call object is named "EkstreTL" and runs IHC_EKSTRE;1 over the fixture's connection,
    // with the screen's ten parameters.
    m_statement = std::make_unique<data::StoredProc>(m_erp->dm->ByteData, u"EkstreTL"_s,
                                                     u"IHC_EKSTRE;1"_s, statementParameters());
}

// The statement was built on the fixture's connection, so it is released first, then the fixture.
void TestDemoStatement::cleanup()
{
    m_statement.reset();
    m_erp.reset();
}

// 166 columns: the movement's 40, the card's key, code and title, the card's
// columns as the card view has them, then branch, general groups and note.
// A row fills only the columns of its part.
void TestDemoStatement::columnsInOrder()
{
    // The card view's own column list is read live, so the expected layout follows the view rather
    // than a fixed copy.
    data::Query card(m_erp->dm->ByteData, u"Card"_s);
    card.setSql(u"SELECT * FROM VW_CARI_KART WHERE ID = 1"_s);
    card.open();
    const QStringList cardColumns = fieldNames(card);
    QCOMPARE(cardColumns.mid(0, 3), (QStringList{u"ID"_s, u"KODU"_s, u"ADI"_s}));
    QCOMPARE(cardColumns.value(3), u"DURUMU_INDEX"_s);
    QCOMPARE(cardColumns.last(), u"KARSI_HESAP_ADI"_s);
    // The card's special fields hold the dealer's password in this database.
    for (int column = 0; column < cardColumns.size(); ++column)
        QVERIFY2(card.value(0, column).toString() != u"şifre", qPrintable(cardColumns[column]));

    // January to March for customer 1 in TL. Row 0 is the carry-over entry (-2), row 1 the
    // carried-forward row (-1), then the period's movements.
    openStatement(*m_statement, {QDate(2026, 1, 1), QDate(2026, 3, 31)});
    const QStringList expected = kMovementColumns + cardColumns + kTrailingColumns;
    // 40 movement columns plus 7 trailing columns leave 119 for the card view, for 166 in all.
    QCOMPARE(expected.size(), 166);
    QCOMPARE(fieldNames(*m_statement), expected);

    // Row 1 is the carried-forward row, so at least one row is checked against each of the two
    // fill sets.
    QCOMPARE(m_statement->value(1, u"HAR_ID").toInt(), -1);
    for (int row = 0; row < m_statement->recordCount(); ++row) {
        // The key alone decides which part a row belongs to. -1 is the carried-forward row, and
        // every other key, including -2, is a period row.
        const QSet<QString> filled = m_statement->value(row, u"HAR_ID").toInt() == -1
                                         ? filledByCarriedForward()
                                         : filledByPeriodRow();
        for (const QString &name : expected) {
            const bool isNull = m_statement->value(row, name).isNull();
            // A column fails only when it holds a value outside its part's set. Filled columns may
            // still be NULL.
            QVERIFY2(filled.contains(name) || isNull,
                     qPrintable(u"row %1, %2 should be empty"_s.arg(row).arg(name)));
        }
    }
    QCOMPARE(m_statement->value(0, u"HAR_IZAH").toString(), u"devir"_s);
    QCOMPARE(m_statement->value(0, u"KODU").toString(), u"120.01"_s);
    // Even the carried-forward row, which names no movement, has a branch: 1.
    QCOMPARE(m_statement->value(1, u"HAR_SUBEID").toInt(), 1);
}

void TestDemoStatement::rows_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("balanceCurrency");
    QTest::addColumn<QString>("rowCurrency");
    // HAR_ID|HAR_FIS_TIPI|HAR_EVRAK_NO|date|HAR_BAKIYE_YEREL|KUMULATIF
    QTest::addColumn<QStringList>("rows");

    const QString ours = u"120.01"_s;
    const QString title = u"ÖZGÜR OTO"_s;
    // The carried-forward row writes " Nakli Yekün", with a leading space, into both HAR_FIS_TIPI
    // and HAR_EVRAK_NO, so this one string fills two fields of the expected row.
    const QString nakli = u" Nakli Yekün| Nakli Yekün"_s;
    // The carried-forward balance 1340 is 1000+500-300+200-100+40. These are the admitted TL
    // movements of customer 1 before the end date. Credit entries (ISLEMTIPI 1) count negative.
    // The running balance goes 1000, 1500, 1200, 1400, 1300, 1340. Movement 6 (13050/360), 7
    // (branch 4), 8 (customer 2), 9 and 10 (TL2) and 13 (April) are absent.
    QTest::newRow("from the carry-over date: -2 first and inside every balance")
        << QDate(2026, 1, 1) << QDate(2026, 3, 31) << ours << title << "TL"
        << "TL"
        << QStringList{"-2|Cari Devir|DV-1|2026-01-01|1000|1000",
                       "-1|" + nakli + "|2026-01-01|1340|1000",
                       "3|Yurt İçi Satış Faturası|SF-3|2026-01-15|500|1500",
                       "4|Nakit Tahsilat|NT-4|2026-02-10|-300|1200",
                       "5|Yurt İçi Satış Faturası|SF-5|2026-03-05|200|1400",
                       "11|Diğer|SN-11|2026-03-12|-100|1300",
                       "12|Diğer|X-12|2026-03-15|40|1340"};
    // The carried-forward row is dated at the start (03-01) and still sums to the end: 1340. Its
    // KUMULATIF is 0, so the running balance starts from March's own rows: 200, 100, 140.
    QTest::newRow("later start: carried-forward row sums up to the end, enters no balance")
        << QDate(2026, 3, 1) << QDate(2026, 3, 31) << ours << title << "TL"
        << "TL"
        << QStringList{"-1|" + nakli + "|2026-03-01|1340|0",
                       "5|Yurt İçi Satış Faturası|SF-5|2026-03-05|200|200",
                       "11|Diğer|SN-11|2026-03-12|-100|100", "12|Diğer|X-12|2026-03-15|40|140"};
    // With the end at 02-28, the carried-forward sum is 1000+500-300 = 1200, and the March rows
    // drop out.
    QTest::newRow("earlier end: carried-forward row stops before it")
        << QDate(2026, 1, 1) << QDate(2026, 2, 28) << ours << title << "TL"
        << "TL"
        << QStringList{"-2|Cari Devir|DV-1|2026-01-01|1000|1000",
                       "-1|" + nakli + "|2026-01-01|1200|1000",
                       "3|Yurt İçi Satış Faturası|SF-3|2026-01-15|500|1500",
                       "4|Nakit Tahsilat|NT-4|2026-02-10|-300|1200"};
    // From and to are both 01-01. DV-1 lies on the end date, not before it, so there is nothing to
    // carry forward and only the -2 row appears.
    QTest::newRow("nothing before the end date: no carried-forward row")
        << QDate(2026, 1, 1) << QDate(2026, 1, 1) << ours << title << "TL"
        << "TL" << QStringList{"-2|Cari Devir|DV-1|2026-01-01|1000|1000"};
    // No movement lies before 2025-12-31, so not even a carried-forward row comes back.
    QTest::newRow("before the first movement: nothing")
        << QDate(2025, 12, 1) << QDate(2025, 12, 31) << ours << title << "TL"
        << "TL" << QStringList{};
    // Only DV-2, 9 and 10 are in TL2, so the carried-forward sum is 70+50-20 = 100, and the
    // running balance goes 70, 120, 100.
    QTest::newRow("TL2: only its rows, with its own balance")
        << QDate(2026, 1, 1) << QDate(2026, 3, 31) << ours << title << "TL2"
        << "TL2"
        << QStringList{"-2|Cari Devir|DV-2|2026-01-01|70|70", "-1|" + nakli + "|2026-01-01|100|70",
                       "9|Yurt İçi Satış Faturası|SF-9|2026-03-09|50|120",
                       "10|Gelen Havale/EFT|EFT-10|2026-03-10|-20|100"};
    // The rows are TL2, but KUMULATIF is the TL balance of keys up to each row's key. For keys -2
    // and -1 that is DV-1's 1000. For key 9 it is 1000+500-300+200 = 1400, and 10 adds no TL
    // movement.
    QTest::newRow("TL2 rows carrying the TL balance up to their keys")
        << QDate(2026, 1, 1) << QDate(2026, 3, 31) << ours << title << "TL"
        << "TL2"
        << QStringList{"-2|Cari Devir|DV-2|2026-01-01|70|1000",
                       "-1|" + nakli + "|2026-01-01|100|1000",
                       "9|Yurt İçi Satış Faturası|SF-9|2026-03-09|50|1400",
                       "10|Gelen Havale/EFT|EFT-10|2026-03-10|-20|1400"};
    // Customer 2's only movement is SF-8, so the carried-forward sum and the running balance are
    // both 777.
    QTest::newRow("another customer")
        << QDate(2026, 3, 1) << QDate(2026, 3, 31) << "120.02"
        << "BAŞKA OTO"
        << "TL"
        << "TL"
        << QStringList{"-1|" + nakli + "|2026-03-01|777|0",
                       "8|Yurt İçi Satış Faturası|SF-8|2026-03-08|777|777"};
    // Code and title must both match. The right code with customer 2's title returns no rows at
    // all.
    QTest::newRow("code with another customer's title: nothing")
        << QDate(2026, 1, 1) << QDate(2026, 3, 31) << ours << "BAŞKA OTO"
        << "TL"
        << "TL" << QStringList{};
}

void TestDemoStatement::rows()
{
    // Each row of rows_data becomes one call with all six inputs.
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, balanceCurrency);
    QFETCH(QString, rowCurrency);
    QFETCH(QStringList, rows);
    openStatement(*m_statement, {from, to, code, title, balanceCurrency, rowCurrency});
    // Compares the whole statement, so order, extra rows and missing rows all fail the case.
    QCOMPARE(statementRows(*m_statement), rows);
}

void TestDemoStatement::admission_data()
{
    // Each case is one section/kind/branch triple, plus whether the statement should show it.
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("branch");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("sales invoice, branch 1") << 12700 << 20 << 1 << true;
    QTest::newRow("sales invoice, branch 3") << 12700 << 20 << 3 << true;
    // Branches 1 to 3 pass. Branch 4 and branch 0 are both refused, matching SF-7's absence from
    // the March statement.
    QTest::newRow("sales invoice, branch 4") << 12700 << 20 << 4 << false;
    QTest::newRow("sales invoice, branch 0") << 12700 << 20 << 0 << false;
    QTest::newRow("13050/350") << 13050 << 350 << 1 << true;
    QTest::newRow("13050/360 is left out") << 13050 << 360 << 1 << false;
    QTest::newRow("13050/370") << 13050 << 370 << 1 << true;
    QTest::newRow("13100/13") << 13100 << 13 << 2 << true;
    QTest::newRow("13100/14") << 13100 << 14 << 2 << false;
    QTest::newRow("13130/15") << 13130 << 15 << 1 << true;
    QTest::newRow("13130/13") << 13130 << 13 << 1 << false;
    QTest::newRow("13160/21") << 13160 << 21 << 1 << true;
    QTest::newRow("13160/19") << 13160 << 19 << 1 << false;
    QTest::newRow("16000/11") << 16000 << 11 << 1 << true;
    QTest::newRow("16000/10") << 16000 << 10 << 1 << false;
    QTest::newRow("12600/51") << 12600 << 51 << 1 << true;
    QTest::newRow("12600/52") << 12600 << 52 << 1 << false;
    // A section missing from kAdmittedKinds refuses even kind 10, which other sections admit.
    QTest::newRow("unknown section") << 13200 << 10 << 1 << false;
}

// One movement in May, alone in its period; when admitted it is also in the
// carried-forward sum of a later period.
void TestDemoStatement::admission()
{
    QFETCH(int, section);
    QFETCH(int, type);
    QFETCH(int, branch);
    QFETCH(bool, admitted);
    // The triple is bound as parameters into one insert of 5 TL on 2026-05-10 for customer 1, with
    // document number MAY.
    sql::ParameterList kind;
    kind.bind(u"SECTION", section);
    kind.bind(u"TYPE", type);
    kind.bind(u"BRANCH", branch);
    m_erp->exec(u"INSERT INTO CARI_HAR (ID, BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
                "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, SUBEID) VALUES (100, "
                ":SECTION, 100, :TYPE, 1, 'MAY', '2026-05-10 00:00:00.000', 0, 1, 5, 5, 1, "
                ":BRANCH)"_s,
                kind);

    openStatement(*m_statement, {QDate(2026, 5, 1), QDate(2026, 5, 31)});
    // The carried-forward row holds " Nakli Yekün" where the document number goes, so filtering on
    // "|MAY|" keeps only the inserted movement.
    const QStringList inMay = statementRows(*m_statement).filter(u"|MAY|"_s);
    QCOMPARE(inMay.size(), admitted ? 1 : 0);

    // In June, the only row is the carried-forward row. Its sum shows whether the May movement was
    // admitted: 1400 without it, 1405 with its 5.
    openStatement(*m_statement, {QDate(2026, 6, 1), QDate(2026, 6, 30)});
    // 1340 (to March) + 60 (April's invoice), and the May movement when admitted.
    QCOMPARE(
        statementRows(*m_statement),
        QStringList{u"-1| Nakli Yekün| Nakli Yekün|2026-06-01|%1|0"_s.arg(admitted ? 1405 : 1400)});
}

// Every section the statement knows, with every type from 0 to 400: exactly
// the listed kinds come back.
void TestDemoStatement::admitsExactlyTheListedKinds()
{
    // Inserts 7 sections × 401 kinds (0 to 400), so 2807 movements on 2026-06-10, branch 1.
    // OWNERID copies the kind. The query is written in SQLite syntax (recursive CTE and VALUES).
    m_erp->exec(u"INSERT INTO CARI_HAR (BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
                "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, SUBEID) "
                "WITH RECURSIVE T(N) AS (SELECT 0 UNION ALL SELECT N + 1 FROM T WHERE N < 400), "
                "S(B) AS (VALUES (12600), (12700), (13050), (13100), (13130), (13160), (16000)) "
                "SELECT S.B, T.N, T.N, 1, 'ALL', '2026-06-10 00:00:00.000', 0, 1, 1, 1, 1, 1 "
                "FROM S, T"_s);
    // June holds only the inserted rows, so the fixture's movements, all dated earlier, show up
    // only in the carried-forward row.
    openStatement(*m_statement, {QDate(2026, 6, 1), QDate(2026, 6, 30)});
    QSet<std::pair<int, int>> returned;
    for (int row = 0; row < m_statement->recordCount(); ++row) {
        // The carried-forward row has no section or kind index, so it is skipped. Every other row
        // adds its (section, kind) pair.
        if (m_statement->value(row, u"HAR_ID").toInt() != -1)
            returned.insert({m_statement->value(row, u"HAR_OWN_BOLUM_ID").toInt(),
                             m_statement->value(row, u"HAR_FIS_TIPI_INDEX").toInt()});
    }
    QSet<std::pair<int, int>> listed;
    for (const auto &[section, types] : kAdmittedKinds) {
        for (int type : types)
            listed.insert({section, type});
    }
    // 15+31+4+3+5+1+12 = 71 pairs, which confirms the table itself before comparing.
    QCOMPARE(listed.size(), 71);
    // Set equality fails on an admitted pair that is unlisted and on a listed pair that is
    // missing. Kinds above 400 are not probed.
    QCOMPARE(returned, listed);
}

// Two carry-over entries both sort first under -2, and each one's running
// balance already holds both.
void TestDemoStatement::carryOverEntriesShareTheirKey()
{
    // A second carry-over entry (13100/10) of 250 on 01-01, in branch 3.
    m_erp->exec(u"INSERT INTO CARI_HAR (ID, BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
                "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, SUBEID) VALUES (20, 13100, "
                "20, 10, 1, 'DV-20', '2026-01-01 00:00:00.000', 0, 1, 250, 250, 8, 3)"_s);
    openStatement(*m_statement, {QDate(2026, 1, 1), QDate(2026, 1, 31)});
    QStringList rows = statementRows(*m_statement);
    // Two -2 rows, the carried-forward row and SF-3. The carried-forward sum is 1000+250+500 =
    // 1750.
    QCOMPARE(rows.size(), 4);
    // The two entries share their key, so their order between them is open.
    std::sort(rows.begin(), rows.begin() + 2);
    // Both -2 rows show KUMULATIF 1250 (1000+250), since the balance counts every row with a key
    // up to their own. SF-3 then reaches 1750.
    QCOMPARE(rows, (QStringList{u"-2|Cari Devir|DV-1|2026-01-01|1000|1250"_s,
                                u"-2|Cari Devir|DV-20|2026-01-01|250|1250"_s,
                                u"-1| Nakli Yekün| Nakli Yekün|2026-01-01|1750|1250"_s,
                                u"3|Yurt İçi Satış Faturası|SF-3|2026-01-15|500|1750"_s}));
}

// "Detaylar" on a domestic sales invoice of the demo dealer: the lines
// statement of the screen finds the invoice's lines with product code and
// name, unit and amounts, and they add up to the statement row's amount.
void TestDemoStatement::demoInvoiceLines()
{
    // Seeds, or reuses, the demo file and reaches it over the backend of the current row.
    SeededDemo demo(testing::currentBackend());
    // The title comes straight from the file, because the statement needs the dealer's exact code
    // and title to return anything.
    const QString title =
        SeededDemo::scalar(u"SELECT ADI FROM CARI WHERE KOD = '%1'"_s.arg(demo::kDemoDealerCode))
            .toString();
    data::StoredProc statement(demo.connection, u"EkstreTL"_s, u"IHC_EKSTRE;1"_s,
                               statementParameters());
    openStatement(statement, {QDate(SeededDemo::kToday.year(), 1, 1), SeededDemo::kToday,
                              demo::kDemoDealerCode.toString(), title});
    // Takes the first domestic sales invoice, the kind "Detaylar" opens, and stops scanning once
    // one is found.
    int invoiceRow = -1;
    for (int row = 0; row < statement.recordCount() && invoiceRow < 0; ++row) {
        if (statement.value(row, u"HAR_FIS_TIPI").toString() == u"Yurt İçi Satış Faturası")
            invoiceRow = row;
    }
    QVERIFY(invoiceRow >= 0);
    // Section and owner from the statement row are the keys the lines query binds. The section
    // must be the invoice section 12700.
    const int section = statement.value(invoiceRow, u"HAR_OWN_BOLUM_ID").toInt();
    const int owner = statement.value(invoiceRow, u"HAR_OWNER_ID").toInt();
    QCOMPARE(section, 12700);

    data::Query lines(demo.connection, u"FatHarEkstre"_s);
    // The screen's own lines statement, text unchanged. Its parameter names match the statement
    // columns it is fed from.
    lines.setSql(u"select S.*,KOD AS URUNKOD,ADI AS URUNADI FROM VW_SHM_HAREKET S\n"
                 "LEFT JOIN STOK T ON T.ID=S.ORJINAL_STOK_ID\n"
                 " WHERE \n"
                 "S.HAR_BOLUM_ID=:HAR_OWN_BOLUM_ID AND S.HAR_FATURA_ID=:HAR_OWNER_ID"_s);
    lines.setParam(u"HAR_OWN_BOLUM_ID", section);
    lines.setParam(u"HAR_OWNER_ID", owner);
    lines.open();

    // The line count stored in the file is checked against the lines query run over the
    // connection. An invoice without lines would make the comparison empty, so at least one is
    // required.
    const int stored =
        SeededDemo::scalar(u"SELECT COUNT(*) FROM STK_FIS_HAR WHERE FATFISID = %1"_s.arg(owner))
            .toInt();
    QVERIFY(stored > 0);
    QCOMPARE(lines.recordCount(), stored);
    double net = 0;
    for (int row = 0; row < lines.recordCount(); ++row) {
        for (const char16_t *name : {u"URUNKOD", u"URUNADI", u"HAR_BIRIM_1"})
            QVERIFY2(!lines.value(row, name).toString().isEmpty(),
                     qPrintable(QString::fromUtf16(name)));
        QVERIFY(number(lines.value(row, u"HAR_MIKTAR")) > 0);
        QCOMPARE(number(lines.value(row, u"HAR_MIKTAR_1")),
                 number(lines.value(row, u"HAR_MIKTAR")));
        QVERIFY(number(lines.value(row, u"HAR_FIYAT")) > 0);
        const double amount = number(lines.value(row, u"HAR_TUTAR"));
        const double discount = number(lines.value(row, u"HAR_ISKONTOLAR_TOPLAMI"));
        const double vat = number(lines.value(row, u"HAR_KDV_TUTARI"));
        const double lineNet = number(lines.value(row, u"SATIR_GENEL_TOPLAM"));
        // Each line must satisfy amount - discount + VAT = line total within half a cent. For
        // example, 100 - 10 + 18 = 108.
        QVERIFY(qAbs(amount - discount + vat - lineNet) < 0.005);
        net += lineNet;
    }
    // The line totals must add up to the invoice's local-currency amount on the statement row,
    // within half a cent.
    QVERIFY(qAbs(net - number(statement.value(invoiceRow, u"HAR_TUTAR_YEREL"))) < 0.005);
}

// The demo's carry-over date: a statement from that day starts with the
// demo dealer's "Cari Devir" entry of that day, and the year's invoice total
// counts the sales invoices but not a cancelled one.
void TestDemoStatement::demoCarryOverDate()
{
    // Reads the firm's carry-over date over the connection under test and opens one month from it.
    SeededDemo demo(testing::currentBackend());
    data::Query firm(demo.connection, u"MasterQ"_s);
    firm.setSql(u"SELECT DEVIRTARIHI FROM FIRMA"_s);
    firm.open();
    const QDate carryOver = firm.fieldByName(u"DEVIRTARIHI").toDate();
    QVERIFY(carryOver.isValid());

    const QString title =
        SeededDemo::scalar(u"SELECT ADI FROM CARI WHERE KOD = '%1'"_s.arg(demo::kDemoDealerCode))
            .toString();
    data::StoredProc statement(demo.connection, u"EkstreTL"_s, u"IHC_EKSTRE;1"_s,
                               statementParameters());
    openStatement(statement,
                  {carryOver, carryOver.addMonths(1), demo::kDemoDealerCode.toString(), title});
    QVERIFY(statement.recordCount() > 1);
    // The first row is the dealer's carry-over entry, dated on the firm's carry-over day.
    QCOMPARE(statement.value(0, u"HAR_ID").toInt(), -2);
    QCOMPARE(statement.value(0, u"HAR_FIS_TIPI").toString(), u"Cari Devir"_s);
    QCOMPARE(statement.value(0, u"HAR_ISLEM_TARIHI").toDate(), carryOver);

    const int dealer =
        SeededDemo::scalar(u"SELECT ID FROM CARI WHERE KOD = '%1'"_s.arg(demo::kDemoDealerCode))
            .toInt();
    // At least one cancelled invoice must exist, so the IPTAL = 0 filter below actually removes
    // something.
    QVERIFY(SeededDemo::scalar(
                u"SELECT COUNT(*) FROM FATURA WHERE CARIID = %1 AND IPTAL = 1"_s.arg(dealer))
                .toInt()
            > 0);
    data::Query total(demo.connection, u"Hesapla"_s);
    // Sums uncancelled invoices of kinds 20 and 22 over the connection. COALESCE turns an empty
    // set into 0 instead of NULL.
    total.setSql(u"SELECT COALESCE(SUM(GENELTOPLAM),0) FROM FATURA WHERE CARIID=%1 AND IPTAL=0 "
                 "AND TIP IN (20,22)"_s.arg(dealer));
    total.open();
    // The matching movements in section 12700 are read directly from the file. Their total must be
    // positive and agree with the invoice total within a cent, so cancelled invoices leave no
    // movement behind.
    const double invoiced =
        SeededDemo::scalar(u"SELECT SUM(TUTAR_YEREL) FROM CARI_HAR WHERE CARIID = %1 AND "
                           "BOLUMID = 12700 AND FISTIPI IN (20, 22)"_s.arg(dealer))
            .toDouble();
    QVERIFY(invoiced > 0);
    QVERIFY(qAbs(number(total.value(0, 0)) - invoiced) < 0.01);
}

// Creates the application object and runs the slots, each once per backend row added by
// initTestCase_data.
QTEST_MAIN(TestDemoStatement)
#include "tst_demostatement.moc"
