// Quick order on both backends: which product each written code finds (own
// code, OEM numbers, the maker's code; case, Turkish letters against their
// Latin look-alikes and separators ignored), on a small fixture and on the
// seeded demo catalogue, the add through the basket's rules (an existing
// line increased after one question, a product without a price refused, one
// basket line for a product written twice), a reorder of an earlier order's
// products (a line of no quantity left out), a new list that leaves nothing
// of the one before, and the requests a 500-line list costs.

#include "data/datamodule.h"
#include "data/demo/demoseed.h"
#include "data/sql/databaseerror.h"
#include "orders/quickorder.h"
#include "tests/gateway/gatewayrow.h"
#include "tests/orders/quickorderfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using orders::QuickLineState;
using orders::QuickOrder;
using testing::questions;
using testing::QuickCase;

// Runs QuickOrder end to end on each backend: QuickCase supplies the database and dialogs, read or
// testing::loadList turns written text into order lines with their matched candidates, pick
// settles an ambiguous line, and testing::addToBasket writes the found lines to the basket and
// returns a QuickAddSummary. After an add, the order keeps only the lines that did not go in. The
// basket is read back as rows of column values such as STOKID, MIKTAR and FIYAT, and the questions
// asked come from a scripted dialog service whose answer each test sets beforehand. QuickLineState
// is declared as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(orders::QuickLineState)

class TestQuickOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Global data rows make QTest run every test once per backend, so each expectation below must
    // hold on all of them.
    void initTestCase_data() { testing::addBackendRows(); }

    void matching_data();
    void matching();
    void ambiguousLineTakesTheDealersPick();
    void existingLineIncreasedAfterOneQuestion_data();
    void existingLineIncreasedAfterOneQuestion();
    void productWithoutPriceIsRefused();
    void productWrittenTwiceIsOneBasketLine();
    void lineChangedWhileAskedIsLeftOut();
    void reorderAtTodaysPrices();
    void loadLeavesNothingOfTheListBefore();
    void demoPartWithTurkishLetters_data();
    void demoPartWithTurkishLetters();
    void requestsOfAFiveHundredLineList();
};

// Each row gives the expected state, the candidate product ids in the order returned, the quantity
// and the message for one written line.
void TestQuickOrder::matching_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QuickLineState>("state");
    QTest::addColumn<QList<qint64>>("products");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("message");

    const QString notFound = u"Bu koda uyan ürün bulunamadı."_s;
    const auto found = [](const char *name, const QString &written, qint64 product,
                          double quantity) {
        // A found line has exactly one candidate and no message.
        QTest::newRow(name) << written << QuickLineState::Found << QList<qint64>{product}
                            << quantity << QString();
    };
    found("own code", u"FB-100"_s, 10, 1);
    found("own code lower case, other separators", u"fb/100;4"_s, 10, 4);
    found("OEM number", u"7736\t2"_s, 10, 2);
    // Separators are ignored on both sides, so a stored code with blanks matches whether written
    // plain, with dashes or as stored.
    found("code with blanks, written without", u"0986494524"_s, 20, 1);
    found("code with blanks, written with dashes", u"0-986-494-524;2"_s, 20, 2);
    found("code with blanks, written as stored", u"0 986 494 524"_s, 20, 1);
    // The whole line finds nothing here, so the split reading supplies the code and quantity 3.
    found("code with blanks and a quantity after a blank", u"0 986 494 524 3"_s, 20, 3);
    found("OEM number with dashes, written with points", u"7701.208.265"_s, 20, 1);
    found("second OEM number", u"5512,6"_s, 20, 6);
    // The whole line matches the maker's code and keeps quantity 1, although a split would have
    // given code bsh and quantity 986.
    found("maker's code", u"bsh 0986"_s, 20, 1);
    // Part codes are Latin: i, ı, I and İ are one letter, and so are the
    // other Turkish letters and their Latin look-alikes, whichever side
    // writes which.
    found("Turkish letters as stored", u"İŞ-100"_s, 21, 1);
    found("small Turkish letters", u"iş-100"_s, 21, 1);
    found("Latin look-alikes for İ and Ş", u"IS-100"_s, 21, 1);
    found("small Latin look-alikes", u"is100"_s, 21, 1);
    found("dotless ı for İ", u"ış-100"_s, 21, 1);
    found("small i for I", u"isi 7;2"_s, 22, 2);
    found("dotless ı for I", u"ısı7"_s, 22, 1);
    found("dotted İ for I", u"İSİ 7"_s, 22, 1);
    // The quantity is read even though no product is settled yet, and the candidates come back 24
    // before 23.
    QTest::newRow("several products")
        << u"amb1;2"_s << QuickLineState::Ambiguous << QList<qint64>{24, 23} << 2.0
        << u"Bu koda uyan 2 ürün var; lütfen birini seçiniz."_s;
    // A line that finds nothing has no candidates and quantity 0.
    QTest::newRow("none") << u"XX-999"_s << QuickLineState::NotFound << QList<qint64>{} << 0.0
                          << notFound;
    // A found product with a bad quantity is refused but keeps its one candidate, with quantity 0.
    QTest::newRow("found, quantity unreadable")
        << u"FB-100;abc"_s << QuickLineState::Refused << QList<qint64>{10} << 0.0
        << u"Miktar okunamadı: \"abc\"."_s;
    QTest::newRow("found, quantity negative")
        << u"FB-100;-2"_s << QuickLineState::Refused << QList<qint64>{10} << 0.0
        << u"Miktar sıfırdan büyük olmalıdır."_s;
    // A 150-character code is refused for length before any candidate is reported.
    QTest::newRow("code longer than any product's")
        << QString(150, u'A') << QuickLineState::Refused << QList<qint64>{} << 0.0
        << u"Ürün kodu en fazla 100 karakter olabilir."_s;
}

void TestQuickOrder::matching()
{
    QFETCH(QString, written);
    QFETCH(QuickLineState, state);
    QFETCH(QList<qint64>, products);
    QFETCH(double, quantity);
    QFETCH(QString, message);

    // A fresh QuickCase per row keeps rows from sharing basket or order state.
    QuickCase c;
    const QuickOrder order = c.read(written);
    QCOMPARE(order.lines().size(), 1);
    const orders::QuickOrderLine &line = order.lines().constFirst();
    QCOMPARE(line.state, state);
    QCOMPARE(line.candidates, products);
    QCOMPARE(line.quantity, quantity);
    QCOMPARE(line.message, message);
    // The line's text is the written text trimmed, not normalised.
    QCOMPARE(line.text, written.trimmed());
    if (state == QuickLineState::Found) {
        // The product's details must have been loaded together with the match.
        const orders::QuickProduct *product = order.product(products.constFirst());
        QVERIFY(product);
        QVERIFY(!product->name.isEmpty());
    }
}

void TestQuickOrder::ambiguousLineTakesTheDealersPick()
{
    QuickCase c;
    QuickOrder order = c.read(u"AMB1;2\nFB-100"_s);
    QVERIFY(!order.pick(0, 10)); // not one of the line's products
    QVERIFY(!order.pick(1, 10)); // not an ambiguous line
    QVERIFY(order.pick(0, 24));
    QCOMPARE(order.lines().at(0).state, QuickLineState::Found);

    const orders::QuickAddSummary summary = testing::addToBasket(order);
    QCOMPARE(summary.added, 2);
    QCOMPARE(summary.left, 0);
    const QList<QVariantMap> basket = c.basket();
    QCOMPARE(basket.size(), 2);
    // The basket rows come back with 10 before 24, although the picked line was first in the list.
    QCOMPARE(basket.at(0)[u"STOKID"_s].toInt(), 10);
    QCOMPARE(basket.at(1)[u"STOKID"_s].toInt(), 24);
    QCOMPARE(basket.at(1)[u"MIKTAR"_s].toDouble(), 2.0);
}

void TestQuickOrder::existingLineIncreasedAfterOneQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("increased") << true;
    QTest::newRow("declined") << false;
}

// Products 10 and 11 are in the basket with quantities 2 and 1; the list adds 3 and 4 to them and
// brings 20 as a new line.
void TestQuickOrder::existingLineIncreasedAfterOneQuestion()
{
    QFETCH(bool, yes);
    QuickCase c;
    c.db.basketLine(1, 10, 2, 19.999);
    c.db.basketLine(2, 11, 1, 10.5);
    c.dialogs.answerQuestion(yes);

    QuickOrder order = c.read(u"FB-100;3\nYF-200 4\n0986494524"_s);
    const orders::QuickAddSummary summary = testing::addToBasket(order);

    // One question for both lines already in the basket.
    QCOMPARE(questions(c.dialogs),
             QStringList{u"Listedeki 2 ürün sepette mevcut. Miktarları arttırılsın mı?"_s});
    const QList<QVariantMap> basket = c.basket();
    QCOMPARE(basket.size(), 3);
    // Increasing adds the list's quantity, 2 + 3 = 5 and 1 + 4 = 5; declining leaves 2 and 1.
    QCOMPARE(basket.at(0)[u"MIKTAR"_s].toDouble(), yes ? 5.0 : 2.0);
    QCOMPARE(basket.at(1)[u"MIKTAR"_s].toDouble(), yes ? 5.0 : 1.0);
    // The new line at the customer's price with the customer's discounts.
    QCOMPARE(basket.at(2)[u"STOKID"_s].toInt(), 20);
    QCOMPARE(basket.at(2)[u"FIYAT"_s].toDouble(), 100.0);
    QCOMPARE(basket.at(2)[u"ISKONTO1"_s].toDouble(), 10.0);
    QCOMPARE(basket.at(2)[u"ISKONTO2"_s].toDouble(), 5.0);

    // Increased lines count among the added ones: yes gives 3 added, 2 of them increased; no gives
    // 1 added and 2 left in the list.
    QCOMPARE(summary.added, yes ? 3 : 1);
    QCOMPARE(summary.increased, yes ? 2 : 0);
    QCOMPARE(summary.left, yes ? 0 : 2);
    QCOMPARE(QuickOrder::summaryText(summary),
             yes ? u"3 satır sepete eklendi (2 satırın miktarı arttırıldı)."_s
                 : u"1 satır sepete eklendi. 2 satır eklenmedi; düzeltmeniz için listede "
                   "bırakıldı."_s);
    if (!yes) {
        // Declined lines stay in the order as NotAdded, and remainingText rebuilds their written
        // text joined by newlines.
        QCOMPARE(order.remainingText(), u"FB-100;3\nYF-200 4"_s);
        QCOMPARE(order.lines().at(0).state, QuickLineState::NotAdded);
        QCOMPARE(order.lines().at(0).message, u"Ürün sepette mevcut; miktarı arttırılmadı."_s);
    }
    // The basket grid shows what was written.
    QCOMPARE(c.db.dm->BasketGet.recordCount(), 3);
}

void TestQuickOrder::productWithoutPriceIsRefused()
{
    QuickCase c;
    QuickOrder order = c.read(u"RS-400;2"_s);
    // The product is found by its code; the missing price refuses it only at the add.
    QCOMPARE(order.lines().constFirst().state, QuickLineState::Found);
    const orders::QuickAddSummary summary = testing::addToBasket(order);
    QCOMPARE(summary.added, 0);
    QCOMPARE(order.lines().constFirst().state, QuickLineState::NotAdded);
    QCOMPARE(order.lines().constFirst().message,
             u"Bu ürünün fiyatı bulunmadığından sepete eklenemez."_s);
    QVERIFY(c.basket().isEmpty());
    QCOMPARE(QuickOrder::summaryText(summary),
             u"Sepete hiçbir satır eklenmedi. 1 satır eklenmedi; düzeltmeniz için listede "
             "bırakıldı."_s);
}

void TestQuickOrder::productWrittenTwiceIsOneBasketLine()
{
    QuickCase c;
    // FB-100 and OEM number 7736 both find product 10, so their quantities go into one basket row,
    // 2 + 3 = 5, and both list lines count as added.
    QuickOrder order = c.read(u"FB-100;2\n7736;3"_s);
    const orders::QuickAddSummary summary = testing::addToBasket(order);
    QCOMPARE(summary.added, 2);
    // The product was not in the basket beforehand, so no question is asked.
    QVERIFY(questions(c.dialogs).isEmpty());
    const QList<QVariantMap> basket = c.basket();
    QCOMPARE(basket.size(), 1);
    QCOMPARE(basket.constFirst()[u"MIKTAR"_s].toDouble(), 5.0);
}

namespace {

// Says yes to the question, after another client of the customer has
// changed the basket line the question is about.
class RacingDialogs : public dialogs::DialogService {
public:
    explicit RacingDialogs(std::function<void()> race)
        : m_race(std::move(race))
    {}
    void message(const QString &, const QString &text, dialogs::MessageIcon) override
    {
        messages.append(text);
    }
    // The race runs before the yes, so the basket changes between the question and the write that
    // follows it.
    bool ask(const QString &, const QString &, dialogs::MessageIcon) override
    {
        m_race();
        return true;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFile(const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFile(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    // Collects the texts of messages shown during the add.
    QStringList messages;

private:
    std::function<void()> m_race;
};

} // namespace

void TestQuickOrder::lineChangedWhileAskedIsLeftOut()
{
    QuickCase c;
    // The basket line for product 10 holds 2 when the list is read; while the question is open,
    // the race sets it to 7.
    c.db.basketLine(1, 10, 2, 19.999);
    RacingDialogs racing([&c] { c.db.exec(u"UPDATE AKS_BASKET SET MIKTAR = 7 WHERE ID = 1"_s); });
    // Makes racing the dialog service for the rest of this test.
    dialogs::ScopedDialogService scope(racing);

    QuickOrder order = c.read(u"FB-100;3\nYF-200"_s);
    const orders::QuickAddSummary summary = testing::addToBasket(order);

    // The other client's 7 stands; the rest of the list went in.
    QCOMPARE(summary.added, 1);
    const QList<QVariantMap> basket = c.basket();
    QCOMPARE(basket.at(0)[u"MIKTAR"_s].toDouble(), 7.0);
    QCOMPARE(basket.at(1)[u"STOKID"_s].toInt(), 11);
    QCOMPARE(order.lines().size(), 1);
    QCOMPARE(order.lines().constFirst().state, QuickLineState::NotAdded);
    QVERIFY(order.lines().constFirst().message.contains(u"bu arada değişti"_s));
}

void TestQuickOrder::reorderAtTodaysPrices()
{
    QuickCase c;
    QuickOrder order(*c.db.dm);
    // Each earlier order line, given as product id, name and quantity, becomes a written line of
    // code, a tab and quantity.
    testing::loadOrder(order, {{10, u"FREN BALATASI ÖN"_s, 2},
                               {13, u"FİYATSIZ ÜRÜN"_s, 1},
                               {99, u"SİLİNMİŞ ÜRÜN"_s, 4},
                               {11, u"YAĞ FİLTRESİ"_s, 0}});
    // A product still in the catalogue is written by its current code.
    QCOMPARE(order.lines().at(0).text, u"FB-100\t2"_s);
    QCOMPARE(order.lines().at(2).state, QuickLineState::Refused);
    // Product 99 is written with the stored name and refused.
    QCOMPARE(order.lines().at(2).text, u"SİLİNMİŞ ÜRÜN\t4"_s);
    // A line the order stored as 0 is not ordered again, and says why.
    QCOMPARE(order.lines().at(3).state, QuickLineState::Refused);
    QCOMPARE(order.lines().at(3).message, u"Miktar sıfırdan büyük olmalıdır."_s);
    QCOMPARE(order.lines().at(3).text, u"YF-200\t0"_s);

    const orders::QuickAddSummary summary = testing::addToBasket(order);
    // Only the line for product 10 goes in; the other three stay in the order.
    QCOMPARE(summary.added, 1);
    QCOMPARE(summary.left, 3);
    const QList<QVariantMap> basket = c.basket();
    QCOMPARE(basket.size(), 1);
    // Today's price for the customer, not the order's.
    QCOMPARE(basket.constFirst()[u"FIYAT"_s].toDouble(), 19.999);
    QCOMPARE(basket.constFirst()[u"MIKTAR"_s].toDouble(), 2.0);
}

// A refused list and a load that throws both leave the order empty, so nothing of an earlier list
// can be added afterwards.
void TestQuickOrder::loadLeavesNothingOfTheListBefore()
{
    QuickCase c;
    QuickOrder order = c.read(u"FB-100;2\nYF-200;3"_s);
    QCOMPARE(order.lines().size(), 2);

    QStringList tooMany;
    // kQuickListLineLimit + 1 lines, enough for the reader to refuse the list as a whole, as the
    // next check confirms before the load.
    for (int line = 0; line <= orders::kQuickListLineLimit; ++line)
        tooMany.append(u"FB-100;1"_s);
    QVERIFY(!orders::readQuickList(tooMany.join(u'\n')).refusal.isEmpty());
    testing::loadList(order, tooMany.join(u'\n'));
    QVERIFY(order.lines().isEmpty());
    QVERIFY(!order.product(10));

    testing::loadList(order, u"FB-100;2"_s);
    QCOMPARE(order.lines().size(), 1);
    // With STOK dropped, the lookup throws DatabaseError, and the lines of the earlier FB-100 list
    // must still be cleared.
    c.db.exec(u"DROP TABLE STOK"_s);
    QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, testing::loadList(order, u"YF-200;3"_s));
    QVERIFY(order.lines().isEmpty());
    QVERIFY(!order.product(10));
    QCOMPARE(testing::addToBasket(order).added, 0);
}

void TestQuickOrder::demoPartWithTurkishLetters_data()
{
    QTest::addColumn<QString>("written");
    QTest::newRow("code as stored") << u"İŞÇ-100;2"_s;
    QTest::newRow("code in small letters") << u"işç-100;2"_s;
    QTest::newRow("code in Latin look-alikes") << u"ISC100;2"_s;
    QTest::newRow("code in small Latin look-alikes") << u"isc-100;2"_s;
    QTest::newRow("OEM number with a small i") << u"uo-4410.i6;2"_s;
    QTest::newRow("OEM number with a dotless ı") << u"ÜÖ 4410 ı6;2"_s;
    QTest::newRow("maker's code") << u"cgd100;2"_s;
}

// The part of the demo catalogue whose codes hold Turkish letters, found
// however the dealer writes them and added to the basket.
void TestQuickOrder::demoPartWithTurkishLetters()
{
    QFETCH(QString, written);
    // Opens the seeded demo catalogue on the current backend as the demo dealer, instead of
    // QuickCase's products.
    testing::ErpFixture db(testing::currentBackend(), testing::ErpFixture::seededDemoPath());
    db.openCustomer(demo::kDemoDealerCode.toString());
    QuickOrder order(*db.dm);
    testing::loadList(order, written);

    QCOMPARE(order.lines().size(), 1);
    // A copy: adding to the basket renews the order's lines.
    const orders::QuickOrderLine line = order.lines().constFirst();
    QCOMPARE(line.state, QuickLineState::Found);
    // Every way of writing has to land on the stored code İŞÇ-100.
    QCOMPARE(order.product(line.productId)->code, u"İŞÇ-100"_s);

    dialogs::ScriptedDialogService dialogs;
    dialogs::ScopedDialogService scope(dialogs);
    QCOMPARE(testing::addToBasket(order).added, 1);
    // A product new to the basket asks no question.
    QVERIFY(dialogs.requests().isEmpty());
    sql::ParameterList product;
    product.bind(u"ID", line.productId);
    // The sum over the product's basket rows checks that quantity 2 arrived.
    QCOMPARE(
        db.scalar(u"SELECT SUM(MIKTAR) FROM AKS_BASKET WHERE STOKID = :ID"_s, product).toDouble(),
        2.0);
}

void TestQuickOrder::requestsOfAFiveHundredLineList()
{
    // Requests are counted only on the SQL Server backend's simulated server, so other backends
    // skip.
    if (testing::currentBackend() != testing::kSqlServerBackend)
        QSKIP("Requests are counted on the wire.");
    QuickCase c;
    // Seeds 500 products, ids 1001 to 1500, with own codes TOP-0001 to TOP-0500 and OEM numbers
    // OEM 0001 to OEM 0500.
    c.db.exec(u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 500) "
              "INSERT INTO STOK (ID, KOD, ADI, OZELALAN1, KDVID) "
              "SELECT 1000 + I, printf('TOP-%04d', I), 'TOPLU ÜRÜN', printf('OEM %04d', I), 1 "
              "FROM N"_s);
    // Each gets a price of its id divided by 10, so every product can be added.
    c.db.exec(u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, DEFFIYAT) "
              "SELECT ID, 'S', 1, ID / 10.0, 1, 1, 1 FROM STOK WHERE ID > 1000"_s);
    // Product 1001 is already in the basket, so one list line will be an increase.
    c.db.basketLine(1, 1001, 1, 100.1);
    QStringList lines;
    for (int i = 1; i <= 500; ++i)
        lines.append(i % 2 ? u"top%1\t%2"_s.arg(i, 4, 10, QChar(u'0')).arg(i)
                           : u"oem-%1;%2"_s.arg(i, 4, 10, QChar(u'0')).arg(i));
    c.dialogs.answerQuestion(true);

    erpsim::Server &server = *c.db.simulator();
    int before = server.requestCount();
    QuickOrder order(*c.db.dm);
    testing::loadList(order, lines.join(u'\n'));
    const int loadRequests = server.requestCount() - before;
    QCOMPARE(order.lines().size(), 500);
    for (const orders::QuickOrderLine &line : order.lines())
        QCOMPARE(line.state, QuickLineState::Found);

    before = server.requestCount();
    const orders::QuickAddSummary summary = testing::addToBasket(order);
    const int addRequests = server.requestCount() - before;
    QCOMPARE(summary.added, 500);
    // Product 1001 is increased after the one question, answered yes, and still counts among the
    // 500 added.
    QCOMPARE(summary.increased, 1);
    // 500 rows, not 501: the increased line is updated in place.
    QCOMPARE(c.db.scalar(u"SELECT COUNT(*) FROM AKS_BASKET"_s).toInt(), 500);

    // Matching and product rows; the basket read, begin, the writes,
    // commit and the basket reload.
    QCOMPARE(loadRequests, 2);
    QCOMPARE(addRequests, 5);
}

QTEST_MAIN(TestQuickOrder)
#include "tst_quickorder.moc"
