/*
 * Qt Test cases for the basket screen, TBasketForm. initTestCase_data runs each case once per
 * backend row. Each case builds an OrdersFixture, writes basket lines into it and wraps the form
 * in a Screen, which waits for the first load. It then drives edits, marks, deletes, recalculation
 * and sending, and checks three things: the fixture's tables, the grid, and the scripted dialog
 * requests. The waiting cases put HeldSessions in a block so the session's commands stop at a
 * door; holdOrderAt lets a set number of them pass first, and kAtTheHeader, kAtTheLines and
 * kBeforeCommit name points in the command sequence of a three-line order.
 */
#include "app/shell/basketstate.h"
#include "catalogue/productwindows.h"
#include "data/sql/databaseerror.h"
#include "orders/basketactions.h"
#include "orders/basketform.h"
#include "tests/data/cataloguecheck.h"
#include "tests/gateway/gatewayrow.h"
#include "tests/orders/ordersfixture.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::testing;
using orders::TBasketForm;

namespace {

// Records what the screen asks of the product windows.
class RecordingWindows final : public catalogue::ProductWindows {
public:
    // The viewer and the advertised product do nothing here, so a test can reach them without
    // opening a window; only the history call is recorded.
    void openProductViewer(catalogue::OpeningMode, data::Dataset &) override {}
    void openAdvertisedProduct(int) override {}
    // No picture notice is ever returned, so the screen has nothing of a picture window to show.
    std::optional<PictureNotice> openPictureWindow(const data::Dataset &) override
    {
        return std::nullopt;
    }
    // Keeps the opening mode and the STOKID of the dataset's current row; rowMenu checks both
    // after triggering "Stok Analizi".
    void openProductHistory(catalogue::OpeningMode mode, const data::Dataset &source) override
    {
        historyMode = mode;
        historyProduct = source.fieldByName(u"STOKID").toInt();
    }

    // Empty until openProductHistory runs, so a test can tell "never called" from a call with some
    // mode.
    std::optional<catalogue::OpeningMode> historyMode;
    int historyProduct = 0;
};

// Column indexes in the grid's model, in the order of the titles layoutAndNames checks: "Miktar"
// is 3, "Tutar" is 5 and "Onay?" is 6.
constexpr int kMiktar = 3;
constexpr int kTutar = 5;
constexpr int kOnay = 6;

// The screen as the main window embeds it, over the fixture's basket.
struct Screen {
    // The three links record what the form reports. The first is given a line count and stores the
    // caption BasketState makes of it. The second counts requests to refresh the basket counter.
    // The third counts quick order openings.
    explicit Screen(OrdersFixture &erp)
        : form(*erp.dm, windows,
               {[this](int lines) { captions.append(shell::BasketState::caption(lines)); },
                [this] { ++counterRequests; }, [this] { ++quickOrderOpenings; }})
    {
        // Showing the form starts the load. If the busy state does not clear within qWaitFor's
        // default timeout, only a warning is printed and the case goes on.
        form.show();
        // The basket and the delivery methods come in as the answer of a request.
        if (!QTest::qWaitFor([this] { return !form.busyState()->isBusy(); }))
            qWarning("the basket screen's show gave no answer");
    }

    // The view's model is the one the tests call setData on, as an editor or a check box click
    // would.
    QAbstractItemModel *model() const { return form.grid()->view()->model(); }
    // The shown row of a basket line, found by its product.
    int rowOf(int productId) const
    {
        // Walks the shown rows and maps each one to its source row before reading STOKID, because
        // the shown order can differ from the source order. Returns -1 when no line has that
        // product; the tests use this to check that a line is gone.
        for (int row = 0; row < form.grid()->rowCount(); ++row) {
            if (form.grid()->value(form.grid()->sourceRow(row), u"STOKID").toInt() == productId)
                return row;
        }
        return -1;
    }
    // Makes the line of that product the current one, which markLine, unmarkLine, deleteLine and
    // the row menu act on.
    void focus(int productId)
    {
        form.grid()->setCurrentSourceRow(form.grid()->sourceRow(rowOf(productId)));
    }

    RecordingWindows windows;
    // Holds every caption the form has asked for; an empty list means the counter was never
    // refreshed.
    QStringList captions;
    int counterRequests = 0;
    int quickOrderOpenings = 0;
    // Declared last so that windows, captions and the counters already exist when the form is
    // built with references to them; members are built in declaration order, not in the order of
    // the initialiser list.
    TBasketForm form;
};

// The two messages the screen gives when its view of the basket is out of date: a single line
// deleted meanwhile, or the basket changed under a recalculation.
const QString kLineGone = u"Bu satır sepetten silinmiş; sepet yeniden yüklendi."_s;
const QString kBasketChanged = u"Sepet siz düzenlerken değişti; sepet yeniden yüklendi."_s;

const QString kCompleted = u"Sipariş Tamamlandı"_s;

// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    // Installs itself as an event filter on the widget. Returning false lets every event, paints
    // included, reach the widget as usual.
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// Holds the order at the door of its (passed + 1)th command: the ones
// before it go through one by one.
void holdOrderAt(test::Hold &hold, int passed)
{
    // For each command that is to pass: wait until one command is at the door, release it, and
    // wait until the release count reaches i + 1, so the commands go through one at a time. With
    // passed = 4, commands 1 to 4 run and the 5th, the first of the header, is left waiting.
    for (int i = 0; i < passed; ++i) {
        QTRY_COMPARE(hold.waiting(), 1);
        hold.releaseOne();
        QTRY_COMPARE(hold.releasedOne(), i + 1);
    }
    // Ends with the next command held, so the caller acts while the order is stopped exactly
    // there.
    QTRY_COMPARE(hold.waiting(), 1);
}

// The rows of the order's tables and of the basket.
struct Stored {
    // Row counts of SIPARIS, SIP_HAR and AKS_BASKET. The defaulted == lets one QCOMPARE check all
    // three against a braced triple.
    int orders;
    int orderLines;
    int basketLines;
    bool operator==(const Stored &) const = default;
};

Stored stored(OrdersFixture &erp)
{
    return {erp.count(u"SIPARIS"_s), erp.count(u"SIP_HAR"_s), erp.count(u"AKS_BASKET"_s)};
}

// The calls of an order of three lines, as the tests hold them one by one:
// 4 reads, then 8 of the header (3 saves, header, note, 3 units), then 6
// of the lines (3 lines, 3 deletes); then the commit, and after it the
// basket read again.
constexpr int kAtTheHeader = 4;
// 4 reads plus 8 header calls gives 12, so at kAtTheLines the first line write waits. Adding the 6
// line calls gives 18, so at kBeforeCommit the commit itself waits, and at 17 the last delete
// does.
constexpr int kAtTheLines = 12;
constexpr int kBeforeCommit = 18;

// The basket lines as the fixture's file holds them.
QList<QVariantMap> storedBasket(OrdersFixture &erp)
{
    // Ordered by ID so two reads compare row by row. TARIH and SAAT are included so that any
    // rewrite of a line, even one to the same amount, shows up as a difference.
    return erp.rows(u"SELECT ID, MIKTAR, FIYAT, TUTAR, ONAY, TARIH, SAAT FROM AKS_BASKET "
                    "ORDER BY ID"_s);
}

} // namespace

class TestBasketForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every case below runs once for each backend row added here. currentBackend() reads the row
    // in use.
    void initTestCase_data() { addBackendRows(); }

    void layoutAndNames();
    void deliveryMethodsFilledOncePerInstance();
    void markAndUnmark_data();
    void markAndUnmark();
    void checkBoxPostsAtOnce();
    void deleteLine_data();
    void deleteLine();
    void quantityEdit_data();
    void quantityEdit();
    void editOfALineDeletedMeanwhile_data();
    void editOfALineDeletedMeanwhile();
    void enterRunsRecalculate_data();
    void enterRunsRecalculate();
    void enterInTheQuantityEditor();
    void recalculateOverAnotherClientsChange_data();
    void recalculateOverAnotherClientsChange();
    void recalculateRequestsDoNotGrowWithTheLines();
    void rowMenu();
    void sendOrder();
    void anOrderWaitsWithTheScreenLive();
    void aBasketChangeWaitsWithTheScreenLive_data();
    void aBasketChangeWaitsWithTheScreenLive();
    void aLineWriteWaitsWithTheScreenLive_data();
    void aLineWriteWaitsWithTheScreenLive();
    void doubleClickSendsOneOrder();
    void cancel_data();
    void cancel();
    void closingTheScreenMidOrder_data();
    void closingTheScreenMidOrder();
    void aFailedOrderIsReportedAndTheBasketReadAgain();
    void sendOrderWithNothingMarked();
};

void TestBasketForm::layoutAndNames()
{
    // The layout figures are checked on the embedded backend only.
    B2B_EMBEDDED_BACKEND_ONLY();
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    Screen screen(erp);

    const widgets::DataGrid *grid = screen.form.grid();
    QStringList captions;
    for (int column = 0; column < grid->columnCount(); ++column)
        captions.append(grid->columnTitle(column));
    QCOMPARE(captions, (QStringList{u"Sipariş Zamanı"_s, u"Ürün Kodu"_s, u"Ürün Adı"_s, u"Miktar"_s,
                                    u"Fiyat"_s, u"Tutar"_s, u"Onay?"_s}));
    // Grid rows are 50 pixels high, and type-to-search looks in column 1, the product code.
    QCOMPARE(grid->view()->verticalHeader()->defaultSectionSize(), 50);
    QCOMPARE(grid->view()->searchColumn(), 1);
    // 2 × 120 + 3 × 60 + 4 × 25 = 520.
    QCOMPARE(grid->summaryText(kTutar), u"Toplam Tutar : 520,00 TL"_s);
    QCOMPARE(grid->rowCount(), 3);

    QCOMPARE(screen.form.sendButton()->accessibleName(), u"Sipariş Gönder"_s);
    QCOMPARE(screen.form.quickOrderButton()->accessibleName(), u"Hızlı Sipariş"_s);
    // The click only calls the quick order link. The last caption shows the basket was counted
    // again, at three lines.
    screen.form.quickOrderButton()->click();
    QCOMPARE(screen.quickOrderOpenings, 1);
    // The basket is counted again when the quick order window closes.
    QCOMPARE(screen.captions.constLast(), u"Sepetim(3)"_s);
    QCOMPARE(screen.form.deliveryGroup()->accessibleName(), u"Teslimat Şekli"_s);
    // The delivery group keeps a fixed width of 185.
    QCOMPARE(screen.form.deliveryGroup()->width(), 185);
    QCOMPARE(screen.form.noteEdit()->accessibleName(), u"Siparişinize Not Ekleyebilirsiniz"_s);
    const QList<QGroupBox *> groups = screen.form.findChildren<QGroupBox *>();
    // Exactly two group boxes carry the title "Sepetim".
    QCOMPARE(std::count_if(groups.cbegin(), groups.cend(),
                           [](const QGroupBox *g) { return g->title() == u"Sepetim"; }),
             2);
    // Each radio button's accessible name is its visible text.
    for (const QRadioButton *button : screen.form.deliveryButtons())
        QCOMPARE(button->accessibleName(), button->text());
}

void TestBasketForm::deliveryMethodsFilledOncePerInstance()
{
    // Runs on every backend: the delivery methods come from GRUP rows of TIP 1201, 60 and 61 in
    // the fixture.
    OrdersFixture erp(currentBackend());
    Screen screen(erp);
    const auto texts = [&] {
        QStringList list;
        for (const QRadioButton *button : screen.form.deliveryButtons())
            list.append(button->text());
        return list;
    };
    QCOMPARE(texts(), (QStringList{u"KARGO"_s, u"MAĞAZADAN TESLİM"_s}));
    // The first method is checked by default, so deliveryGroupId is the cargo group, 60.
    QVERIFY(screen.form.deliveryButtons().first()->isChecked());
    QCOMPARE(screen.form.deliveryGroupId().toInt(), OrdersFixture::kCargo);

    // A third method is added while the screen exists. Hiding and showing it again still shows two
    // buttons, because the buttons are filled once per instance. A new Screen reads all three.
    erp.exec(u"INSERT INTO GRUP (ID, TIP, KOD, IZAH) VALUES (62, 1201, 'A', 'AMBAR')"_s);
    screen.form.hide();
    screen.form.show();
    QTRY_VERIFY(!screen.form.busyState()->isBusy());
    QCOMPARE(texts().size(), 2);
    Screen next(erp);
    QCOMPARE(next.form.deliveryButtons().size(), 3);
}

void TestBasketForm::markAndUnmark_data()
{
    // initial is the line's starting ONAY, mark picks markLine or unmarkLine, and expected is the
    // ONAY that must be stored afterwards. Marking a line that is already marked leaves it at 1.
    QTest::addColumn<int>("initial");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<int>("expected");
    QTest::newRow("mark an unmarked line") << 0 << true << 1;
    QTest::newRow("unmark a marked line") << 1 << false << 0;
    QTest::newRow("mark a marked line") << 1 << true << 1;
}

void TestBasketForm::markAndUnmark()
{
    QFETCH(int, initial);
    QFETCH(bool, mark);
    QFETCH(int, expected);
    OrdersFixture erp(currentBackend());
    erp.addLine(10, 2, 120);
    const int line = erp.addLine(11, 3, 60, initial);
    // TUTAR is set to 0 so that the later check of 180 (3 × 60) can only pass if the post
    // recomputed the amount.
    erp.exec(u"UPDATE AKS_BASKET SET TUTAR=0 WHERE ID=%1"_s.arg(line));
    Screen screen(erp);

    screen.focus(11);
    // Picks between the two row actions under test.
    mark ? screen.form.markLine() : screen.form.unmarkLine();
    QTRY_VERIFY(!screen.form.busyState()->isBusy());

    QCOMPARE(erp.scalar(u"SELECT ONAY FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toInt(), expected);
    // The post recomputes the line amount.
    QCOMPARE(erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDouble(), 180.0);
    // Reloaded: the grid shows what the database holds.
    QCOMPARE(
        screen.form.grid()->value(screen.form.grid()->sourceRow(screen.rowOf(11)), u"ONAY").toInt(),
        expected);
    // Marking changes no line count: both lines are still there.
    QCOMPARE(erp.count(u"AKS_BASKET"_s), 2);
}

void TestBasketForm::checkBoxPostsAtOnce()
{
    OrdersFixture erp(currentBackend());
    const int line = erp.addLine(10, 2, 120);
    Screen screen(erp);
    const QModelIndex cell = screen.model()->index(screen.rowOf(10), kOnay);
    // addLine marks new lines by default, so the check box starts checked.
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Taken with the write's answer.
    QVERIFY(!screen.model()->setData(cell, Qt::Unchecked, Qt::CheckStateRole));
    QTRY_VERIFY(!screen.form.busyState()->isBusy());
    // ONAY is stored as 0 and 1, and the cell follows the stored value.
    QCOMPARE(erp.scalar(u"SELECT ONAY FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toInt(), 0);
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!screen.model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
    QTRY_VERIFY(!screen.form.busyState()->isBusy());
    QCOMPARE(erp.scalar(u"SELECT ONAY FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toInt(), 1);
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A check box post asks nothing and reports nothing.
    QVERIFY(erp.dialogs.messages().isEmpty());
}

void TestBasketForm::deleteLine_data()
{
    // lines is how many lines the basket holds, and yes is the scripted answer to the delete
    // question.
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("caption"); // empty: no counter refresh
    QTest::newRow("yes") << 2 << true << u"Sepetim(1)"_s;
    QTest::newRow("yes on the last line") << 1 << true << u"Sepetim(0)"_s;
    QTest::newRow("no") << 2 << false << QString();
}

void TestBasketForm::deleteLine()
{
    QFETCH(int, lines);
    QFETCH(bool, yes);
    QFETCH(QString, caption);
    OrdersFixture erp(currentBackend());
    erp.addLine(10, 2, 120);
    // The second line is left unmarked; deleteLine acts on the focused line whatever its mark.
    if (lines > 1)
        erp.addLine(11, 3, 60, 0);
    Screen screen(erp);
    screen.focus(10);

    // The answer is queued before the question is asked, so the scripted service returns it when
    // deleteLine asks.
    erp.dialogs.answerQuestion(yes);
    screen.form.deleteLine();
    QTRY_VERIFY(!screen.form.busyState()->isBusy());

    const QList<dialogs::ScriptedDialogService::Request> requests = erp.dialogs.requests();
    // One request whichever way the dealer answers: the question itself, with no message after it.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().title, u"Onay"_s);
    QCOMPARE(requests.first().text, u"Seçilen ürün sepetten çıkarılacaktır. Onaylıyor musunuz?"_s);
    QCOMPARE(requests.first().icon, dialogs::MessageIcon::Warning);
    // Only the focused product 10 goes; with "no" both the table and the grid keep every line.
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"STOKID=10"_s), yes ? 0 : 1);
    QCOMPARE(erp.count(u"AKS_BASKET"_s), yes ? lines - 1 : lines);
    QCOMPARE(screen.form.grid()->rowCount(), yes ? lines - 1 : lines);
    QCOMPARE(screen.captions, caption.isEmpty() ? QStringList{} : QStringList{caption});
}

void TestBasketForm::quantityEdit_data()
{
    // typed is the text given to the quantity cell. expected 0 marks a refusal, whose message must
    // match message.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected"); // 0: refused
    QTest::addColumn<QString>("message"); // of a refusal
    const auto notAQuantity = [](const QString &typed) {
        return u"\"%1\" geçerli bir miktar değil. Lütfen Miktar alanına sıfırdan büyük bir sayı "
               "yazınız."_s.arg(typed);
    };
    QTest::newRow("whole") << u"3"_s << 3.0 << QString();
    QTest::newRow("decimal comma") << u"2,5"_s << 2.5 << QString();
    // A point followed by three digits groups thousands, so "1.500" is 1500 and "1.234,5" is
    // 1234.5.
    QTest::newRow("thousands point") << u"1.500"_s << 1500.0 << QString();
    QTest::newRow("thousands point and decimal comma") << u"1.234,5"_s << 1234.5 << QString();
    // Neither 1,5 nor 15: a point that groups no thousands is refused.
    QTest::newRow("point before one digit") << u"1.5"_s << 0.0 << notAQuantity(u"1.5"_s);
    QTest::newRow("letters") << u"abc"_s << 0.0 << notAQuantity(u"abc"_s);
    QTest::newRow("empty") << QString() << 0.0 << notAQuantity(QString());
    QTest::newRow("negative") << u"-1"_s << 0.0 << notAQuantity(u"-1"_s);
    // Exponent notation is refused, even though the value would be greater than zero.
    QTest::newRow("exponent") << u"1e400"_s << 0.0 << notAQuantity(u"1e400"_s);
    QTest::newRow("zero") << u"0"_s << 0.0 << notAQuantity(u"0"_s);
    // The order line keeps three decimals: this one would be an order of 0.
    QTest::newRow("less than the order keeps") << u"0,0001"_s << 0.0 << notAQuantity(u"0,0001"_s);
    // Such a line would stop "Sipariş Gönder" with a database error.
    QTest::newRow("above the limit of a line")
        << u"999999999999"_s << 0.0 << u"Sipariş miktarı en fazla 999.999 olabilir."_s;
    // A very long run of nines gets the line limit message, not the "not a quantity" one, just as
    // 999999999999 does.
    QTest::newRow("3000 digits") << QString(3000, u'9') << 0.0
                                 << u"Sipariş miktarı en fazla 999.999 olabilir."_s;
}

void TestBasketForm::quantityEdit()
{
    // Embedded only, and the line sits at model row 0 as the only line.
    B2B_EMBEDDED_BACKEND_ONLY();
    QFETCH(QString, typed);
    QFETCH(double, expected);
    OrdersFixture erp(currentBackend());
    // The line starts at 2 × 10.5 = 21. A refusal must leave exactly those figures.
    const int line = erp.addLine(11, 2, 10.5);
    Screen screen(erp);

    // The grid takes a quantity with its write's answer, a refused one never.
    QVERIFY(!screen.model()->setData(screen.model()->index(0, kMiktar), typed));
    QTRY_VERIFY(!screen.form.busyState()->isBusy());

    const double quantity =
        erp.scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDouble();
    const double amount =
        erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDouble();
    // Refused: nothing written, and a single warning with the expected text.
    if (expected == 0) {
        QCOMPARE(quantity, 2.0);
        QCOMPARE(amount, 21.0);
        QCOMPARE(erp.dialogs.requests().size(), 1);
        QTEST(erp.dialogs.messages().first(), "message");
        QCOMPARE(erp.dialogs.requests().first().icon, dialogs::MessageIcon::Warning);
        return;
    }
    // Accepted: no dialog, and TUTAR is quantity × price. For "2,5" that is 26.25.
    QVERIFY(erp.dialogs.requests().isEmpty());
    QCOMPARE(quantity, expected);
    QCOMPARE(amount, expected * 10.5);
    QCOMPARE(screen.form.grid()->value(0, u"MIKTAR").toDouble(), expected);
    // The footer writes its sum without thousands separators.
    QLocale turkish(QLocale::Turkish);
    // With grouping off, 1500 × 10.5 is written as "15750,00", the way the footer writes it.
    turkish.setNumberOptions(QLocale::OmitGroupSeparator);
    QCOMPARE(screen.form.grid()->summaryText(kTutar),
             u"Toplam Tutar : "_s + turkish.toString(expected * 10.5, 'f', 2) + u" TL"_s);
}

// Another window of the customer deleted the line this one still shows:
// whichever way the dealer edits it, nothing is written, the dealer is told
// and the screen shows the basket as it is.
void TestBasketForm::editOfALineDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("quantity typed") << u"quantity"_s;
    QTest::newRow("quantity typed, then Enter") << u"quantity and Enter"_s;
    QTest::newRow("check box") << u"check box"_s;
    QTest::newRow("row menu İşaretle") << u"mark"_s;
}

void TestBasketForm::editOfALineDeletedMeanwhile()
{
    // Each row reaches the stale line through a different path: a plain commit, a commit followed
    // by Enter, the check box, or the row menu's mark.
    QFETCH(QString, edit);
    OrdersFixture erp(currentBackend());
    // The line to be deleted behind the screen is unmarked. The other is 3 × 60 = 180 and stays
    // marked, which gives the footer and caption checks below their values.
    const int gone = erp.addLine(10, 2, 120, 0);
    erp.addLine(11, 3, 60);
    Screen screen(erp);
    QCOMPARE(screen.form.grid()->rowCount(), 2);
    erp.exec(u"DELETE FROM AKS_BASKET WHERE ID=%1"_s.arg(gone));
    const QString lineValues = u"SELECT ID, STOKID, MIKTAR, ONAY FROM AKS_BASKET"_s;
    // A snapshot taken after the delete; the table must still equal it once the edit is answered.
    const QList<QVariantMap> stored = erp.rows(lineValues);

    const int row = screen.rowOf(10);
    if (edit == u"quantity") {
        QVERIFY(!screen.model()->setData(screen.model()->index(row, kMiktar), u"5"_s));
    } else if (edit == u"check box") {
        QVERIFY(!screen.model()->setData(screen.model()->index(row, kOnay), Qt::Checked,
                                         Qt::CheckStateRole));
    } else if (edit == u"mark") {
        screen.focus(10);
        screen.form.markLine();
    } else {
        // Opens the cell's line editor, types 5 and presses Return inside it, so both the commit
        // and Enter's recalculation meet the missing line.
        widgets::GridView *view = screen.form.grid()->view();
        const QModelIndex cell = screen.model()->index(row, kMiktar);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
        QVERIFY(editor);
        editor->setText(u"5"_s);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QTRY_VERIFY(!screen.form.busyState()->isBusy());

    // A single message for the whole path, even where Enter follows the commit.
    QCOMPARE(erp.dialogs.messages(), QStringList{kLineGone});
    QCOMPARE(erp.rows(lineValues), stored);
    QCOMPARE(screen.form.grid()->rowCount(), 1);
    QCOMPARE(screen.rowOf(10), -1);
    // After the reload only the 3 × 60 line is left, so the footer reads 180 and the counter is
    // refreshed once with one line.
    QCOMPARE(screen.form.grid()->summaryText(kTutar), u"Toplam Tutar : 180,00 TL"_s);
    QCOMPARE(screen.captions, QStringList{u"Sepetim(1)"_s});
}

void TestBasketForm::enterRunsRecalculate_data()
{
    // With 100/3 the embedded database stores more places than the grid reads back, which tests
    // that a recalculation is not taken as a change by another client.
    QTest::addColumn<double>("price");
    QTest::newRow("whole price") << 120.0;
    // The embedded database keeps more places than the six the screen reads.
    QTest::newRow("price of more places than the column") << 100.0 / 3;
}

void TestBasketForm::enterRunsRecalculate()
{
    QFETCH(double, price);
    OrdersFixture erp(currentBackend());
    const int line = erp.addLine(10, 2, price);
    // A wrong TUTAR of 1 makes the rewrite visible.
    erp.exec(u"UPDATE AKS_BASKET SET TUTAR=1 WHERE ID=%1"_s.arg(line));
    Screen screen(erp);
    // Return goes to the focused grid view, where it runs recalculate.
    screen.form.grid()->view()->setFocus();

    QTest::keyClick(screen.form.grid()->view(), Qt::Key_Return);
    QTRY_VERIFY(!screen.form.busyState()->isBusy());

    // Saved again: amount and time of the save.
    QVERIFY(erp.dialogs.messages().isEmpty());
    // TUTAR reads at its column's six places.
    QCOMPARE(erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDouble(),
             std::round(2 * price * 1e6) / 1e6);
    // TARIH is today, so the line was saved again and did not keep the fixture's 2024 date.
    QCOMPARE(
        erp.scalar(u"SELECT TARIH FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDateTime().date(),
        QDate::currentDate());
}

void TestBasketForm::enterInTheQuantityEditor()
{
    // Embedded only. The single line sits at model row 0.
    B2B_EMBEDDED_BACKEND_ONLY();
    OrdersFixture erp(currentBackend());
    const int line = erp.addLine(10, 2, 120);
    Screen screen(erp);
    widgets::GridView *view = screen.form.grid()->view();
    const QModelIndex cell = screen.model()->index(0, kMiktar);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    editor->setText(u"5"_s);

    // Return in the open editor commits the quantity and then starts Recalculate.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!screen.form.busyState()->isBusy());

    // The quantity is posted, then Recalculate saves the line again.
    QCOMPARE(erp.scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDouble(), 5.0);
    // 5 × 120 = 600.
    QCOMPARE(erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDouble(), 600.0);
    QCOMPARE(
        erp.scalar(u"SELECT TARIH FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDateTime().date(),
        QDate::currentDate());
    // The editor is closed once the work is done.
    QVERIFY(!view->indexWidget(cell));
}

// Another window of the customer changed the basket after this one read
// it. Recalculate writes nothing of what this screen shows, so the other
// change stands; the screen then shows the basket as it is, and the next
// Recalculate over it writes every line.
void TestBasketForm::recalculateOverAnotherClientsChange_data()
{
    // Each row's statement gets the other line's ID through %1.
    QTest::addColumn<QString>("change"); // on the other line, whose ID is %1
    QTest::newRow("quantity") << u"UPDATE AKS_BASKET SET MIKTAR=20 WHERE ID=%1"_s;
    QTest::newRow("mark") << u"UPDATE AKS_BASKET SET ONAY=0 WHERE ID=%1"_s;
    QTest::newRow("price") << u"UPDATE AKS_BASKET SET FIYAT=65 WHERE ID=%1"_s;
    QTest::newRow("deleted") << u"DELETE FROM AKS_BASKET WHERE ID=%1"_s;
}

void TestBasketForm::recalculateOverAnotherClientsChange()
{
    QFETCH(QString, change);
    OrdersFixture erp(currentBackend());
    const int own = erp.addLine(10, 2, 120);
    const int other = erp.addLine(11, 7, 60);
    erp.exec(u"UPDATE AKS_BASKET SET TUTAR=1"_s);
    Screen screen(erp);
    // The change is made after the screen read the basket; changed is what the table holds from
    // then on.
    erp.exec(change.arg(other));
    const QList<QVariantMap> changed = storedBasket(erp);
    widgets::GridView *view = screen.form.grid()->view();
    view->setFocus();

    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!screen.form.busyState()->isBusy());

    // The recalculation is refused with one message, and the table still equals the snapshot, own
    // line's TUTAR of 1 included.
    QCOMPARE(erp.dialogs.messages(), QStringList{kBasketChanged});
    QCOMPARE(storedBasket(erp), changed);
    const int lines = erp.count(u"AKS_BASKET"_s);
    QCOMPARE(screen.form.grid()->rowCount(), lines);
    QCOMPARE(screen.captions, QStringList{shell::BasketState::caption(lines)});
    // When the other line still exists, the reloaded grid shows its new quantity, price and mark.
    if (const int row = screen.rowOf(11); row >= 0) {
        const QVariantMap &stored = changed.constLast();
        const int source = screen.form.grid()->sourceRow(row);
        for (const QString &field : {u"MIKTAR"_s, u"FIYAT"_s, u"ONAY"_s})
            QCOMPARE(screen.form.grid()->value(source, field).toDouble(), stored[field].toDouble());
    }

    // Cleared so the second Return's check for no message concerns that Return only.
    erp.dialogs.clear();
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!screen.form.busyState()->isBusy());
    QVERIFY(erp.dialogs.messages().isEmpty());
    // The second Return runs over a fresh read, so every line is written: the own line is 2 × 120
    // = 240.
    QCOMPARE(erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(own)).toDouble(), 240.0);
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"TUTAR=MIKTAR*FIYAT"_s), lines);
}

void TestBasketForm::recalculateRequestsDoNotGrowWithTheLines()
{
    // Requests are counted only on the SQL Server simulator.
    if (currentBackend() != kSqlServerBackend)
        QSKIP("Requests are counted on the wire.");
    const auto requestsFor = [](int lines) {
        OrdersFixture erp(kSqlServerBackend);
        // Products cycle 10, 11, 12, 13, 10…, with quantity line + 1 and price 12.5.
        for (int line = 0; line < lines; ++line)
            erp.addLine(10 + line % 4, line + 1, 12.5);
        orders::BasketActions actions(*erp.dm);
        actions.reload();
        const int before = erp.simulator()->requestCount();
        // Drives BasketActions directly: prepare on this thread, run on ByteData, then show the
        // result, and counts only the simulator's requests made in between.
        actions.showRecalculated(orders::BasketActions::runRecalculation(
            actions.prepareRecalculation(), erp.dm->ByteData));
        const int requests = erp.simulator()->requestCount() - before;
        // Every line must have been written with a date after the fixture's 2024-01-01. If not, -1
        // fails the comparison below.
        if (erp.count(u"AKS_BASKET"_s, u"TUTAR=MIKTAR*FIYAT AND TARIH>'2024-01-02'"_s) != lines)
            return -1;
        return requests;
    };
    const int few = requestsFor(2);
    QVERIFY(few > 0);
    // Two hundred lines must cost exactly as many requests as two.
    QCOMPARE(requestsFor(200), few);
}

void TestBasketForm::rowMenu()
{
    // Embedded only.
    B2B_EMBEDDED_BACKEND_ONLY();
    OrdersFixture erp(currentBackend());
    erp.addLine(10, 2, 120);
    erp.addLine(11, 3, 60);
    Screen screen(erp);

    // createRowMenu returns a menu the caller owns, so unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(screen.form.createRowMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->text());
    QCOMPARE(texts, (QStringList{u"İşaretle"_s, u"İşareti Kaldır"_s, u"Sil"_s, u"Stok Analizi"_s}));

    screen.focus(11);
    // Action 3 is "Stok Analizi". It opens the history of the focused product in the basket mode.
    menu->actions().at(3)->trigger();
    QCOMPARE(screen.windows.historyMode, catalogue::OpeningMode::Sepet);
    QCOMPARE(screen.windows.historyProduct, 11);
}

void TestBasketForm::sendOrder()
{
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    // The unmarked product 13 line must stay in the basket after the order.
    const int kept = erp.addLine(13, 1, 10, 0);
    Screen screen(erp);
    // The second button is store delivery, 61, which must land in the order's OZELGRUP2.
    screen.form.deliveryButtons().at(1)->setChecked(true);
    screen.form.noteEdit()->setPlainText(u"Öğleden önce\nteslim"_s);

    QTest::mouseClick(screen.form.sendButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen.form.isSubmitting());

    QCOMPARE(erp.dialogs.messages(), QStringList{kCompleted});
    QCOMPARE(erp.scalar(u"SELECT OZELGRUP2 FROM SIPARIS"_s).toInt(), OrdersFixture::kStore);
    // Each line of the note is stored with CR LF, the last one included.
    QCOMPARE(erp.scalar(u"SELECT NOTLAR FROM SIPARIS"_s).toString(),
             u"Öğleden önce\r\nteslim\r\n"_s);
    QCOMPARE(erp.count(u"SIP_HAR"_s), 3);
    // Only the unmarked line is left, and the counter is refreshed once.
    QCOMPARE(screen.form.grid()->rowCount(), 1);
    QCOMPARE(screen.form.grid()->value(0, u"ID").toInt(), kept);
    QCOMPARE(screen.counterRequests, 1);
    // The note and the delivery choice stay for the next order; the button is back.
    QCOMPARE(screen.form.noteEdit()->toPlainText(), u"Öğleden önce\nteslim"_s);
    QVERIFY(screen.form.deliveryButtons().at(1)->isChecked());
    QVERIFY(screen.form.sendButton()->isEnabled());
}

// While the order waits on the session thread the window goes on: timers
// fire and the screen paints, its lines stay until the basket is read
// again, and after a moment it says so with the wait cursor on itself
// alone. Nothing that would change the basket can be used meanwhile.
void TestBasketForm::anOrderWaitsWithTheScreenLive()
{
    // Three marked lines plus an unmarked one, so the grid shows 4 rows while the order waits and
    // 1 after it.
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    erp.addLine(13, 1, 10, 0);
    Screen screen(erp);
    // The window must be exposed for paint events to arrive.
    QVERIFY(QTest::qWaitForWindowExposed(&screen.form));
    PaintCount paints(&screen.form);
    {
        // Sessions are held only inside this block; the checks after it expect the order to
        // finish.
        HeldSessions held;
        screen.form.sendOrder();
        QTRY_COMPARE(held.hold.waiting(), 1);
        // Send, quick order and the grid are all disabled while the order waits.
        for (QWidget *control : QList<QWidget *>{
                 screen.form.sendButton(), screen.form.quickOrderButton(), screen.form.grid()})
            QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));

        // A 5 ms timer and a forced update show that the event loop runs and the screen paints
        // while the order is held.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        const int paintsBefore = paints.paints;
        screen.form.update();
        QTRY_VERIFY(ticks >= 3 && paints.paints > paintsBefore);

        widgets::BusyState *busy = screen.form.busyState();
        // The status line comes up only after a moment, with the sending text and a cancel button.
        QTRY_VERIFY(busy->statusLine()->isVisible());
        QCOMPARE(busy->statusLabel()->text(), u"Gönderiliyor…"_s);
        QVERIFY(busy->cancelButton()->isVisible());
        // The wait cursor is set on the form alone; no application-wide override cursor is set.
        QCOMPARE(screen.form.cursor().shape(), Qt::WaitCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        // The lines stay until the basket is read again.
        QCOMPARE(screen.form.grid()->rowCount(), 4);
        // The session counts as busy, so the main window's timers skip their tick.
        QVERIFY(erp.dm->ByteData.worker().isBusy());
        // Still one command waiting, and nothing reported yet.
        QCOMPARE(held.hold.waiting(), 1);
        QVERIFY(erp.dialogs.messages().isEmpty());
    }
    QTRY_VERIFY(!screen.form.isSubmitting());
    QCOMPARE(erp.dialogs.messages(), QStringList{kCompleted});
    QCOMPARE(screen.form.grid()->rowCount(), 1);
    // When done the status line is hidden, the cursor is back to the arrow and every control is
    // enabled again.
    QVERIFY(!screen.form.busyState()->statusLine()->isVisible());
    QCOMPARE(screen.form.cursor().shape(), Qt::ArrowCursor);
    for (QWidget *control : QList<QWidget *>{screen.form.sendButton(),
                                             screen.form.quickOrderButton(), screen.form.grid()})
        QVERIFY2(control->isEnabled(), qPrintable(control->accessibleName()));
}

void TestBasketForm::aBasketChangeWaitsWithTheScreenLive_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Sil") << u"Sil"_s;
    QTest::newRow("Yeniden Hesapla") << u"Yeniden Hesapla"_s;
}

// "Sil" (after its question) and "Yeniden Hesapla" wait on the session
// thread with the screen live; a second basket action meanwhile (a
// repeated one, or Enter in the grid) starts nothing: one change is made.
void TestBasketForm::aBasketChangeWaitsWithTheScreenLive()
{
    QFETCH(QString, action);
    // The same waiting checks are run for "Sil" and for "Yeniden Hesapla".
    const bool deleting = action == u"Sil";
    OrdersFixture erp(currentBackend());
    const int first = erp.addLine(10, 2, 120);
    erp.addLine(11, 3, 60, 0);
    // Both TUTAR values start at 1, so a recalculation can be told apart from a delete.
    erp.exec(u"UPDATE AKS_BASKET SET TUTAR=1"_s);
    Screen screen(erp);
    screen.focus(10);
    if (deleting)
        erp.dialogs.answerQuestion(true);
    {
        HeldSessions held;
        deleting ? screen.form.deleteLine() : screen.form.recalculate();
        QTRY_COMPARE(held.hold.waiting(), 1);
        QVERIFY(screen.form.busyState()->isBusy());
        QVERIFY(!screen.form.grid()->isEnabled());
        QVERIFY(!screen.form.sendButton()->isEnabled());
        // While the first action waits, a second delete, a second recalculation and Enter in the
        // grid are all tried; none of them may start anything.
        screen.form.deleteLine();
        screen.form.recalculate();
        QTest::keyClick(screen.form.grid()->view(), Qt::Key_Return);

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        QTRY_VERIFY(ticks >= 3);
        QTRY_VERIFY(screen.form.busyState()->statusLine()->isVisible());
        QCOMPARE(screen.form.grid()->rowCount(), 2);
        QCOMPARE(held.hold.waiting(), 1);
    }
    QTRY_VERIFY(!screen.form.busyState()->isBusy());
    QVERIFY(screen.form.grid()->isEnabled());
    // The delete asks its question once, because the second deleteLine asks nothing.
    QCOMPARE(erp.dialogs.requests().size(), deleting ? 1 : 0);
    QCOMPARE(erp.count(u"AKS_BASKET"_s), deleting ? 1 : 2);
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"ID=%1"_s.arg(first)), deleting ? 0 : 1);
    // After a delete the remaining line keeps TUTAR 1, since no recalculation ran; after a
    // recalculation both lines are recomputed and none is deleted.
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"TUTAR=MIKTAR*FIYAT"_s), deleting ? 0 : 2);
    QCOMPARE(screen.form.grid()->rowCount(), deleting ? 1 : 2);
    QCOMPARE(screen.captions, deleting ? QStringList{u"Sepetim(1)"_s} : QStringList{});
}

void TestBasketForm::aLineWriteWaitsWithTheScreenLive_data()
{
    QTest::addColumn<QString>("edit");
    // written is the MIKTAR or ONAY value the first edit must store and show.
    QTest::addColumn<double>("written"); // the line's new MIKTAR or ONAY
    QTest::newRow("İşaretle") << u"mark"_s << 1.0;
    QTest::newRow("İşareti Kaldır") << u"unmark"_s << 0.0;
    QTest::newRow("quantity typed") << u"quantity"_s << 5.0;
    QTest::newRow("check box") << u"check box"_s << 0.0;
}

// A line's quantity or mark waits on the session thread with the screen
// live; the line shows the new value meanwhile. Any second change of the basket (another edit,
// a mark, "Sil", "Yeniden Hesapla") starts nothing: one write is made.
void TestBasketForm::aLineWriteWaitsWithTheScreenLive()
{
    QFETCH(QString, edit);
    QFETCH(double, written);
    // Quantity edits are checked on MIKTAR, and every other edit on ONAY.
    const QString field = edit == u"quantity" ? u"MIKTAR"_s : u"ONAY"_s;
    OrdersFixture erp(currentBackend());
    // The line starts unmarked only for the mark case, so that every edit changes its value.
    const int line = erp.addLine(10, 2, 120, edit == u"mark" ? 0 : 1);
    erp.addLine(11, 3, 60);
    Screen screen(erp);
    screen.focus(10);
    const int row = screen.rowOf(10);
    const auto lineValue = [&] {
        return screen.form.grid()->value(screen.form.grid()->sourceRow(screen.rowOf(10)), field);
    };
    // A "yes" is queued so that any question the blocked "Sil" might ask would be answered. The
    // final empty request list proves no question was asked.
    erp.dialogs.answerQuestion(true);
    {
        HeldSessions held;
        if (edit == u"mark")
            screen.form.markLine();
        else if (edit == u"unmark")
            screen.form.unmarkLine();
        else if (edit == u"quantity")
            QVERIFY(!screen.model()->setData(screen.model()->index(row, kMiktar), u"5"_s));
        else
            QVERIFY(!screen.model()->setData(screen.model()->index(row, kOnay), Qt::Unchecked,
                                             Qt::CheckStateRole));
        QTRY_COMPARE(held.hold.waiting(), 1);
        QVERIFY(screen.form.busyState()->isBusy());
        QVERIFY(!screen.form.grid()->isEnabled());
        QVERIFY(!screen.form.sendButton()->isEnabled());
        // The grid already shows the new value while the write waits.
        QCOMPARE(lineValue().toDouble(), written);

        // Every other change of the basket is tried while the write is held; each must start
        // nothing.
        screen.form.unmarkLine();
        screen.form.markLine();
        QVERIFY(!screen.model()->setData(screen.model()->index(row, kMiktar), u"7"_s));
        QVERIFY(!screen.model()->setData(screen.model()->index(row, kOnay), Qt::Checked,
                                         Qt::CheckStateRole));
        screen.form.deleteLine();
        screen.form.recalculate();

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        QTRY_VERIFY(ticks >= 3);
        // Line writes show the same status text as an order.
        QTRY_VERIFY(screen.form.busyState()->statusLine()->isVisible());
        QCOMPARE(screen.form.busyState()->statusLabel()->text(), u"Gönderiliyor…"_s);
        QCOMPARE(held.hold.waiting(), 1);
    }
    QTRY_VERIFY(!screen.form.busyState()->isBusy());
    QVERIFY(screen.form.grid()->isEnabled());
    QVERIFY(erp.dialogs.requests().isEmpty());
    QCOMPARE(erp.count(u"AKS_BASKET"_s), 2);
    // The edited field holds the first edit's value, not the 7 or the marks tried later.
    QCOMPARE(erp.scalar(u"SELECT %1 FROM AKS_BASKET WHERE ID=%2"_s.arg(field).arg(line)).toDouble(),
             written);
    // MIKTAR moves to 5 only for the quantity row; the other rows keep 2.
    QCOMPARE(erp.scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID=%1"_s.arg(line)).toDouble(),
             edit == u"quantity" ? 5.0 : 2.0);
    // TUTAR followed the write.
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"TUTAR=MIKTAR*FIYAT"_s), 2);
    QCOMPARE(lineValue().toDouble(), written);
    QCOMPARE(screen.form.grid()->rowCount(), 2);
}

void TestBasketForm::doubleClickSendsOneOrder()
{
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    Screen screen(erp);
    {
        HeldSessions held;
        // A double click, a further click and a direct call all arrive while the first order is
        // held.
        QTest::mouseDClick(screen.form.sendButton(), Qt::LeftButton);
        QTest::mouseClick(screen.form.sendButton(), Qt::LeftButton);
        screen.form.sendOrder(); // a click queued before the button went off
        QTRY_COMPARE(held.hold.waiting(), 1);
    }
    QTRY_VERIFY(!erp.dm->ByteData.worker().isBusy());
    QTRY_VERIFY(!screen.form.isSubmitting());
    QCOMPARE(erp.dialogs.messages(), QStringList{kCompleted});
    // One order with three lines and an empty basket, with the counter refreshed once.
    QCOMPARE(stored(erp), (Stored{1, 3, 0}));
    QCOMPARE(screen.counterRequests, 1);
}

void TestBasketForm::cancel_data()
{
    // passed is how many of the order's commands run before the cancel button is pressed; 18
    // leaves the commit itself waiting.
    QTest::addColumn<int>("passed"); // the order's commands through before "İptal"
    QTest::newRow("at the reads") << 0;
    QTest::newRow("at the header") << kAtTheHeader;
    QTest::newRow("at the lines") << kAtTheLines;
    QTest::newRow("the last call before the commit") << kBeforeCommit - 1;
    QTest::newRow("after the commit") << kBeforeCommit;
}

// "İptal" takes the order back until its commit is sent: nothing of it is
// written, the basket stays as it was and nothing is said. After the commit
// it is refused and the order ends as it would have.
void TestBasketForm::cancel()
{
    QFETCH(int, passed);
    // Only a press before the commit is sent can take the order back.
    const bool beforeCommit = passed < kBeforeCommit;
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    Screen screen(erp);
    const QList<QVariantMap> basket = storedBasket(erp);
    {
        HeldSessions held;
        screen.form.sendOrder();
        holdOrderAt(held.hold, passed);
        QTRY_VERIFY(screen.form.busyState()->cancelButton()->isVisible());
        // The cancel button is shown only while the order is pending.
        screen.form.busyState()->cancelButton()->click();
        // Offered once: a second press has nothing to take back.
        QVERIFY(!screen.form.busyState()->cancelButton()->isVisible());
        // After the commit the hold is lifted by hand, so the order can finish as it would have.
        if (!beforeCommit)
            held.hold.release();
        QTRY_VERIFY(!screen.form.isSubmitting());
        // The held session is interrupted once for a cancel before the commit, and never after it.
        QCOMPARE(held.hold.interrupts(), beforeCommit ? 1 : 0);
    }
    QTRY_VERIFY(!erp.dm->ByteData.worker().isBusy());
    // A cancelled order leaves no row, the same basket, no message and no counter refresh.
    if (beforeCommit) {
        QCOMPARE(stored(erp), (Stored{0, 0, 3}));
        QCOMPARE(storedBasket(erp), basket);
        QCOMPARE(screen.form.grid()->rowCount(), 3);
        QVERIFY(erp.dialogs.messages().isEmpty());
        QCOMPARE(screen.counterRequests, 0);
        // The dealer sends it after all: the numbers go on as if nothing happened.
        screen.form.sendOrder();
        QTRY_VERIFY(!screen.form.isSubmitting());
    }
    // Both paths end in one completed order. FISNO starts at 0001, so the cancelled attempt took
    // no number.
    QCOMPARE(erp.dialogs.messages(), QStringList{kCompleted});
    QCOMPARE(stored(erp), (Stored{1, 3, 0}));
    QCOMPARE(erp.scalar(u"SELECT FISNO FROM SIPARIS"_s).toString(), u"B2B-1-0001"_s);
    QCOMPARE(screen.form.grid()->rowCount(), 0);
}

void TestBasketForm::closingTheScreenMidOrder_data()
{
    // passed is how many commands ran before the form is destroyed.
    QTest::addColumn<int>("passed"); // the order's commands through before the screen closes
    QTest::newRow("at the reads") << 0;
    QTest::newRow("at the lines") << kAtTheLines;
    QTest::newRow("after the commit") << kBeforeCommit;
}

// The screen goes while its order waits: the order ends whole in its
// transaction on the session thread, and its answer finds no screen.
void TestBasketForm::closingTheScreenMidOrder()
{
    QFETCH(int, passed);
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    {
        RecordingWindows windows;
        // No links are given, because no answer is to reach a screen.
        auto form = std::make_unique<TBasketForm>(*erp.dm, windows, TBasketForm::Links{});
        form->show();
        QTRY_VERIFY(!form->busyState()->isBusy());
        HeldSessions held;
        form->sendOrder();
        holdOrderAt(held.hold, passed);
        // The form is destroyed while the order is held. HeldSessions ends with the block, and the
        // order goes on.
        form.reset();
    }
    QTRY_VERIFY(!erp.dm->ByteData.worker().isBusy());
    // No transaction is left open, and the whole order is stored with no message shown.
    QVERIFY(!erp.dm->ByteData.inTransaction());
    QCOMPARE(stored(erp), (Stored{1, 3, 0}));
    QVERIFY(erp.dialogs.messages().isEmpty());
}

// An order the database refuses half-way leaves nothing of it; the screen
// reports the error and shows the basket as the database holds it.
void TestBasketForm::aFailedOrderIsReportedAndTheBasketReadAgain()
{
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    Screen screen(erp);
    QCOMPARE(screen.form.grid()->rowCount(), 3);
    // Another user slot adds a line, and the order lines cannot be written.
    erp.addLine(13, 1, 10, 0);
    erp.exec(u"DROP TABLE SIP_HAR"_s);

    screen.form.sendOrder();
    QTRY_VERIFY(!screen.form.isSubmitting());

    const QList<dialogs::ScriptedDialogService::Request> requests = erp.dialogs.requests();
    QCOMPARE(requests.size(), 1);
    // A single error message is shown, and the header is rolled back with the lines.
    QCOMPARE(requests.first().icon, dialogs::MessageIcon::Error);
    QCOMPARE(erp.count(u"SIPARIS"_s), 0);
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"ONAY=1"_s), 3);
    // Waits, because the basket is read again after the error.
    QTRY_COMPARE(screen.form.grid()->rowCount(), 4);
    QVERIFY(screen.form.sendButton()->isEnabled());
    QCOMPARE(screen.counterRequests, 0);
}

void TestBasketForm::sendOrderWithNothingMarked()
{
    OrdersFixture erp(currentBackend());
    // The only line is unmarked, so there is nothing to order.
    erp.addLine(10, 2, 120, 0);
    Screen screen(erp);

    screen.form.sendOrder();
    QTRY_VERIFY(!screen.form.isSubmitting());

    // The order is refused with a message before anything is written, and no counter refresh is
    // requested.
    QCOMPARE(erp.dialogs.messages(),
             QStringList{u"Lütfen sepete ürün ekleyin ya da sepetteki ürünlerden sipariş etmek "
                         "istediklerinize onay verin."_s});
    QCOMPARE(erp.count(u"SIPARIS"_s), 0);
    QCOMPARE(screen.form.grid()->rowCount(), 1);
    QCOMPARE(screen.counterRequests, 0);
}

// Builds the application and runs every slot. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestBasketForm)
#include "tst_basketform.moc"
