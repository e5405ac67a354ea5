// The data module's shared cases, run over every backend through the global
// data column "backend" so that each backend answers the same contract.

#include "data/basketquery.h"
#include "data/datasetmodel.h"
#include "data/request.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sql/rowsink.h"
#include "tests/app/erpfixture.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTest>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

using namespace b2b;
using sql::Decimal;

namespace {

// Only what a case needs besides the fixture's customers, so that every
// expected figure can be read off the test.
void insertBasketData(testing::ErpFixture &fixture)
{
    fixture.exec(u"INSERT INTO KDV (ID, IZAH, ORAN) VALUES (1, 'KDV 18', 18)"_s);
    // Customer 1 is in discount group 7 by OZELGRUP1 and in none by OZELGRUP5.
    fixture.exec(u"UPDATE CARI SET OZELGRUP1=7, OZELGRUP5=NULL WHERE ID=1"_s);
    fixture.exec(
        u"INSERT INTO STOK (ID, KOD, ADI, KDVID, OZELGRUP8) VALUES "
        "(10, 'FB-100', 'FREN BALATASI ÖN', 1, 5), (11, 'YF-200', 'YAĞ FİLTRESİ', 1, 5)"_s);
    // Two default prices for one product: the basket query must fold them.
    fixture.exec(u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, DEFFIYAT) "
                 u"VALUES "
                 "(10, 'S', 1, 118, 1, 1, 1), (10, 'S', 2, 120, 1, 1, 1)"_s);
    fixture.exec(
        u"INSERT INTO ISKMATRIS_GRUP (STOKGRUPID, CARIGRUPID, ISKONTO1, ISKONTO2) VALUES (5, 7, 10, 5)"_s);
    fixture.exec(u"INSERT INTO AKS_BASKET (ID, STOKID, CARIID, MIKTAR, FIYAT, TUTAR, ONAY) VALUES "
                 "(100, 10, 1, 1, 118, 118, 1), (101, 11, 1, 2, 10.5, 21, 0)"_s);
    fixture.exec(
        u"INSERT INTO CARI_AYLIK (KARTID, DOVIZID, YIL, AY, SUBEID, FATURA_BORC, NAKIT_ALACAK) "
        "VALUES (1, 1, 0, 0, 0, 1500.25, 2000)"_s);
}

double number(const QVariant &v)
{
    return v.toDouble();
}

// Products enough that their answer spans many network packets and more
// than a socket holds, so that a read stopped half-way has more to come.
constexpr int kManyProducts = 20'000;

void insertManyProducts(testing::ErpFixture &fixture)
{
    fixture.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO STOK (ID, KOD, ADI, KDVID) "
                 "SELECT 1000 + i, 'K' || i, printf('%0200d', i), 1 FROM n"_s.arg(kManyProducts));
}

// Takes rows as a dataset does, and at a given row waits for the test to
// say how to go on, as a big result being read when the dealer presses
// "İptal"; or gives up there itself, as a receiver that fails half-way.
class RowStop : public sql::RowSink {
public:
    enum class AtStop { Wait, Fail };

    RowStop(int row, AtStop atStop)
        : m_stopRow(row)
        , m_atStop(atStop)
    {}

    void beginRows(const QList<sql::Column> &) override {}
    void addValue(const QVariant &) override {}
    void endRow() override
    {
        std::unique_lock lock(m_lock);
        if (++m_rows != m_stopRow)
            return;
        if (m_atStop == AtStop::Fail)
            throw sql::DatabaseError(u"alıcı vazgeçti"_s);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_goOn; });
    }

    bool reached() const
    {
        const std::lock_guard lock(m_lock);
        return m_reached;
    }
    void goOn()
    {
        const std::lock_guard lock(m_lock);
        m_goOn = true;
        m_changed.notify_all();
    }
    int rows() const
    {
        const std::lock_guard lock(m_lock);
        return m_rows;
    }

private:
    const int m_stopRow;
    const AtStop m_atStop;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_rows = 0;
    bool m_reached = false;
    bool m_goOn = false;
};

} // namespace

class tst_DataModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_fixture = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        insertBasketData(*m_fixture);
        m_dm = m_fixture->dm.get();
        QCOMPARE(m_dm->ByteData.backendKind(), testing::currentBackend());
    }

    void cleanup()
    {
        m_dm = nullptr;
        m_fixture.reset();
    }

    void basketQueryAmounts_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<double>("discount1");
        QTest::addColumn<double>("discount2");
        QTest::newRow("login and catalogue: OZELGRUP1")
            << int(data::BasketDiscountGroup::OzelGrup1) << 10.0 << 4.5;
        QTest::newRow("basket screen: OZELGRUP5 has no matrix row")
            << int(data::BasketDiscountGroup::OzelGrup5) << 0.0 << 0.0;
    }

    void basketQueryAmounts()
    {
        QFETCH(int, group);
        openCustomer(u"120.01"_s);
        data::openBasket(*m_dm, data::BasketDiscountGroup(group));
        data::Query &basket = m_dm->BasketGet;

        QCOMPARE(basket.recordCount(), 2); // the repeated price row is folded
        seekBasketLine(100);
        QCOMPARE(basket.fieldByName(u"KODU").toString(), u"FB-100"_s);
        QCOMPARE(basket.fieldByName(u"STOKADI").toString(), u"FREN BALATASI ÖN"_s);
        QCOMPARE(number(basket.fieldByName(u"KDVSIZFIYAT")), 100.0);
        QCOMPARE(number(basket.fieldByName(u"STOKTOPLAM")), 100.0);
        QTEST(number(basket.fieldByName(u"ISK1TOPLAM")), "discount1");
        QTEST(number(basket.fieldByName(u"ISK2TOPLAM")), "discount2");
        QCOMPARE(number(basket.fieldByName(u"KDVTOPLAM")), 18.0);
        // Typed by the field list, not by whatever the backend returned.
        const QVariant vat = basket.fieldByName(u"KDVTOPLAM");
        QCOMPARE(vat.metaType(), QMetaType::fromType<Decimal>());
        QCOMPARE(vat.value<Decimal>().scale(), 6);
    }

    // What each backend returns comes out of the dataset's column storage
    // as it came (same types, same values), and the model over it holds up
    // to the model tester through open and close.
    void rowsKeepTheBackendsValues_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("basket lines") << u"SELECT * FROM AKS_BASKET ORDER BY ID"_s;
        QTest::newRow("products") << u"SELECT * FROM STOK ORDER BY ID"_s;
        QTest::newRow("monthly balances") << u"SELECT * FROM CARI_AYLIK"_s;
        // Typed by its values on the embedded backend: read whole first.
        QTest::newRow("computed column") << u"SELECT ID, ID * 2 AS IKI FROM STOK ORDER BY ID"_s;
    }

    void rowsKeepTheBackendsValues()
    {
        QFETCH(QString, statement);
        const sql::ResultSet direct = m_dm->ByteData.execute(statement, {}).resultSets.constFirst();
        data::Query &query = m_dm->General;
        data::DatasetModel model(query);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        query.setSql(statement);
        query.open();
        QVERIFY(!direct.rows.isEmpty());
        QCOMPARE(model.rowCount(), direct.rows.size());
        QCOMPARE(model.columnCount(), direct.columns.size());
        for (int row = 0; row < direct.rows.size(); ++row) {
            for (int column = 0; column < direct.columns.size(); ++column) {
                const QVariant expected = direct.rows[row].value(column);
                const QVariant stored = model.index(row, column).data(Qt::EditRole);
                const QString where = direct.columns[column].name + u':' + QString::number(row);
                QCOMPARE(stored.metaType(), expected.metaType());
                if (expected.metaType() == QMetaType::fromType<Decimal>())
                    QCOMPARE(stored.value<Decimal>().toString(),
                             expected.value<Decimal>().toString());
                else
                    QVERIFY2(stored == expected, qPrintable(where));
            }
        }
        query.close();
        QCOMPARE(model.rowCount(), 0);
        // Whole tables, read for the storage's sake: none of them is a
        // statement of the client's, so none is in the catalogue.
        testing::CatalogueCheck::takeStrays();
    }

    // A read cancelled half-way through a big result ends there: the
    // answer says "cancelled", the rest is never read, and the session
    // answers the next command.
    void cancelMidRead()
    {
        insertManyProducts(*m_fixture);
        RowStop stop(5, RowStop::AtStop::Wait);
        QObject context;
        bool answered = false;
        bool cancelled = false;
        const data::Worker::Ticket ticket = data::request(
            m_dm->ByteData, &context,
            [&stop](data::Connection &session) {
                session.execute(u"SELECT * FROM STOK"_s, {}, 0, &stop);
            },
            [&](data::Answer<data::NoValue> &answer) {
                answered = true;
                cancelled = answer.isCancelled();
            });
        QTRY_VERIFY(stop.reached());
        QVERIFY(m_dm->ByteData.worker().cancel(ticket));
        stop.goOn();
        QTRY_VERIFY(answered);
        QVERIFY(cancelled);
        QVERIFY2(stop.rows() < kManyProducts, qPrintable(QString::number(stop.rows())));

        openCustomer(u"120.01"_s);
        QCOMPARE(m_dm->Cari.fieldByName(u"ADI").toString(), u"ÖZGÜR OTO"_s);
        testing::CatalogueCheck::takeStrays();
    }

    // A receiver of the rows that fails half-way fails the command with
    // its error, and what was left of the answer does not reach the next
    // command.
    void receiverFailingMidRead()
    {
        insertManyProducts(*m_fixture);
        RowStop stop(5, RowStop::AtStop::Fail);
        try {
            m_dm->ByteData.execute(u"SELECT * FROM STOK"_s, {}, 0, &stop);
            QFAIL("the receiver's error must end the read");
        } catch (const sql::DatabaseError &error) {
            QCOMPARE(error.message(), u"alıcı vazgeçti"_s);
        }
        QCOMPARE(stop.rows(), 5);
        openCustomer(u"120.01"_s);
        QCOMPARE(m_dm->Cari.fieldByName(u"ADI").toString(), u"ÖZGÜR OTO"_s);
        testing::CatalogueCheck::takeStrays();
    }

    // A read that fails after its first rows (on the embedded backend a
    // row's condition raises an error once the first rows are in the
    // columns) leaves the dataset and the model over it as they were.
    void errorMidReadLeavesTheDatasetUnchanged()
    {
        insertManyProducts(*m_fixture);
        data::Query &query = m_dm->General;
        data::DatasetModel model(query);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // abs() of the smallest integer overflows: an error at that row.
        query.setSql(u"SELECT ID, KOD, ADI FROM STOK WHERE CASE WHEN ID >= :FAILFROM "
                     "THEN abs(-9223372036854775807 - 1) ELSE 1 END > 0"_s);
        query.setParam(u"FAILFROM", 1'000'000);
        query.open();
        const int rows = query.recordCount();
        QCOMPARE(rows, kManyProducts + 2);
        query.setRecNo(7);
        const QVariantMap shown = query.record(7);

        query.setParam(u"FAILFROM", 1010);
        QObject context;
        bool answered = false;
        bool failed = false;
        data::request(
            m_dm->ByteData, &context,
            [fetch = query.fetchRequest()](data::Connection &session) {
                return fetch.run(session);
            },
            [&](data::Answer<data::Fetched> &answer) {
                answered = true;
                failed = answer.failed();
                if (!failed)
                    query.applyFetch(std::move(answer.value()));
            });
        QTRY_VERIFY(answered);
        QVERIFY(failed);
        QVERIFY(query.isOpen());
        QCOMPARE(query.recordCount(), rows);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(query.recNo(), 7);
        QCOMPARE(query.record(7), shown);
        testing::CatalogueCheck::takeStrays();
    }

    void markedLinesOnly()
    {
        openCustomer(u"120.01"_s);
        data::openBasket(*m_dm, data::BasketDiscountGroup::OzelGrup5, true);
        QCOMPARE(m_dm->BasketGet.recordCount(), 1);
        QCOMPARE(m_dm->BasketGet.fieldByName(u"ID").toInt(), 100);
    }

    void postedQuantityStoresAmount()
    {
        openCustomer(u"120.01"_s);
        data::openBasket(*m_dm, data::BasketDiscountGroup::OzelGrup1);
        seekBasketLine(101);
        m_dm->BasketGet.setFieldValue(u"MIKTAR", 3);
        m_dm->BasketGet.post();

        QCOMPARE(number(m_fixture->scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID=101"_s)), 3.0);
        QCOMPARE(number(m_fixture->scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=101"_s)), 31.5);
    }

    void balanceOfTheCustomer()
    {
        openCustomer(u"120.01"_s);
        m_dm->CariAylik.setSql(
            u"SELECT * FROM CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:CARIID"_s);
        m_dm->CariAylik.setParam(u"CARIID", m_dm->Cari.fieldByName(u"ID"));
        m_dm->CariAylik.open();
        QCOMPARE(m_dm->customerBalance(), -499.75);

        m_dm->CariAylik.close();
        m_dm->CariAylik.setParam(u"CARIID", 999);
        m_dm->CariAylik.open();
        QVERIFY(m_dm->CariAylik.isEmpty());
        QCOMPARE(m_dm->customerBalance(), 0.0);
    }

    void unknownCustomerReadsNull()
    {
        openCustomer(u"' OR 1=1 --"_s);
        QVERIFY(m_dm->Cari.isEmpty());
        QVERIFY(m_dm->Cari.fieldByName(u"ADI").isNull());
    }

    void closedConnectionReopensOnTheNextCommand()
    {
        m_dm->ByteData.close();
        QVERIFY(!m_dm->ByteData.isOpen());
        openCustomer(u"120.01"_s);
        QVERIFY(m_dm->ByteData.isOpen());
        QCOMPARE(m_dm->Cari.fieldByName(u"ADI").toString(), u"ÖZGÜR OTO"_s);
    }

    void unreachableDatabaseSurfacesToTheNextCommand()
    {
        const QString moved = m_fixture->path() + u".away"_s;
        QVERIFY(QFile::rename(m_fixture->path(), moved));
        m_dm->ByteData.close(); // closing alone never fails
        try {
            openCustomer(u"120.01"_s);
            QFAIL("a command while the database is gone must report the failed connect");
        } catch (const sql::DatabaseError &) {
        }
        QVERIFY(!QFile::exists(m_fixture->path())); // nothing was created in its place
        QVERIFY(QFile::rename(moved, m_fixture->path()));
        openCustomer(u"120.01"_s); // the next action connects again
        QVERIFY(!m_dm->Cari.isEmpty());
    }

private:
    void openCustomer(const QString &code) { m_fixture->openCustomer(code); }

    void seekBasketLine(int id)
    {
        data::Query &basket = m_dm->BasketGet;
        for (basket.first(); !basket.eof(); basket.next()) {
            if (basket.fieldByName(u"ID").toInt() == id)
                return;
        }
        QFAIL("basket line missing");
    }

    std::unique_ptr<testing::ErpFixture> m_fixture;
    data::TDM *m_dm = nullptr;
};

QTEST_GUILESS_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
