// The data module's shared cases, run over every backend through the global
// data column "backend" so that each backend answers the same contract.

#include "data/basketquery.h"
#include "data/datasetmodel.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "tests/app/erpfixture.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTest>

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
