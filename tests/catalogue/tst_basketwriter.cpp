// The catalogue's basket writes: the detail viewer's add in each opening
// mode, the existing-line question, "Miktar Değiştir" and "Sil", on the
// embedded demo ERP and over TDS through the ERP simulator serving the same
// fixture, through the global data column "backend". The parameters of the last AKS_BASKET_INSERT
// call are read back from DM.BasketInsert, whose values a fresh module holds NULL until a call sets
// them.

#include "app/dialogs/dialogservice.h"
#include "catalogue/basketwriter.h"
#include "catalogue/campaignproducts.h"
#include "catalogue/productsearch.h"
#include "catalogue/quantity.h"
#include "data/basketquery.h"
#include "tests/catalogue/cataloguefixture.h"

#include <QTest>

using namespace b2b;
using catalogue::AddOutcome;
using catalogue::OpeningMode;

class tst_BasketWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        m_db = std::make_unique<testing::CatalogueFixture>(backend);
        QCOMPARE(m_db->dm->ByteData.backendKind(), backend);
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
        m_counterRequests = 0;
        m_writer =
            std::make_unique<catalogue::BasketWriter>(*m_db->dm, [this] { ++m_counterRequests; });
    }

    void cleanup()
    {
        QVERIFY2(m_dialogs->allAnswersUsed(), "a scripted answer was never asked for");
        m_writer.reset();
        m_scope.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    void newLine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("discount1");
        QTest::addColumn<double>("discount2");
        QTest::newRow("search: 2 × 19.999 costs 2 × 20.00")
            << int(OpeningMode::Search) << 10 << u"2"_qs << 19.999 << 40.0 << 10.0 << 5.0;
        QTest::newRow("advert: the same prices as a search")
            << int(OpeningMode::Reklam) << 10 << u"2"_qs << 19.999 << 40.0 << 10.0 << 5.0;
        QTest::newRow("campaign: lira price, no discounts")
            << int(OpeningMode::Firsat) << 10 << u"2"_qs << 12.0 << 24.0 << 0.0 << 0.0;
        QTest::newRow("campaign in dollars, converted at the latest rate")
            << int(OpeningMode::Firsat) << 12 << u"  3"_qs << 76.8 << 230.4 << 0.0 << 0.0;
    }

    void newLine()
    {
        QFETCH(int, mode);
        QFETCH(int, product);
        QFETCH(QString, quantity);
        QFETCH(double, price);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        QCOMPARE(add(OpeningMode(mode), product, quantity), AddOutcome::Added);

        const data::StoredProc &call = m_db->dm->BasketInsert;
        QCOMPARE(call.param(u"@INSUPD").toInt(), 1);
        QCOMPARE(call.param(u"@cariid").toInt(), 1);
        QCOMPARE(call.param(u"@stokid").toInt(), product);
        QCOMPARE(call.param(u"@miktar").toDouble(), quantity.trimmed().toDouble());
        QCOMPARE(call.param(u"@fiyat").toDouble(), price);
        QTEST(call.param(u"@tutar").toDouble(), "amount");
        QCOMPARE(call.param(u"@onay").toInt(), 1);
        QCOMPARE(call.param(u"@beklet").toInt(), 0);
        QCOMPARE(call.param(u"@KDVDURUM"), QVariant(false));
        QTEST(call.param(u"@ISKONTO1").toDouble(), "discount1");
        QTEST(call.param(u"@ISKONTO2").toDouble(), "discount2");
        for (const char16_t *other : {u"@ISKONTO3", u"@ISKONTO4", u"@ISKONTO5"}) {
            QVERIFY(!call.param(other).isNull());
            QCOMPARE(call.param(other).toDouble(), 0.0);
        }
        QCOMPARE(call.param(u"@KAMPANYAFIYAT").toDouble(), price);
        QCOMPARE(call.param(u"@ISKONTOLUFIYAT").toDouble(), price);
        QCOMPARE(call.param(u"@KDVORAN").toDouble(), 20.0);
        QCOMPARE(call.param(u"@tarih").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        const QDateTime at = call.param(u"@saat").toDateTime();
        QVERIFY(at >= before && at <= QDateTime::currentDateTime());

        // Written once, and the basket panel shows it at once.
        QCOMPARE(linesOf(product), 1);
        QVERIFY(m_db->dm->BasketGet.isOpen());
        QCOMPARE(m_db->dm->BasketGet.recordCount(), 1);
        QCOMPARE(m_db->dm->BasketGet.fieldByName(u"STOKID").toInt(), product);
        QVERIFY(m_dialogs->requests().isEmpty());
        QCOMPARE(m_counterRequests, 0);
    }

    void existingLine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::newRow("search: 2 in the basket, 3 more at 10.50")
            << int(OpeningMode::Search) << 11 << 10.5 << 52.5;
        QTest::newRow("campaign: the campaign price, rounded the same way")
            << int(OpeningMode::Firsat) << 10 << 12.0 << 60.0;
    }

    void existingLine()
    {
        QFETCH(int, mode);
        QFETCH(int, product);
        QFETCH(double, price);
        // A new line of another product first: its discounts must not reach
        // the update that follows.
        QCOMPARE(add(OpeningMode::Search, 12, u"1"_qs), AddOutcome::Added);
        m_db->basketLine(500, product, 2, price);
        m_dialogs->answerQuestion(true);

        QCOMPARE(add(OpeningMode(mode), product, u"3"_qs), AddOutcome::Increased);

        const auto question = m_dialogs->requests().constLast();
        QCOMPARE(question.kind, dialogs::ScriptedDialogService::Kind::Question);
        QCOMPARE(question.title, u"Onay"_qs);
        QCOMPARE(question.text, u"Aynı ürün sepette mevcut. Miktarı arttırılsın mı?"_qs);
        const data::StoredProc &call = m_db->dm->BasketInsert;
        QCOMPARE(call.param(u"@INSUPD").toInt(), 0);
        QCOMPARE(call.param(u"@stokid").toInt(), product);
        QCOMPARE(call.param(u"@miktar").toDouble(), 5.0);
        QCOMPARE(call.param(u"@fiyat").toDouble(), price);
        QTEST(call.param(u"@tutar").toDouble(), "amount");
        QCOMPARE(call.param(u"@onay").toInt(), 1);
        for (const char16_t *unset : {u"@KDVDURUM", u"@ISKONTO1", u"@ISKONTO2", u"@KAMPANYAFIYAT",
                                      u"@ISKONTOLUFIYAT", u"@KDVORAN"})
            QVERIFY2(call.param(unset).isNull(), qPrintable(QString::fromUtf16(unset)));

        QCOMPARE(linesOf(product), 1);
        QCOMPARE(m_db->scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID = 500"_qs).toDouble(), 5.0);
        QTEST(m_db->scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID = 500"_qs).toDouble(), "amount");
    }

    void existingLineDeclined()
    {
        m_db->basketLine(500, 11, 2, 10.5);
        m_dialogs->answerQuestion(false);

        QCOMPARE(add(OpeningMode::Search, 11, u"3"_qs), AddOutcome::NotAdded);

        QVERIFY2(m_db->dm->BasketInsert.param(u"@INSUPD").isNull(), "AKS_BASKET_INSERT was called");
        QCOMPARE(m_db->scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID = 500"_qs).toDouble(), 2.0);
    }

    void refusedAdd_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        const QString invalid = QString::fromUtf16(catalogue::kInvalidQuantityMessage);
        QTest::newRow("empty") << 10 << u""_qs << invalid;
        QTest::newRow("letters") << 10 << u"abc"_qs << invalid;
        QTest::newRow("overflow") << 10 << u"1e400"_qs << invalid;
        QTest::newRow("negative zero") << 10 << u"-0"_qs << invalid;
        QTest::newRow("negative") << 10 << u"-3"_qs << invalid;
        QTest::newRow("a product without a price")
            << 13 << u"1"_qs << u"Bu ürünün fiyatı bulunmadığından sepete eklenemez."_qs;
    }

    void refusedAdd()
    {
        QFETCH(int, product);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QCOMPARE(add(OpeningMode::Search, product, quantity), AddOutcome::NotAdded);
        QCOMPARE(m_dialogs->messages(), QStringList{message});
        QVERIFY(m_db->dm->BasketInsert.param(u"@INSUPD").isNull());
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM AKS_BASKET"_qs).toInt(), 0);
    }

    void changeQuantity_data()
    {
        QTest::addColumn<QList<QVariant>>("typed"); // a string per input box, invalid = cancel
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("refusals");
        QTest::newRow("2 at 19.999") << QList<QVariant>{u"2"_qs} << true << 0;
        QTest::newRow("refused until valid")
            << QList<QVariant>{u"abc"_qs, u"0"_qs, u"-1"_qs, u"2"_qs} << true << 3;
        QTest::newRow("cancel leaves the line") << QList<QVariant>{QVariant()} << false << 0;
        QTest::newRow("refused, then cancelled")
            << QList<QVariant>{u"1e400"_qs, QVariant()} << false << 1;
    }

    void changeQuantity()
    {
        QFETCH(QList<QVariant>, typed);
        QFETCH(bool, written);
        QFETCH(int, refusals);
        m_db->basketLine(500, 10, 1, 19.999);
        data::openBasket(*m_db->dm, data::BasketDiscountGroup::OzelGrup1);
        for (const QVariant &text : typed)
            m_dialogs->answerInput(text.isValid() ? std::optional(text.toString()) : std::nullopt);

        QCOMPARE(m_writer->changeQuantity(), written);

        const auto box = m_dialogs->requests().constFirst();
        QCOMPARE(box.title, u"Sipariş Miktarı"_qs);
        QCOMPARE(box.text, u"Lütfen sipariş miktarını belirleyiniz"_qs);
        QStringList messages(refusals, QString::fromUtf16(catalogue::kInvalidQuantityMessage));
        if (written)
            messages.append(u"Sepet Güncellendi."_qs);
        QCOMPARE(m_dialogs->messages(), messages);

        const data::StoredProc &call = m_db->dm->BasketInsert;
        const double stored =
            m_db->scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID = 500"_qs).toDouble();
        if (!written) {
            QVERIFY(call.param(u"@INSUPD").isNull());
            QCOMPARE(stored, 19.999);
            return;
        }
        QCOMPARE(call.param(u"@INSUPD").toInt(), 0);
        QCOMPARE(call.param(u"@cariid").toInt(), 1);
        QCOMPARE(call.param(u"@stokid").toInt(), 10);
        QCOMPARE(call.param(u"@miktar").toDouble(), 2.0);
        QCOMPARE(call.param(u"@fiyat").toDouble(), 19.999);
        QCOMPARE(call.param(u"@tutar").toDouble(), 39.998); // not rounded
        QCOMPARE(call.param(u"@onay").toInt(), 0);
        QCOMPARE(call.param(u"@beklet").toInt(), 0);
        QVERIFY(call.param(u"@ISKONTO1").isNull());
        QCOMPARE(stored, 39.998);
        QCOMPARE(m_db->dm->BasketGet.fieldByName(u"MIKTAR").toDouble(), 2.0);
        QCOMPARE(m_counterRequests, 0);
    }

    void deleteLine_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes removes the line") << true;
        QTest::newRow("No leaves it") << false;
    }

    void deleteLine()
    {
        QFETCH(bool, yes);
        m_db->basketLine(500, 10, 1, 19.999);
        m_db->basketLine(501, 11, 1, 10.5);
        data::openBasket(*m_db->dm, data::BasketDiscountGroup::OzelGrup1);
        seekLine(500);
        m_dialogs->answerQuestion(yes);

        QCOMPARE(m_writer->deleteLine(), yes);

        const auto question = m_dialogs->requests().constFirst();
        QCOMPARE(question.title, u"Onay"_qs);
        QCOMPARE(question.text, u"Bu ürünü sepetinizden silmek istediğinizden emin misiniz?"_qs);
        QCOMPARE(question.icon, dialogs::MessageIcon::Warning);
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE ID = 500"_qs).toInt(),
                 yes ? 0 : 1);
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE ID = 501"_qs).toInt(), 1);
        QCOMPARE(m_db->dm->BasketGet.recordCount(), yes ? 1 : 2);
        QCOMPARE(m_counterRequests, yes ? 1 : 0);
    }

    // With an empty basket panel there is no line to act on: no question,
    // no input box, no call (the scripted service fails on any request).
    void noCurrentLine()
    {
        data::openBasket(*m_db->dm, data::BasketDiscountGroup::OzelGrup1);
        QVERIFY(m_db->dm->BasketGet.isEmpty());
        QVERIFY(!m_writer->changeQuantity());
        QVERIFY(!m_writer->deleteLine());
        QVERIFY(m_dialogs->requests().isEmpty());
        QVERIFY(m_db->dm->BasketInsert.param(u"@INSUPD").isNull());
        QCOMPARE(m_counterRequests, 0);
    }

private:
    // Opens the source row of the mode on `product` and adds it.
    AddOutcome add(OpeningMode mode, int product, const QString &quantity)
    {
        data::TDM &dm = *m_db->dm;
        switch (mode) {
        case OpeningMode::Search: {
            catalogue::ProductSearch search(dm);
            data::Dataset &rows = search.wordSearch(m_db->codeOf(product));
            return m_writer->addFromViewer(mode, rows, quantity);
        }
        case OpeningMode::Firsat:
            catalogue::openCampaignProducts(dm);
            seek(dm.FirsatUrunleri, u"ID", product);
            return m_writer->addFromViewer(mode, dm.FirsatUrunleri, quantity);
        case OpeningMode::Reklam:
            dm.reklamurun.close();
            dm.reklamurun.setParam(u"@carigrupid", 1);
            dm.reklamurun.setParam(u"@SFIELD", product);
            dm.reklamurun.open();
            return m_writer->addFromViewer(mode, dm.reklamurun, quantity);
        case OpeningMode::Sepet:
            break;
        }
        return AddOutcome::NotAdded;
    }

    int linesOf(int product)
    {
        sql::ParameterList params;
        params.bind(u"ID", product);
        return m_db
            ->scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE CARIID = 1 AND STOKID = :ID"_qs,
                     params)
            .toInt();
    }

    static void seek(data::Dataset &rows, QStringView field, int value)
    {
        for (int row = 0; row < rows.recordCount(); ++row) {
            if (rows.value(row, field).toInt() == value) {
                rows.setRecNo(row);
                return;
            }
        }
        QFAIL("row not found");
    }

    void seekLine(int id) { seek(m_db->dm->BasketGet, u"ID", id); }

    std::unique_ptr<testing::CatalogueFixture> m_db;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    std::unique_ptr<catalogue::BasketWriter> m_writer;
    int m_counterRequests = 0;
};

QTEST_MAIN(tst_BasketWriter)
#include "tst_basketwriter.moc"
