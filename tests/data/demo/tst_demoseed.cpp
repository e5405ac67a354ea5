// The demo ERP database as the program creates it: every object the client
// names, the seed rows that the screens rely on, and the file handling of
// createDemoDatabase.

#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoschema.h"
#include "data/demo/demoseed.h"
#include "data/sql/databaseerror.h"
#include "data/sql/partcodekey.h"
#include "data/sqlite/sqlitebackend.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace b2b;

namespace {

// Shared by every test, so the database built in initTestCase, the fingerprint comparison and the
// expected counts all start from the same input: 400 products, 40 of them with pictures, and a
// fixed reference date. randomSeed keeps its default here, which sameSeedGivesTheSameDatabase
// relies on when it adds one to it.
demo::SeedOptions smallSeed()
{
    demo::SeedOptions options;
    options.products = 400;
    options.picturedProducts = 40;
    options.referenceDate = QDate(2026, 3, 15);
    return options;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the byte
// comparisons instead of stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// initTestCase builds one demo database that the read-only checks share through m_db. The
// file-handling tests make their own files in the same temporary directory, so none of them
// touches demo.db.
class TestDemoSeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void schemaHasEveryObject_data();
    void schemaHasEveryObject();
    void decimalColumnsComputeAsReal();

    void demoDealerLogsIn();
    void allTimeTotalsMatchTheMovements();
    void everyProductHasPriceVatUnitAndStock();
    void brandsAndModelsMatchTheProductCards();
    void picturesAreJpegs_data();
    void picturesAreJpegs();
    void demoDealerHasOpenOrdersWithLines();

    void refusesToOverwriteAnExistingFile();
    void failedRunLeavesNoFile();
    void replacesAFileWhenAsked();
    void sameSeedGivesTheSameDatabase();
    void olderFileGetsSearchKeys();
    void olderFileGetsTodaysPartCodeIndexes();

private:
    // Only the first result set is returned; a statement that yields none gives an empty list.
    QList<QVariantList> rows(const QString &sqliteStatement);
    QVariant scalar(const QString &sqliteStatement)
    {
        // QList::value returns a default QVariant when out of range, so an empty result reads as
        // an invalid value, which toInt turns into 0.
        return rows(sqliteStatement).value(0).value(0);
    }
    // Static and opening its own backend, so it can compare any two files, not only the shared
    // one.
    static QString fingerprint(const QString &path);

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<sqlite::SqliteBackend> m_db;
};

void TestDemoSeed::initTestCase()
{
    // The directory must exist before the path is taken from it, and the file must be created
    // before the backend opens it.
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("demo.db"));
    demo::createDemoDatabase(m_path, smallSeed());
    m_db = std::make_unique<sqlite::SqliteBackend>(m_path, demo::demoCatalog());
    m_db->open();
}

QList<QVariantList> TestDemoSeed::rows(const QString &sqliteStatement)
{
    const sql::ExecResult result = m_db->exec(sqliteStatement);
    // The empty check lets rows be called with statements that return nothing.
    return result.resultSets.isEmpty() ? QList<QVariantList>() : result.resultSets.front().rows;
}

void TestDemoSeed::schemaHasEveryObject_data()
{
    // Twenty-five tables and five views; each row is named after the object it checks.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    for (const char *table :
         {"CARI",           "CARI_AYLIK",   "FATURA",       "STK_FIS_HAR", "SIPARIS",
          "SIP_HAR",        "STOK",         "STK_FIYAT",    "STK_AYLIK",   "STK_BIRIM",
          "GRUP",           "KDV",          "DOVIZ",        "KURGIRIS",    "ADRES",
          "ISKMATRIS_GRUP", "USER_PROGRAM", "FIRMA",        "AKS_BASKET",  "AKS_B2BUSERS",
          "AKS_PARAMETRE",  "REKLAM",       "REKLAM_MEDIA", "IHC_BANNER",  "B2B_ONERI_SIKAYET"})
        QTest::newRow(table) << QString::fromLatin1(table) << QStringLiteral("table");
    for (const char *view :
         {"VW_CARI_HAREKET", "VW_CARI_KART", "VW_SHM_HAREKET", "VW_SHM_KART", "VW_BANKA_KART"})
        QTest::newRow(view) << QString::fromLatin1(view) << QStringLiteral("view");
}

void TestDemoSeed::schemaHasEveryObject()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    sql::ParameterList params;
    params.bind(u"NAME", name);
    // sqlite_master holds 'table' or 'view' in its type column; a missing name gives no row, which
    // compares as an empty string and fails.
    const sql::ExecResult result =
        m_db->exec(QStringLiteral("SELECT type FROM sqlite_master WHERE name = :NAME"), params);
    QCOMPARE(result.resultSets.front().rows.value(0).value(0).toString(), type);
    // A view over tables that are missing columns fails only when read.
    m_db->exec(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" LIMIT 1"));
}

void TestDemoSeed::decimalColumnsComputeAsReal()
{
    // NUMERIC affinity would store 20 as an integer and make 20/100 zero.
    QCOMPARE(scalar(QStringLiteral("SELECT ORAN / 100 FROM KDV WHERE ORAN = 20")).toDouble(), 0.2);
    const QList<QVariantList> declaredAsDecimal = rows(QStringLiteral(
        "SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
        "WHERE m.type = 'table' AND (p.type LIKE 'DECIMAL(%' OR p.type LIKE 'NUMERIC%')"));
    // The failure message names the first offending column as TABLE.COLUMN.
    QVERIFY2(declaredAsDecimal.isEmpty(),
             qPrintable(declaredAsDecimal.value(0).value(0).toString() + u'.'
                        + declaredAsDecimal.value(0).value(1).toString()));
}

void TestDemoSeed::demoDealerLogsIn()
{
    // The login's own statement, in the client's dialect.
    sql::ParameterList params;
    // The dealer code is bound as a parameter, as the login itself does, so a code with quotes in
    // it still matches.
    params.bind(u"CODE", demo::kDemoDealerCode.toString());
    const sql::ExecResult result =
        m_db->execute(QStringLiteral("Select * from CARI where KOD=:CODE"), params);
    const sql::ResultSet &cari = result.resultSets.front();
    // Exactly one row, so the demo dealer's code is unique in CARI.
    QCOMPARE(cari.rows.size(), 1);
    QCOMPARE(cari.rows[0][cari.columnIndex(u"OZELALAN1")].toString(),
             demo::kDemoDealerPassword.toString());
    // The login also reads OZELGRUP1, so it must come back as a valid value.
    QVERIFY(cari.rows[0][cari.columnIndex(u"OZELGRUP1")].isValid());
}

void TestDemoSeed::allTimeTotalsMatchTheMovements()
{
    // The AY = 0, YIL = 0 row is the dealer's all-time row. Its local debit and credit, its
    // report-currency debit and BORC_TUTAR are each checked against the sums over the dealer's
    // movements, to within half a cent. The inner join skips dealers with no movements; the
    // failure message shows the first mismatching KARTID.
    const QList<QVariantList> mismatches = rows(QStringLiteral(R"sql(
        SELECT A.KARTID, A.BORC_TUTAR_YEREL, H.BORC, A.ALACAK_TUTAR_YEREL, H.ALACAK
        FROM CARI_AYLIK A
        JOIN (SELECT HAR_CARI_ID, SUM(HAR_TUTAR_BORC_YEREL) AS BORC,
                     SUM(HAR_TUTAR_ALACAK_YEREL) AS ALACAK, SUM(HAR_TUTAR_BORC_RAPOR) AS BORC_R
              FROM VW_CARI_HAREKET GROUP BY HAR_CARI_ID) H ON H.HAR_CARI_ID = A.KARTID
        WHERE A.AY = 0 AND A.YIL = 0
          AND (ABS(A.BORC_TUTAR_YEREL - H.BORC) > 0.005 OR ABS(A.ALACAK_TUTAR_YEREL - H.ALACAK) > 0.005
               OR ABS(A.BORC_TUTAR_RAPOR - H.BORC_R) > 0.005 OR ABS(A.BORC_TUTAR - H.BORC) > 0.005))sql"));
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.value(0).value(0).toString()));

    // One all-time row per dealer with movements, and the months add up to it.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_AYLIK WHERE AY = 0 AND YIL = 0")),
             scalar(QStringLiteral("SELECT COUNT(DISTINCT HAR_CARI_ID) FROM VW_CARI_HAREKET")));
    // Each dealer's AY = 0 rows count negative and month rows positive, so the sum is zero when
    // the months add up to the all-time figure: months of 100 and 50 against an all-time 150 give
    // -150 + 100 + 50 = 0.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM (SELECT KARTID, SUM(CASE WHEN AY = 0 THEN -1 ELSE 1 "
                        "END * FATURA_BORC_YEREL) AS D FROM CARI_AYLIK GROUP BY KARTID) "
                        "WHERE ABS(D) > 0.005"))
                 .toInt(),
             0);
    // The dealer code is a constant, so building the statement by concatenation keeps the quoting
    // simple.
    const double balance =
        scalar(QStringLiteral("SELECT BORC_TUTAR - ALACAK_TUTAR FROM CARI_AYLIK A JOIN CARI C "
                              "ON C.ID = A.KARTID WHERE A.AY = 0 AND A.YIL = 0 AND C.KOD = '")
               + demo::kDemoDealerCode.toString() + u'\'')
            .toDouble();
    // A nonzero balance means the demo dealer's account screens show a figure rather than zero.
    QVERIFY(balance != 0);
}

void TestDemoSeed::everyProductHasPriceVatUnitAndStock()
{
    // The generated products and the one whose codes hold Turkish letters.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")).toInt(), smallSeed().products + 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK WHERE KOD = 'İŞÇ-100'")).toInt(), 1);
    // Counts products that lack any of four things: a positive default sale price (TIP 'S',
    // DEFFIYAT 1) in the list-price group, an existing VAT row, a unit with SIRANO 0, or an
    // all-time stock row for depot -2. Zero is expected.
    QCOMPARE(scalar(QStringLiteral(R"sql(
        SELECT COUNT(*) FROM STOK S
        WHERE NOT EXISTS (SELECT 1 FROM STK_FIYAT F JOIN GRUP G ON G.ID = F.ADIID
                          WHERE F.STOKID = S.ID AND F.TIP = 'S' AND F.DEFFIYAT = 1
                            AND G.IZAH = 'LİSTE FİYATI' AND F.FIYAT > 0)
           OR NOT EXISTS (SELECT 1 FROM KDV WHERE KDV.ID = S.KDVID)
           OR NOT EXISTS (SELECT 1 FROM STK_BIRIM B WHERE B.STOKID = S.ID AND B.SIRANO = 0)
           OR NOT EXISTS (SELECT 1 FROM STK_AYLIK A WHERE A.KARTID = S.ID AND A.AY = 0
                            AND A.YIL = 0 AND A.DEPOID = -2))sql"))
                 .toInt(),
             0);
    // Every VAT rate, currency and stock state occurs, and there are campaign prices.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT KDVID) FROM STOK")).toInt(), 3);
    // Prices appear in exactly three currencies.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT DOVIZID) FROM STK_FIYAT")).toInt(), 3);
    QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM STK_FIYAT F JOIN GRUP G ON G.ID = F.ADIID "
                                  "WHERE G.IZAH = 'KAMPANYA FİYATI'"))
                .toInt()
            > 0);
    // Plenty, a few left, none but ordered from the supplier, none at all.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT COUNT(DISTINCT CASE WHEN MEVCUT > 5 THEN 1 WHEN MEVCUT > 0 THEN 2 "
                        "WHEN BEKLEYEN_SIPARIS > 0 THEN 3 ELSE 4 END) FROM STK_AYLIK"))
                 .toInt(),
             4);
}

void TestDemoSeed::brandsAndModelsMatchTheProductCards()
{
    // Each pair ties a group type to the view column that should show exactly those names.
    for (const auto &[tip, column] : {std::pair{demo::grup::kVehicleBrand, "SHM_OZEL_GRUP_04"},
                                      std::pair{demo::grup::kVehicleModel, "SHM_OZEL_GRUP_05"}}) {
        // Both lists are sorted before joining with '|', so equal strings mean the same set of
        // names.
        const QString groups = scalar(QStringLiteral("SELECT GROUP_CONCAT(IZAH, '|') FROM (SELECT "
                                                     "IZAH FROM GRUP WHERE TIP = %1 ORDER BY IZAH)")
                                          .arg(tip))
                                   .toString();
        const QString cards = scalar(QStringLiteral("SELECT GROUP_CONCAT(N, '|') FROM (SELECT "
                                                    "DISTINCT %1 AS N FROM VW_SHM_KART ORDER BY N)")
                                         .arg(QLatin1StringView(column)))
                                  .toString();
        // Guards against both lists being empty and so comparing equal.
        QVERIFY(!groups.isEmpty());
        QCOMPARE(cards, groups);
    }
    // The name occurs once under type 103, so a duplicate group row would fail here.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM GRUP WHERE TIP = 103 AND IZAH = 'FIAT'"))
                 .toInt(),
             1);
}

void TestDemoSeed::picturesAreJpegs_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("minimum");
    // Each row gives a statement that returns picture blobs and the least number of rows it must
    // return.
    QTest::newRow("products") << QStringLiteral(
        "SELECT RESIM FROM USER_PROGRAM WHERE PARAMETRE = 1")
                              << 20;
    QTest::newRow("ads column") << QStringLiteral("SELECT PIC FROM AKS_PARAMETRE") << 1;
    QTest::newRow("ad strip") << QStringLiteral("SELECT PICTURE FROM REKLAM_MEDIA") << 1;
    QTest::newRow("banner") << QStringLiteral("SELECT BANNER FROM IHC_BANNER") << 1;
}

void TestDemoSeed::picturesAreJpegs()
{
    QFETCH(QString, query);
    QFETCH(int, minimum);
    const QList<QVariantList> pictures = rows(query);
    QVERIFY(pictures.size() >= minimum);
    for (const QVariantList &row : pictures) {
        const QByteArray bytes = row.value(0).toByteArray();
        // JPEG data starts with the FF D8 start-of-image marker.
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        // The marker alone is not enough; the bytes must also decode as a JPEG image.
        QVERIFY(!QImage::fromData(bytes, "JPG").isNull());
    }
}

void TestDemoSeed::demoDealerHasOpenOrdersWithLines()
{
    // The my-orders screen's statement and its line statement.
    const qint64 dealerId = scalar(QStringLiteral("SELECT ID FROM CARI WHERE KOD = '")
                                   + demo::kDemoDealerCode.toString() + u'\'')
                                .toLongLong();
    sql::ParameterList params;
    params.bind(u"CAR", dealerId);
    // The screen lists orders of type 20 with FATURAID and IRSALIYEID both -1; at least one such
    // order must exist for the demo dealer.
    const sql::ResultSet orders =
        m_db->execute(QStringLiteral("select * from SIPARIS where CARIID=:CAR AND TIP=20 AND "
                                     "FATURAID=-1 AND IRSALIYEID=-1"),
                      params)
            .resultSets.front();
    QVERIFY(!orders.rows.isEmpty());
    for (const QVariantList &order : orders.rows) {
        // Order numbers carry the dealer ID: dealer 7 gives numbers starting "B2B-7-".
        QVERIFY(order[orders.columnIndex(u"FISNO")].toString().startsWith(
            QStringLiteral("B2B-%1-").arg(dealerId)));
        sql::ParameterList byOrder;
        byOrder.bind(u"ID", order[orders.columnIndex(u"ID")]);
        // The subquery adds the product name to each line the way the screen reads it.
        const sql::ResultSet lines =
            m_db->execute(QStringLiteral("select *,(SELECT ADI FROM STOK WHERE "
                                         "STOK.ID=SIP_HAR.KARTID) AS STOKADI FROM SIP_HAR where "
                                         "FISID=:ID"),
                          byOrder)
                .resultSets.front();
        QVERIFY(!lines.rows.isEmpty());
        // An empty STOKADI would mean the first line points at no product.
        QVERIFY(!lines.rows[0][lines.columnIndex(u"STOKADI")].toString().isEmpty());
    }
}

void TestDemoSeed::refusesToOverwriteAnExistingFile()
{
    // A file that is not a database stands in the way of a new one.
    const QString path = m_dir.filePath(QStringLiteral("existing.db"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
    // Creation must throw and leave the file byte for byte as it was, with no .tmp file left
    // behind.
    QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, demo::createDemoDatabase(path, smallSeed()));
    QCOMPARE(fileBytes(path), QByteArray("not a database"));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    // ensureDemoDatabase returns false on this file and also leaves its contents alone.
    QVERIFY(!demo::ensureDemoDatabase(path));
    QCOMPARE(fileBytes(path), QByteArray("not a database"));
}

void TestDemoSeed::failedRunLeavesNoFile()
{
    const QString path = m_dir.filePath(QStringLiteral("failed.db"));
    // Zero products makes the run throw a DatabaseError; afterwards neither the target nor its
    // .tmp file may exist.
    demo::SeedOptions impossible = smallSeed();
    impossible.products = 0;
    QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, demo::createDemoDatabase(path, impossible));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

void TestDemoSeed::replacesAFileWhenAsked()
{
    const QString path = m_dir.filePath(QStringLiteral("replaced.db"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // A smaller product count than the shared seed; with ExistingFile::Replace the old file is
    // overwritten.
    demo::SeedOptions tiny = smallSeed();
    tiny.products = 120;
    demo::createDemoDatabase(path, tiny, demo::ExistingFile::Replace);
    // Every SQLite database file starts with the "SQLite format 3" header.
    QVERIFY(fileBytes(path).startsWith("SQLite format 3"));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

// Row counts and sample values that any change of the random sequence moves.
QString TestDemoSeed::fingerprint(const QString &path)
{
    sqlite::SqliteBackend db(path, demo::demoCatalog());
    db.open();
    QStringList parts;
    // Counts and sums across products, movements, order lines, prices, stock and bank accounts, so
    // a change in any generated table shows up.
    for (const char *query :
         {"SELECT COUNT(*) FROM STOK", "SELECT COUNT(*) FROM CARI_HAR",
          "SELECT COUNT(*) FROM SIP_HAR",
          "SELECT GROUP_CONCAT(KOD || ADI || OZELALAN1, ';') FROM (SELECT * FROM STOK LIMIT 25)",
          "SELECT ROUND(SUM(TUTAR_YEREL), 2) FROM CARI_HAR",
          "SELECT ROUND(SUM(FIYAT), 2) FROM STK_FIYAT", "SELECT SUM(MEVCUT) FROM STK_AYLIK",
          "SELECT GROUP_CONCAT(HESAP_NO, ';') FROM VW_BANKA_KART"}) {
        const sql::ExecResult result = db.exec(QString::fromLatin1(query));
        parts.append(result.resultSets.front().rows.value(0).value(0).toString());
    }
    // One value per line, so a failing comparison shows which value differs.
    return parts.join(u'\n');
}

void TestDemoSeed::sameSeedGivesTheSameDatabase()
{
    const QString again = m_dir.filePath(QStringLiteral("again.db"));
    demo::createDemoDatabase(again, smallSeed());
    // The same seed must rebuild a file whose fingerprint equals the shared database's.
    QCOMPARE(fingerprint(again), fingerprint(m_path));

    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    demo::SeedOptions otherSeed = smallSeed();
    // Changing only the random seed must change at least one fingerprint value.
    otherSeed.randomSeed += 1;
    demo::createDemoDatabase(other, otherSeed);
    QVERIFY(fingerprint(other) != fingerprint(m_path));
}

// A demo file made before the products carried search keys is brought up to
// date when the program starts on it: every product is found whether the
// dealer types Turkish letters or not, and so are products added later.
void TestDemoSeed::olderFileGetsSearchKeys()
{
    const QString path = m_dir.filePath(QStringLiteral("older.db"));
    // The copy is altered, so the shared database stays intact for the other tests.
    QVERIFY(QFile::copy(m_path, path));
    // Makes the copy readable and writable by its owner before it is changed.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        sqlite::SqliteBackend db(path, demo::demoCatalog());
        db.open();
        // Dropping the triggers and the search-key columns turns the copy back into a file without
        // search keys.
        for (const char *statement :
             {"DROP TRIGGER TR_STOK_ARAMA_INSERT", "DROP TRIGGER TR_STOK_ARAMA_UPDATE",
              "DROP TRIGGER TR_GRUP_ARAMA_INSERT", "DROP TRIGGER TR_GRUP_ARAMA_UPDATE",
              "ALTER TABLE STOK DROP COLUMN KOD_ARAMA", "ALTER TABLE STOK DROP COLUMN ADI_ARAMA",
              "ALTER TABLE STOK DROP COLUMN OZELALAN1_ARAMA",
              "ALTER TABLE STOK DROP COLUMN OZELALAN2_ARAMA",
              "ALTER TABLE STOK DROP COLUMN OZELALAN6_ARAMA",
              "ALTER TABLE GRUP DROP COLUMN IZAH_ARAMA"})
            db.exec(QString::fromLatin1(statement));
        // lacksSearchKeys must see the altered file as an older one.
        QVERIFY(demo::lacksSearchKeys(db));
    }

    // ensureDemoDatabase returns false here, and afterwards the search keys are back.
    QVERIFY(!demo::ensureDemoDatabase(path));

    sqlite::SqliteBackend db(path, demo::demoCatalog());
    db.open();
    QVERIFY(!demo::lacksSearchKeys(db));
    // A product inserted after the upgrade tests that the triggers were put back and fill its
    // keys.
    db.exec(
        QStringLiteral("INSERT INTO STOK (KOD, ADI, KDVID) VALUES ('YENİ-1', 'ŞAFT KÖRÜĞÜ', 1)"));
    // Calls stoksearch with the catalog's own parameter list for it, for customer group 1, and
    // returns the number of rows found.
    const auto found = [&db](const QString &text) {
        sql::ParameterList params(demo::demoCatalog()->parameters(u"stoksearch"));
        params.set(u"@carigrupid", 1);
        params.set(u"@SFIELD", text);
        return db.callProcedure(QStringLiteral("stoksearch"), params)
            .resultSets.front()
            .rows.size();
    };
    QVERIFY(found(QStringLiteral("AMORTİSÖR")) > 0);
    QCOMPARE(found(QStringLiteral("AMORTISOR")), found(QStringLiteral("AMORTİSÖR")));
    // The newly inserted product is found exactly once from text typed without Turkish letters.
    QCOMPARE(found(QStringLiteral("SAFT KORUGU")), 1);
}

// A demo file made before the part code keys folded the Turkish letters
// has indexes of the older keys, which a quick order's lookup cannot use:
// they are made again when the program starts on it.
void TestDemoSeed::olderFileGetsTodaysPartCodeIndexes()
{
    const QString path = m_dir.filePath(QStringLiteral("older-keys.db"));
    QVERIFY(QFile::copy(m_path, path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Opens a fresh backend on each call and returns the detail column, the last one, of each
    // EXPLAIN QUERY PLAN row. SQLite can use an expression index only when the query's expression
    // matches the indexed one, so the plan shows whether partCodeKeySql's key still fits the
    // index.
    const auto lookupPlan = [&path] {
        sqlite::SqliteBackend db(path, demo::demoCatalog());
        db.open();
        sql::ParameterList params;
        params.bind(u"K", QStringLiteral("ISC100"));
        const sql::ExecResult plan =
            db.execute(QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM STOK WHERE %1 = :K")
                           .arg(sql::partCodeKeySql(u"KOD")),
                       params);
        QStringList steps;
        for (const QVariantList &row : plan.resultSets.front().rows)
            steps.append(row.constLast().toString());
        return steps.join(u'\n');
    };
    {
        sqlite::SqliteBackend db(path, demo::demoCatalog());
        db.open();
        // Rebuilds the index on a key that only strips spaces, dots, dashes and slashes and
        // upper-cases the rest, which no longer matches partCodeKeySql.
        db.exec(QStringLiteral("DROP INDEX IX_STOK_KOD_ANAHTAR"));
        db.exec(QStringLiteral(
            "CREATE INDEX IX_STOK_KOD_ANAHTAR ON STOK(UPPER(REPLACE(REPLACE(REPLACE(REPLACE(KOD, "
            "' ', ''), '.', ''), '-', ''), '/', '')))"));
    }
    // With the rebuilt index the lookup must not use it; the plan is printed on failure.
    QVERIFY2(!lookupPlan().contains(u"IX_STOK_KOD_ANAHTAR"), qPrintable(lookupPlan()));

    // ensureDemoDatabase returns false here, and afterwards the index is rebuilt on the current
    // key.
    QVERIFY(!demo::ensureDemoDatabase(path));

    // After the upgrade the lookup must search by the index.
    QVERIFY2(lookupPlan().contains(u"USING INDEX IX_STOK_KOD_ANAHTAR"), qPrintable(lookupPlan()));
}

// Creates the application object that QImage decoding and QTest need, then runs every private slot
// of TestDemoSeed.
QTEST_MAIN(TestDemoSeed)
#include "tst_demoseed.moc"
