// The catalogue's basket writes: the detail viewer's add in each opening
// mode, the existing-line question, the basket panel's "Miktar Değiştir"
// and "Sil", on the
// embedded demo ERP and over TDS through the ERP simulator serving the same
// fixture, through the global data column "backend"; and two clients of one
// customer increasing the same line at once. The parameters of the last
// AKS_BASKET_INSERT call are read back from DM.BasketInsert, whose values a
// fresh module holds NULL until a call sets them.

#include "catalogue/basketpanel.h"
#include "catalogue/basketwriter.h"
#include "catalogue/campaignproducts.h"
#include "catalogue/productsearch.h"
#include "catalogue/quantity.h"
#include "core/dialogs/dialogservice.h"
#include "data/basketquery.h"
#include "tests/catalogue/cataloguefixture.h"
#include "tests/data/cataloguecheck.h"
#include "tests/gateway/gatewayrow.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::AddOutcome;
using catalogue::OpeningMode;

namespace {

// Answers from the case's script, but lets another client act while the
// first question is open, as a second instance of the program can while
// this dealer reads it.
class OpenQuestion final : public dialogs::DialogService {
public:
    // Keeps only a reference to `script`, so the scripted service must outlive this object. Every
    // call other than ask goes straight to the script, so messages, inputs and answers are still
    // recorded and counted there.
    OpenQuestion(dialogs::DialogService &script, std::function<void()> meanwhile)
        : m_script(script)
        , m_meanwhile(std::move(meanwhile))
    {}

    void message(const QString &title, const QString &text, dialogs::MessageIcon icon) override
    {
        m_script.message(title, text, icon);
    }
    bool ask(const QString &title, const QString &text, dialogs::MessageIcon icon) override
    {
        // std::exchange empties m_meanwhile before `act` runs, so the action runs on the first ask
        // only. In increaseRace, B's first question runs the other client's add, whose own
        // question comes back through this same service. Because m_meanwhile is already empty, it
        // does not recurse, and it takes the first scripted answer before B's question takes the
        // second.
        if (const std::function<void()> act = std::exchange(m_meanwhile, {}))
            act();
        return m_script.ask(title, text, icon);
    }
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &defaultText) override
    {
        return m_script.input(caption, prompt, defaultText);
    }
    std::optional<QString> openFile(const QString &caption, const QString &filter) override
    {
        return m_script.openFile(caption, filter);
    }
    std::optional<QString> saveFile(const QString &caption, const QString &filter,
                                    const QString &suggestedName) override
    {
        return m_script.saveFile(caption, filter, suggestedName);
    }

private:
    // Not owned: the case's scripted service, which answers and logs every request.
    dialogs::DialogService &m_script;
    // Emptied by the first ask. Any later question, the nested one included, goes straight to the
    // script.
    std::function<void()> m_meanwhile;
};

} // namespace

// Each test function runs once per backend row added in initTestCase_data, on a fresh case built
// in init.
class tst_BasketWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds the global "backend" column. QtTest repeats every test function once for each of its
    // rows, and testing::currentBackend reads the row being run.
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_case = std::make_unique<testing::CatalogueCase>();
        // Checks that the module really talks to the backend of the current row, so that a row
        // cannot pass while running on the other backend.
        QCOMPARE(m_case->db.dm->ByteData.backendKind(),
                 testing::backendKindOf(testing::currentBackend()));
        // Reset before the writer is built, because the writer's callback raises this counter. The
        // tests expect it raised once by a confirmed delete and never by an add or a quantity
        // change.
        m_counterRequests = 0;
        m_writer = std::make_unique<catalogue::BasketWriter>(*m_case->db.dm,
                                                             [this] { ++m_counterRequests; });
    }

    void cleanup()
    {
        // Fails the row if the test scripted an answer that no dialog consumed. This catches a
        // question that the code under test no longer asks.
        QVERIFY2(m_case->dialogs.allAnswersUsed(), "a scripted answer was never asked for");
        // The writer is destroyed before the case whose module it was built on.
        m_writer.reset();
        m_case.reset();
    }

    void newLine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("ordered");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("discount1");
        QTest::addColumn<double>("discount2");
        // Worked: the expected amount is 2 × 20.00 = 40.0, while @fiyat keeps the unrounded
        // 19.999.
        QTest::newRow("search: 2 × 19.999 costs 2 × 20.00")
            << int(OpeningMode::Search) << 10 << u"2"_s << 2.0 << 19.999 << 40.0 << 10.0 << 5.0;
        QTest::newRow("advert: the same prices as a search")
            << int(OpeningMode::Reklam) << 10 << u"2"_s << 2.0 << 19.999 << 40.0 << 10.0 << 5.0;
        QTest::newRow("campaign: lira price, no discounts")
            << int(OpeningMode::Firsat) << 10 << u"2"_s << 2.0 << 12.0 << 24.0 << 0.0 << 0.0;
        // The quantity has leading blanks, which are accepted. The amount is 3 × 76.8 = 230.4, and
        // the same lira price appears in tst_CatalogueData's campaign list.
        QTest::newRow("campaign in dollars, converted at the latest rate")
            << int(OpeningMode::Firsat) << 12 << u"  3"_s << 3.0 << 76.8 << 230.4 << 0.0 << 0.0;
        // 999999 is accepted. Its amount is 999999 × 20.00 = 19999980.
        QTest::newRow("the viewer box's limit itself")
            << int(OpeningMode::Search) << 10 << u"999999"_s << 999999.0 << 19.999 << 19999980.0
            << 10.0 << 5.0;
        // "1.500" is read as fifteen hundred, and the amount is 1500 × 20.00 = 30000.
        QTest::newRow("a thousands point") << int(OpeningMode::Search) << 10 << u"1.500"_s << 1500.0
                                           << 19.999 << 30000.0 << 10.0 << 5.0;
        QTest::newRow("a fraction of zeros")
            << int(OpeningMode::Search) << 10 << u"4,00"_s << 4.0 << 19.999 << 80.0 << 10.0 << 5.0;
    }

    void newLine()
    {
        QFETCH(int, mode);
        QFETCH(int, product);
        QFETCH(QString, quantity);
        QFETCH(double, price);
        // Taken one second early, so the check on @saat below passes even if the stored time is
        // cut to whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        QCOMPARE(add(OpeningMode(mode), product, quantity), AddOutcome::Added);

        const data::StoredProc &call = m_case->db.dm->BasketInsert;
        // Is 1 for the viewer's add. The panel's quantity change, in changeQuantity, sends 0.
        QCOMPARE(call.param(u"@INSUPD").toInt(), 1);
        QCOMPARE(call.param(u"@cariid").toInt(), 1);
        QCOMPARE(call.param(u"@stokid").toInt(), product);
        QTEST(call.param(u"@miktar").toDouble(), "ordered");
        QCOMPARE(call.param(u"@fiyat").toDouble(), price);
        QTEST(call.param(u"@tutar").toDouble(), "amount");
        QCOMPARE(call.param(u"@onay").toInt(), 1);
        QCOMPARE(call.param(u"@beklet").toInt(), 0);
        // Compared as a QVariant, so the parameter must hold the bool false, not 0 or NULL.
        QCOMPARE(call.param(u"@KDVDURUM"), QVariant(false));
        QTEST(call.param(u"@ISKONTO1").toDouble(), "discount1");
        QTEST(call.param(u"@ISKONTO2").toDouble(), "discount2");
        // The three remaining discounts must be set to zero, not left NULL.
        for (const char16_t *other : {u"@ISKONTO3", u"@ISKONTO4", u"@ISKONTO5"}) {
            QVERIFY(!call.param(other).isNull());
            QCOMPARE(call.param(other).toDouble(), 0.0);
        }
        // Both extra price parameters carry the unrounded unit price in every row, campaign rows
        // included.
        QCOMPARE(call.param(u"@KAMPANYAFIYAT").toDouble(), price);
        QCOMPARE(call.param(u"@ISKONTOLUFIYAT").toDouble(), price);
        QCOMPARE(call.param(u"@KDVORAN").toDouble(), 20.0);
        // @tarih is today at midnight, while @saat holds the full time of the call.
        QCOMPARE(call.param(u"@tarih").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        const QDateTime at = call.param(u"@saat").toDateTime();
        QVERIFY(at >= before && at <= QDateTime::currentDateTime());

        // Written once, and the basket panel shows it at once.
        QCOMPARE(linesOf(product), 1);
        QVERIFY(m_case->db.dm->BasketGet.isOpen());
        QCOMPARE(m_case->db.dm->BasketGet.recordCount(), 1);
        QCOMPARE(m_case->db.dm->BasketGet.fieldByName(u"STOKID").toInt(), product);
        // A new line asks nothing and shows no message.
        QVERIFY(m_case->dialogs.requests().isEmpty());
        QCOMPARE(m_counterRequests, 0);
    }

    void existingLine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        // Worked: the line holds 2 and 3 are added, giving 5 × 10.50 = 52.5.
        QTest::newRow("search: 2 in the basket, 3 more at 10.50")
            << int(OpeningMode::Search) << 11 << 10.5 << 52.5;
        // Worked: 5 × 12.00 = 60.0 at the campaign price.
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
        QCOMPARE(add(OpeningMode::Search, 12, u"1"_s), AddOutcome::Added);
        m_case->db.basketLine(500, product, 2, price);
        // Scripts a yes for the existing-line question, which cleanup requires to be used.
        m_case->dialogs.answerQuestion(true);

        QCOMPARE(add(OpeningMode(mode), product, u"3"_s), AddOutcome::Increased);

        // The last request is taken, because the earlier add of product 12 must not have asked
        // anything of its own.
        const auto question = m_case->dialogs.requests().constLast();
        QCOMPARE(question.kind, dialogs::ScriptedDialogService::Kind::Question);
        QCOMPARE(question.title, u"Onay"_s);
        QCOMPARE(question.text, u"Aynı ürün sepette mevcut. Miktarı arttırılsın mı?"_s);
        // The line itself holds the quantity, price, amount, mark, date and
        // time; the discounts stay as the line had them.
        QCOMPARE(linesOf(product), 1);
        // 2 already in the basket plus the 3 added gives 5.
        QCOMPARE(lineColumn(u"MIKTAR").toDouble(), 5.0);
        QCOMPARE(lineColumn(u"FIYAT").toDouble(), price);
        QTEST(lineColumn(u"TUTAR").toDouble(), "amount");
        QCOMPARE(lineColumn(u"ONAY").toInt(), 1);
        QCOMPARE(lineColumn(u"TARIH").toString().left(10),
                 QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(!lineColumn(u"SAAT").isNull());
        QVERIFY(lineColumn(u"ISKONTO1").isNull());
        QCOMPARE(m_case->db.dm->BasketGet.recordCount(), 2);
    }

    // Two instances of one customer add the product whose line holds 5: B's
    // question is open while the other client changes the line. B's answer
    // must not write over what the other client wrote.
    void increaseRace_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("askedAgainAnswer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("amount");
        // Worked: the line goes from 5 to 6 and B's 10 is added, giving 16 × 10.5 = 168.
        QTest::newRow("the other adds 1: asked again with 6, 16 in the end")
            << u"add 1"_s << true << int(AddOutcome::Increased) << 16.0 << 168.0;
        // Worked: the line stays at the other client's 6, and 6 × 10.5 = 63.
        QTest::newRow("the other adds 1, B declines when asked again: 6 stays")
            << u"add 1"_s << false << int(AddOutcome::NotAdded) << 6.0 << 63.0;
        // Worked: the line is gone, so B adds without asking again, giving 10 × 10.5 = 105.
        QTest::newRow("the other deletes the line: B's 10 makes a new one")
            << u"delete"_s << false << int(AddOutcome::Added) << 10.0 << 105.0;
    }

    void increaseRace()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, askedAgainAnswer);
        m_case->db.basketLine(500, 11, 5, 10.5);
        // A second client of the same database, with its own module, acting as another instance of
        // the program.
        std::unique_ptr<data::TDM> other = m_case->db.connectClient();
        testing::CatalogueFixture::openCustomer(*other, u"120.01"_s);
        // The answers are consumed in order. First comes the other client's question, asked from
        // inside B's, as traced in OpenQuestion::ask. Then comes B's first question, and, in the
        // "add 1" rows only, B's second question.
        m_case->dialogs.answerQuestion(true); // the other client's question
        m_case->dialogs.answerQuestion(true); // B's
        if (meanwhile == u"add 1")
            m_case->dialogs.answerQuestion(askedAgainAnswer);
        // Captures by reference, so it must run while this function is still active. It does,
        // because it runs inside B's first question.
        OpenQuestion openQuestion(m_case->dialogs, [&] {
            catalogue::BasketWriter otherWriter(*other);
            if (meanwhile == u"add 1") {
                catalogue::ProductSearch search(*other);
                QCOMPARE(testing::addAsTheViewer(otherWriter, OpeningMode::Search,
                                                 search.wordSearch(m_case->db.codeOf(11)), u"1"_s),
                         AddOutcome::Increased);
            } else {
                // The other client needs its own basket open so that its panel has a current line
                // to delete.
                data::openBasket(*other, data::BasketDiscountGroup::OzelGrup1);
                catalogue::BasketPanel otherPanel(*other, otherWriter);
                otherPanel.deleteLine();
                // The panel's write finishes later on the session thread, so the test waits for
                // the busy state to clear before checking the result.
                QTRY_VERIFY(!otherPanel.busyState()->isBusy());
                QVERIFY(other->BasketGet.isEmpty());
            }
        });
        // From here to the end of the function, every dialog goes through openQuestion, the other
        // client's included.
        dialogs::ScopedDialogService scope(openQuestion);

        QTEST(int(add(OpeningMode::Search, 11, u"10"_s)), "outcome");

        QCOMPARE(linesOf(11), 1);
        QTEST(m_case->db.scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE STOKID = 11"_s).toDouble(),
              "stored");
        QTEST(m_case->db.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE STOKID = 11"_s).toDouble(),
              "amount");
        const auto requests = m_case->dialogs.requests();
        if (meanwhile == u"add 1") {
            // The three requests are the other client's question, B's first question, and B's
            // second question, which names the new quantity 6.
            QCOMPARE(requests.size(), 3);
            QCOMPARE(requests.constLast().title, u"Onay"_s);
            QCOMPARE(requests.constLast().text,
                     u"Bu ürünün sepetteki miktarı bu arada 6 oldu. Miktarı arttırılsın mı?"_s);
        } else {
            // In the delete row, the two requests are the other client's delete question and B's
            // first question. B's add then finds no line and adds one without asking.
            QCOMPARE(requests.size(), 2);
        }
    }

    void existingLineDeclined()
    {
        // A line of 2 at 10.5, so the declined add is checked against a known quantity.
        m_case->db.basketLine(500, 11, 2, 10.5);
        m_case->dialogs.answerQuestion(false);

        QCOMPARE(add(OpeningMode::Search, 11, u"3"_s), AddOutcome::NotAdded);

        // A NULL @INSUPD shows that AKS_BASKET_INSERT was never called on this module.
        QVERIFY2(m_case->db.dm->BasketInsert.param(u"@INSUPD").isNull(),
                 "AKS_BASKET_INSERT was called");
        QCOMPARE(m_case->db.scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID = 500"_s).toDouble(),
                 2.0);
    }

    void refusedAdd_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // Non-zero rows first put a line of that quantity into the basket.
        QTest::addColumn<double>("inBasket"); // the line's quantity before, 0: no line
        const QString invalid = QString::fromUtf16(catalogue::kInvalidQuantityMessage);
        QTest::newRow("empty") << 10 << u""_s << invalid << 0.0;
        QTest::newRow("letters") << 10 << u"abc"_s << invalid << 0.0;
        // 1e400 is beyond the range of a double.
        QTest::newRow("overflow") << 10 << u"1e400"_s << invalid << 0.0;
        // "-0" is refused like any negative number, even though its value is zero.
        QTest::newRow("negative zero") << 10 << u"-0"_s << invalid << 0.0;
        QTest::newRow("negative") << 10 << u"-3"_s << invalid << 0.0;
        // Product 13 has no price in the fixture, so it is refused with its own message.
        QTest::newRow("a product without a price")
            << 13 << u"1"_s << u"Bu ürünün fiyatı bulunmadığından sepete eklenemez."_s << 0.0;
        // The viewer's box holds whole numbers: a fraction is refused, not
        // cut off, and a number above the box's limit is not cut down to it.
        const QString whole = QString::fromUtf16(catalogue::kWholeNumberMessage);
        const QString limit = u"Sipariş miktarı en fazla 999.999 olabilir."_s;
        QTest::newRow("a decimal comma") << 10 << u"1,5"_s << whole << 0.0;
        QTest::newRow("a thousands point and a fraction") << 10 << u"1.000,5"_s << whole << 0.0;
        // Neither 1,5 nor 15 nor 1500: a point groups thousands or is refused.
        QTest::newRow("a point before one digit") << 10 << u"1.5"_s << invalid << 0.0;
        QTest::newRow("less than the order keeps") << 10 << u"0,0001"_s << invalid << 0.0;
        QTest::newRow("far above the box's limit") << 10 << u"99999999999"_s << limit << 0.0;
        // One above the limit of 999999.
        QTest::newRow("just above the box's limit") << 10 << u"1000000"_s << limit << 0.0;
        QTest::newRow("an increase beyond the basket's amount column")
            << 11 << u"3"_s << invalid << 1e11;
    }

    void refusedAdd()
    {
        QFETCH(int, product);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(double, inBasket);
        // Each refusal must leave the basket as it was, with or without this line.
        if (inBasket > 0)
            m_case->db.basketLine(500, product, inBasket, 10.5);
        QCOMPARE(add(OpeningMode::Search, product, quantity), AddOutcome::NotAdded);
        // Exactly one message, the expected one, and no question.
        QCOMPARE(m_case->dialogs.messages(), QStringList{message});
        QVERIFY(m_case->db.dm->BasketInsert.param(u"@INSUPD").isNull());
        // COALESCE turns the sum over an empty basket into 0, so rows without a line can compare
        // against 0.0.
        QCOMPARE(m_case->db.scalar(u"SELECT COALESCE(SUM(MIKTAR), 0) FROM AKS_BASKET"_s).toDouble(),
                 inBasket);
    }

    void changeQuantity_data()
    {
        QTest::addColumn<double>("price");          // of the basket line
        // Each entry answers one input box in turn. A refused entry is followed by the next, and
        // an invalid QVariant answers with a cancel.
        QTest::addColumn<QList<QVariant>>("typed"); // a string per input box, invalid = cancel
        QTest::addColumn<double>("quantity");       // written; 0: nothing written
        QTest::addColumn<QStringList>("refusals");
        const QString invalid = QString::fromUtf16(catalogue::kInvalidQuantityMessage);
        const QString limit = u"Sipariş miktarı en fazla 999.999 olabilir."_s;
        QTest::newRow("2 at 19.999") << 19.999 << QList<QVariant>{u"2"_s} << 2.0 << QStringList();
        QTest::newRow("a decimal comma")
            << 19.999 << QList<QVariant>{u"2,5"_s} << 2.5 << QStringList();
        QTest::newRow("a thousands point")
            << 19.999 << QList<QVariant>{u"1.500"_s} << 1500.0 << QStringList();
        QTest::newRow("refused until valid")
            << 19.999 << QList<QVariant>{u"abc"_s, u"0"_s, u"-1"_s, u"2"_s} << 2.0
            << QStringList{invalid, invalid, invalid};
        QTest::newRow("cancel leaves the line")
            << 19.999 << QList<QVariant>{QVariant()} << 0.0 << QStringList();
        QTest::newRow("refused, then cancelled")
            << 19.999 << QList<QVariant>{u"1e400"_s, QVariant()} << 0.0 << QStringList{invalid};
        // "1.5" may mean 1,5 or 1500: neither is taken.
        QTest::newRow("a point before one digit")
            << 19.999 << QList<QVariant>{u"1.5"_s, u"2"_s} << 2.0 << QStringList{invalid};
        QTest::newRow("less than the order keeps")
            << 19.999 << QList<QVariant>{u"0,0001"_s, u"2"_s} << 2.0 << QStringList{invalid};
        QTest::newRow("above the limit of a line")
            << 19.999 << QList<QVariant>{u"100000000000"_s, u"2"_s} << 2.0 << QStringList{limit};
        // decimal(18,6) holds twelve digits before the point, for the
        // amount too.
        QTest::newRow("an amount the amount column cannot hold")
            << 5e6 << QList<QVariant>{u"500.000"_s, u"2"_s} << 2.0 << QStringList{invalid};
    }

    void changeQuantity()
    {
        QFETCH(double, price);
        QFETCH(QList<QVariant>, typed);
        QFETCH(double, quantity);
        QFETCH(QStringList, refusals);
        m_case->db.basketLine(500, 10, 1, price);
        // The panel acts on the basket's current line, so the basket must be open first.
        data::openBasket(*m_case->db.dm, data::BasketDiscountGroup::OzelGrup1);
        // All answers are queued before the panel runs. The panel asks again after each refusal
        // until a value is valid or the box is cancelled.
        for (const QVariant &text : typed)
            m_case->dialogs.answerInput(text.isValid() ? std::optional(text.toString())
                                                       : std::nullopt);

        const bool written = quantity > 0;
        catalogue::BasketPanel panel(*m_case->db.dm, *m_writer);
        panel.changeQuantity();
        // The write runs on the session thread, so the test waits for the busy state to clear.
        QTRY_VERIFY(!panel.busyState()->isBusy());

        // Refusals ask again with the same box, so the first request is checked.
        const auto box = m_case->dialogs.requests().constFirst();
        QCOMPARE(box.title, u"Sipariş Miktarı"_s);
        QCOMPARE(box.text, u"Lütfen sipariş miktarını belirleyiniz"_s);
        // Expected messages are the refusals in order, then the update notice only if something
        // was written.
        QStringList messages = refusals;
        if (written)
            messages.append(u"Sepet Güncellendi."_s);
        QCOMPARE(m_case->dialogs.messages(), messages);

        const data::StoredProc &call = m_case->db.dm->BasketInsert;
        const double stored =
            m_case->db.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID = 500"_s).toDouble();
        if (!written) {
            QVERIFY(call.param(u"@INSUPD").isNull());
            QCOMPARE(stored, price);
            return;
        }
        QCOMPARE(call.param(u"@INSUPD").toInt(), 0);
        QCOMPARE(call.param(u"@cariid").toInt(), 1);
        QCOMPARE(call.param(u"@stokid").toInt(), 10);
        QCOMPARE(call.param(u"@miktar").toDouble(), quantity);
        QCOMPARE(call.param(u"@fiyat").toDouble(), price);
        // Worked: 2 × 19.999 gives 39.998, whereas the viewer's add rounds the price and stores
        // 40.0.
        QCOMPARE(call.param(u"@tutar").toDouble(), quantity * price); // not rounded
        // Is 0 for the panel's change, against 1 for the viewer's add.
        QCOMPARE(call.param(u"@onay").toInt(), 0);
        QCOMPARE(call.param(u"@beklet").toInt(), 0);
        // The change sends no discounts, so ISKONTO1 stays NULL.
        QVERIFY(call.param(u"@ISKONTO1").isNull());
        QCOMPARE(stored, quantity * price);
        QCOMPARE(m_case->db.dm->BasketGet.fieldByName(u"MIKTAR").toDouble(), quantity);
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
        m_case->db.basketLine(500, 10, 1, 19.999);
        m_case->db.basketLine(501, 11, 1, 10.5);
        data::openBasket(*m_case->db.dm, data::BasketDiscountGroup::OzelGrup1);
        seekLine(500);
        m_case->dialogs.answerQuestion(yes);

        catalogue::BasketPanel panel(*m_case->db.dm, *m_writer);
        panel.deleteLine();
        QTRY_VERIFY(!panel.busyState()->isBusy());

        const auto question = m_case->dialogs.requests().constFirst();
        QCOMPARE(question.title, u"Onay"_s);
        QCOMPARE(question.text, u"Bu ürünü sepetinizden silmek istediğinizden emin misiniz?"_s);
        QCOMPARE(question.icon, dialogs::MessageIcon::Warning);
        QCOMPARE(m_case->db.scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE ID = 500"_s).toInt(),
                 yes ? 0 : 1);
        QCOMPARE(m_case->db.scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE ID = 501"_s).toInt(), 1);
        QCOMPARE(m_case->db.dm->BasketGet.recordCount(), yes ? 1 : 2);
        // The counter moves only when the line is really deleted. Answering No sends nothing.
        QCOMPARE(m_counterRequests, yes ? 1 : 0);
    }

    void panelCommandWaitsWithThePanelLive_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("Miktar Değiştir") << false;
        QTest::newRow("Sil") << true;
    }

    // The panel's write waits on the session thread while the window goes
    // on; the panel shows the basket it had, says so after a moment, and a
    // second command meanwhile asks nothing and writes nothing.
    void panelCommandWaitsWithThePanelLive()
    {
        QFETCH(bool, deleting);
        m_case->db.basketLine(500, 10, 1, 19.999);
        m_case->db.basketLine(501, 11, 1, 10.5);
        data::openBasket(*m_case->db.dm, data::BasketDiscountGroup::OzelGrup1);
        seekLine(500);
        catalogue::BasketPanel panel(*m_case->db.dm, *m_writer);
        panel.show();
        deleting ? m_case->dialogs.answerQuestion(true) : m_case->dialogs.answerInput(u"3"_s);
        {
            // While `held` lives, the panel's write waits on the session thread, and waiting()
            // counts it. Leaving the block lets the write go on.
            testing::HeldSessions held;
            deleting ? panel.deleteLine() : panel.changeQuantity();
            QTRY_COMPARE(held.hold.waiting(), 1);
            QVERIFY(panel.busyState()->isBusy());
            QVERIFY(!panel.grid()->isEnabled());
            // While busy, both commands must be ignored. Only the first command's dialog request
            // is recorded, and no second write waits.
            panel.changeQuantity();
            panel.deleteLine();

            // The timer firing at least three times shows that the event loop keeps running while
            // the write waits.
            int ticks = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
            ticker.start(5);
            QTRY_VERIFY(ticks >= 3);
            QTRY_VERIFY(panel.busyState()->statusLine()->isVisible());
            QCOMPARE(panel.busyState()->statusLabel()->text(), u"Gönderiliyor…"_s);
            // The grid still shows both lines it had before the write.
            QCOMPARE(panel.grid()->rowCount(), 2);
            QCOMPARE(held.hold.waiting(), 1);
            QCOMPARE(m_case->dialogs.requests().size(), 1);
        }
        // Outside the block the held write runs, and the panel leaves its busy state.
        QTRY_VERIFY(!panel.busyState()->isBusy());
        QVERIFY(panel.grid()->isEnabled());
        QCOMPARE(m_case->dialogs.messages(),
                 deleting ? QStringList{} : QStringList{u"Sepet Güncellendi."_s});
        QCOMPARE(m_case->db.scalar(u"SELECT COUNT(*) FROM AKS_BASKET"_s).toInt(), deleting ? 1 : 2);
        if (!deleting)
            QCOMPARE(lineColumn(u"MIKTAR").toDouble(), 3.0);
        QCOMPARE(panel.grid()->rowCount(), deleting ? 1 : 2);
        QCOMPARE(m_counterRequests, deleting ? 1 : 0);
    }

    // With an empty basket panel there is no line to act on: no question,
    // no input box, no call (the scripted service fails on any request).
    void noCurrentLine()
    {
        // The basket has no lines, so the panel has no current line.
        data::openBasket(*m_case->db.dm, data::BasketDiscountGroup::OzelGrup1);
        QVERIFY(m_case->db.dm->BasketGet.isEmpty());
        catalogue::BasketPanel panel(*m_case->db.dm, *m_writer);
        panel.changeQuantity();
        panel.deleteLine();
        // Both commands return without becoming busy, so there is nothing to wait for here.
        QVERIFY(!panel.busyState()->isBusy());
        QVERIFY(m_case->dialogs.requests().isEmpty());
        QVERIFY(m_case->db.dm->BasketInsert.param(u"@INSUPD").isNull());
        QCOMPARE(m_counterRequests, 0);
    }

private:
    // Opens the source row of the mode on `product` and adds it.
    AddOutcome add(OpeningMode mode, int product, const QString &quantity)
    {
        // Each mode opens a different dataset as the viewer's source row. addAsTheViewer then
        // takes its quantity and adds from the current row.
        data::TDM &dm = *m_case->db.dm;
        switch (mode) {
        case OpeningMode::Search: {
            catalogue::ProductSearch search(dm);
            data::Dataset &rows = search.wordSearch(m_case->db.codeOf(product));
            return testing::addAsTheViewer(*m_writer, mode, rows, quantity);
        }
        // The campaign list is opened, and its cursor moves to the row whose ID is `product`.
        case OpeningMode::Firsat:
            catalogue::openCampaignProducts(dm);
            seek(dm.FirsatUrunleri, u"ID", product);
            return testing::addAsTheViewer(*m_writer, mode, dm.FirsatUrunleri, quantity);
        case OpeningMode::Reklam:
            // The advert query is closed before its parameters are set and then reopened, so that
            // it returns the row for this product and customer group 1.
            dm.reklamurun.close();
            dm.reklamurun.setParam(u"@carigrupid", 1);
            dm.reklamurun.setParam(u"@SFIELD", product);
            dm.reklamurun.open();
            return testing::addAsTheViewer(*m_writer, mode, dm.reklamurun, quantity);
        // A basket line is not an add source in these tests, so this mode falls through to
        // NotAdded.
        case OpeningMode::Sepet:
            break;
        }
        return AddOutcome::NotAdded;
    }

    int linesOf(int product)
    {
        sql::ParameterList params;
        // The product ID is bound as a parameter and not formatted into the statement.
        params.bind(u"ID", product);
        return m_case->db
            .scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE CARIID = 1 AND STOKID = :ID"_s, params)
            .toInt();
    }

    // Moves the cursor to the first row whose `field` equals `value`, scanning every row in order.
    static void seek(data::Dataset &rows, QStringView field, int value)
    {
        for (int row = 0; row < rows.recordCount(); ++row) {
            if (rows.value(row, field).toInt() == value) {
                rows.setRecNo(row);
                return;
            }
        }
        // QFAIL returns from this helper only. The test's failure is recorded, but the caller goes
        // on with the cursor where it was.
        QFAIL("row not found");
    }

    void seekLine(int id) { seek(m_case->db.dm->BasketGet, u"ID", id); }

    QVariant lineColumn(QStringView column)
    {
        return m_case->db.scalar(u"SELECT %1 FROM AKS_BASKET WHERE ID = 500"_s.arg(column));
    }

    std::unique_ptr<testing::CatalogueCase> m_case;
    std::unique_ptr<catalogue::BasketWriter> m_writer;
    // Raised by the writer's callback and reset in init before each row.
    int m_counterRequests = 0;
};

QTEST_MAIN(tst_BasketWriter)
#include "tst_basketwriter.moc"
