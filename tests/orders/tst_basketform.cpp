#include "app/shell/basketstate.h"
#include "catalogue/productwindows.h"
#include "data/sql/databaseerror.h"
#include "orders/basketform.h"
#include "tests/orders/ordersfixture.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace b2b;
using namespace b2b::testing;
using orders::TBasketForm;

namespace {

// Records what the screen asks of the product windows.
class RecordingWindows final : public catalogue::ProductWindows {
public:
    void openProductViewer(catalogue::OpeningMode, data::Dataset &) override {}
    void openAdvertisedProduct(int) override {}
    void openPictureWindow(const data::Dataset &) override {}
    void openProductHistory(catalogue::OpeningMode mode, const data::Dataset &source) override
    {
        historyMode = mode;
        historyProduct = source.fieldByName(u"STOKID").toInt();
    }

    std::optional<catalogue::OpeningMode> historyMode;
    int historyProduct = 0;
};

constexpr int kMiktar = 3;
constexpr int kTutar = 5;
constexpr int kOnay = 6;

// The screen as the main window embeds it, over the fixture's basket.
struct Screen {
    explicit Screen(OrdersFixture &erp)
        : form(*erp.dm, windows,
               {[this](int lines) { captions.append(shell::BasketState::caption(lines)); },
                [this] { ++counterRequests; }, [this] { ++quickOrderOpenings; }})
    {
        form.show();
    }

    QAbstractItemModel *model() const { return form.grid()->view()->model(); }
    // The shown row of a basket line, found by its product.
    int rowOf(int productId) const
    {
        for (int row = 0; row < form.grid()->rowCount(); ++row) {
            if (form.grid()->value(form.grid()->sourceRow(row), u"STOKID").toInt() == productId)
                return row;
        }
        return -1;
    }
    void focus(int productId)
    {
        form.grid()->setCurrentSourceRow(form.grid()->sourceRow(rowOf(productId)));
    }

    RecordingWindows windows;
    QStringList captions;
    int counterRequests = 0;
    int quickOrderOpenings = 0;
    TBasketForm form;
};

} // namespace

class TestBasketForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
    void enterRunsRecalculate();
    void enterInTheQuantityEditor();
    void rowMenu();
    void sendOrder();
    void sendOrderWithNothingMarked();
};

void TestBasketForm::layoutAndNames()
{
    B2B_EMBEDDED_BACKEND_ONLY();
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    Screen screen(erp);

    const widgets::DataGrid *grid = screen.form.grid();
    QStringList captions;
    for (int column = 0; column < grid->columnCount(); ++column)
        captions.append(grid->columnTitle(column));
    QCOMPARE(captions, (QStringList{u"Sipariş Zamanı"_qs, u"Ürün Kodu"_qs, u"Ürün Adı"_qs,
                                    u"Miktar"_qs, u"Fiyat"_qs, u"Tutar"_qs, u"Onay?"_qs}));
    QCOMPARE(grid->view()->verticalHeader()->defaultSectionSize(), 50);
    QCOMPARE(grid->view()->searchColumn(), 1);
    // 2 × 120 + 3 × 60 + 4 × 25 = 520.
    QCOMPARE(grid->summaryText(kTutar), u"Toplam Tutar : 520,00 TL"_qs);
    QCOMPARE(grid->rowCount(), 3);

    QCOMPARE(screen.form.sendButton()->accessibleName(), u"Sipariş Gönder"_qs);
    QCOMPARE(screen.form.quickOrderButton()->accessibleName(), u"Hızlı Sipariş"_qs);
    screen.form.quickOrderButton()->click();
    QCOMPARE(screen.quickOrderOpenings, 1);
    // The basket is counted again when the quick order window closes.
    QCOMPARE(screen.captions.constLast(), u"Sepetim(3)"_qs);
    QCOMPARE(screen.form.deliveryGroup()->accessibleName(), u"Teslimat Şekli"_qs);
    QCOMPARE(screen.form.deliveryGroup()->width(), 185);
    QCOMPARE(screen.form.noteEdit()->accessibleName(), u"Siparişinize Not Ekleyebilirsiniz"_qs);
    const QList<QGroupBox *> groups = screen.form.findChildren<QGroupBox *>();
    QCOMPARE(std::count_if(groups.cbegin(), groups.cend(),
                           [](const QGroupBox *g) { return g->title() == u"Sepetim"; }),
             2);
    for (const QRadioButton *button : screen.form.deliveryButtons())
        QCOMPARE(button->accessibleName(), button->text());
}

void TestBasketForm::deliveryMethodsFilledOncePerInstance()
{
    OrdersFixture erp(currentBackend());
    Screen screen(erp);
    const auto texts = [&] {
        QStringList list;
        for (const QRadioButton *button : screen.form.deliveryButtons())
            list.append(button->text());
        return list;
    };
    QCOMPARE(texts(), (QStringList{u"KARGO"_qs, u"MAĞAZADAN TESLİM"_qs}));
    QVERIFY(screen.form.deliveryButtons().first()->isChecked());
    QCOMPARE(screen.form.deliveryGroupId().toInt(), OrdersFixture::kCargo);

    erp.exec(u"INSERT INTO GRUP (ID, TIP, KOD, IZAH) VALUES (62, 1201, 'A', 'AMBAR')"_qs);
    screen.form.hide();
    screen.form.show();
    QCOMPARE(texts().size(), 2);
    Screen next(erp);
    QCOMPARE(next.form.deliveryButtons().size(), 3);
}

void TestBasketForm::markAndUnmark_data()
{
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
    erp.exec(u"UPDATE AKS_BASKET SET TUTAR=0 WHERE ID=%1"_qs.arg(line));
    Screen screen(erp);

    screen.focus(11);
    mark ? screen.form.markLine() : screen.form.unmarkLine();

    QCOMPARE(erp.scalar(u"SELECT ONAY FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toInt(), expected);
    // The post recomputes the line amount.
    QCOMPARE(erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDouble(),
             180.0);
    // Reloaded: the grid shows what the database holds.
    QCOMPARE(
        screen.form.grid()->value(screen.form.grid()->sourceRow(screen.rowOf(11)), u"ONAY").toInt(),
        expected);
    QCOMPARE(erp.count(u"AKS_BASKET"_qs), 2);
}

void TestBasketForm::checkBoxPostsAtOnce()
{
    OrdersFixture erp(currentBackend());
    const int line = erp.addLine(10, 2, 120);
    Screen screen(erp);
    const QModelIndex cell = screen.model()->index(screen.rowOf(10), kOnay);
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QVERIFY(screen.model()->setData(cell, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(erp.scalar(u"SELECT ONAY FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toInt(), 0);
    QVERIFY(screen.model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(erp.scalar(u"SELECT ONAY FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toInt(), 1);
}

void TestBasketForm::deleteLine_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("caption"); // empty: no counter refresh
    QTest::newRow("yes") << 2 << true << u"Sepetim(1)"_qs;
    QTest::newRow("yes on the last line") << 1 << true << u"Sepetim(0)"_qs;
    QTest::newRow("no") << 2 << false << QString();
}

void TestBasketForm::deleteLine()
{
    QFETCH(int, lines);
    QFETCH(bool, yes);
    QFETCH(QString, caption);
    OrdersFixture erp(currentBackend());
    erp.addLine(10, 2, 120);
    if (lines > 1)
        erp.addLine(11, 3, 60, 0);
    Screen screen(erp);
    screen.focus(10);

    erp.dialogs.answerQuestion(yes);
    screen.form.deleteLine();

    const QList<dialogs::ScriptedDialogService::Request> requests = erp.dialogs.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().title, u"Onay"_qs);
    QCOMPARE(requests.first().text, u"Seçilen ürün sepetten çıkarılacaktır. Onaylıyor musunuz?"_qs);
    QCOMPARE(requests.first().icon, dialogs::MessageIcon::Warning);
    QCOMPARE(erp.count(u"AKS_BASKET"_qs, u"STOKID=10"_qs), yes ? 0 : 1);
    QCOMPARE(erp.count(u"AKS_BASKET"_qs), yes ? lines - 1 : lines);
    QCOMPARE(screen.form.grid()->rowCount(), yes ? lines - 1 : lines);
    QCOMPARE(screen.captions, caption.isEmpty() ? QStringList{} : QStringList{caption});
}

void TestBasketForm::quantityEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected"); // 0: refused
    QTest::addColumn<QString>("message"); // of a refusal
    const auto notAQuantity = [](const QString &typed) {
        return u"\"%1\" geçerli bir miktar değil. Lütfen Miktar alanına sıfırdan büyük bir sayı "
               "yazınız."_qs.arg(typed);
    };
    QTest::newRow("whole") << u"3"_qs << 3.0 << QString();
    QTest::newRow("decimal comma") << u"2,5"_qs << 2.5 << QString();
    QTest::newRow("thousands point") << u"1.500"_qs << 1500.0 << QString();
    QTest::newRow("thousands point and decimal comma") << u"1.234,5"_qs << 1234.5 << QString();
    // Neither 1,5 nor 15: a point that groups no thousands is refused.
    QTest::newRow("point before one digit") << u"1.5"_qs << 0.0 << notAQuantity(u"1.5"_qs);
    QTest::newRow("letters") << u"abc"_qs << 0.0 << notAQuantity(u"abc"_qs);
    QTest::newRow("empty") << QString() << 0.0 << notAQuantity(QString());
    QTest::newRow("negative") << u"-1"_qs << 0.0 << notAQuantity(u"-1"_qs);
    QTest::newRow("exponent") << u"1e400"_qs << 0.0 << notAQuantity(u"1e400"_qs);
    QTest::newRow("zero") << u"0"_qs << 0.0 << notAQuantity(u"0"_qs);
    // The order line keeps three decimals: this one would be an order of 0.
    QTest::newRow("less than the order keeps") << u"0,0001"_qs << 0.0 << notAQuantity(u"0,0001"_qs);
    // Such a line would stop "Sipariş Gönder" with a database error.
    QTest::newRow("above the limit of a line")
        << u"999999999999"_qs << 0.0 << u"Sipariş miktarı en fazla 999.999 olabilir."_qs;
}

void TestBasketForm::quantityEdit()
{
    B2B_EMBEDDED_BACKEND_ONLY();
    QFETCH(QString, typed);
    QFETCH(double, expected);
    OrdersFixture erp(currentBackend());
    const int line = erp.addLine(11, 2, 10.5);
    Screen screen(erp);

    const bool taken = screen.model()->setData(screen.model()->index(0, kMiktar), typed);

    const double quantity =
        erp.scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDouble();
    const double amount =
        erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDouble();
    if (expected == 0) {
        QVERIFY(!taken);
        QCOMPARE(quantity, 2.0);
        QCOMPARE(amount, 21.0);
        QCOMPARE(erp.dialogs.requests().size(), 1);
        QTEST(erp.dialogs.messages().first(), "message");
        return;
    }
    QVERIFY(taken);
    QCOMPARE(quantity, expected);
    QCOMPARE(amount, expected * 10.5);
    // The footer writes its sum without thousands separators.
    QLocale turkish(QLocale::Turkish);
    turkish.setNumberOptions(QLocale::OmitGroupSeparator);
    QCOMPARE(screen.form.grid()->summaryText(kTutar),
             u"Toplam Tutar : "_qs + turkish.toString(expected * 10.5, 'f', 2) + u" TL"_qs);
}

void TestBasketForm::enterRunsRecalculate()
{
    OrdersFixture erp(currentBackend());
    const int line = erp.addLine(10, 2, 120);
    erp.exec(u"UPDATE AKS_BASKET SET TUTAR=1 WHERE ID=%1"_qs.arg(line));
    Screen screen(erp);
    screen.form.grid()->view()->setFocus();

    QTest::keyClick(screen.form.grid()->view(), Qt::Key_Return);

    // Saved again through AKS_BASKET_INSERT: amount and time of the save.
    QCOMPARE(erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDouble(),
             240.0);
    QCOMPARE(
        erp.scalar(u"SELECT TARIH FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDateTime().date(),
        QDate::currentDate());
}

void TestBasketForm::enterInTheQuantityEditor()
{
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
    editor->setText(u"5"_qs);

    QTest::keyClick(editor, Qt::Key_Return);

    // The quantity is posted, then Recalculate saves the line again.
    QCOMPARE(erp.scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDouble(), 5.0);
    QCOMPARE(erp.scalar(u"SELECT TUTAR FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDouble(),
             600.0);
    QCOMPARE(
        erp.scalar(u"SELECT TARIH FROM AKS_BASKET WHERE ID=%1"_qs.arg(line)).toDateTime().date(),
        QDate::currentDate());
    QVERIFY(!view->indexWidget(cell));
}

void TestBasketForm::rowMenu()
{
    B2B_EMBEDDED_BACKEND_ONLY();
    OrdersFixture erp(currentBackend());
    erp.addLine(10, 2, 120);
    erp.addLine(11, 3, 60);
    Screen screen(erp);

    std::unique_ptr<QMenu> menu(screen.form.createRowMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->text());
    QCOMPARE(texts,
             (QStringList{u"İşaretle"_qs, u"İşareti Kaldır"_qs, u"Sil"_qs, u"Stok Analizi"_qs}));

    screen.focus(11);
    menu->actions().at(3)->trigger();
    QCOMPARE(screen.windows.historyMode, catalogue::OpeningMode::Sepet);
    QCOMPARE(screen.windows.historyProduct, 11);
}

void TestBasketForm::sendOrder()
{
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    const int kept = erp.addLine(13, 1, 10, 0);
    Screen screen(erp);
    screen.form.deliveryButtons().at(1)->setChecked(true);
    screen.form.noteEdit()->setPlainText(u"Öğleden önce\nteslim"_qs);

    QTest::mouseClick(screen.form.sendButton(), Qt::LeftButton);

    QCOMPARE(erp.dialogs.messages(), QStringList{u"Sipariş Tamamlandı"_qs});
    QCOMPARE(erp.scalar(u"SELECT OZELGRUP2 FROM SIPARIS"_qs).toInt(), OrdersFixture::kStore);
    QCOMPARE(erp.scalar(u"SELECT NOTLAR FROM SIPARIS"_qs).toString(),
             u"Öğleden önce\r\nteslim\r\n"_qs);
    QCOMPARE(erp.count(u"SIP_HAR"_qs), 3);
    QCOMPARE(screen.form.grid()->rowCount(), 1);
    QCOMPARE(screen.form.grid()->value(0, u"ID").toInt(), kept);
    QCOMPARE(screen.counterRequests, 1);
    // The note and the delivery choice stay for the next order; the button is back.
    QCOMPARE(screen.form.noteEdit()->toPlainText(), u"Öğleden önce\nteslim"_qs);
    QVERIFY(screen.form.deliveryButtons().at(1)->isChecked());
    QVERIFY(screen.form.sendButton()->isEnabled());
    QVERIFY(!screen.form.isSubmitting());
}

void TestBasketForm::sendOrderWithNothingMarked()
{
    OrdersFixture erp(currentBackend());
    erp.addLine(10, 2, 120, 0);
    Screen screen(erp);

    screen.form.sendOrder();

    QCOMPARE(erp.dialogs.messages(),
             QStringList{u"Lütfen sepete ürün ekleyin ya da sepetteki ürünlerden sipariş etmek "
                         "istediklerinize onay verin."_qs});
    QCOMPARE(erp.count(u"SIPARIS"_qs), 0);
    QCOMPARE(screen.form.grid()->rowCount(), 1);
    QCOMPARE(screen.counterRequests, 0);
}

QTEST_MAIN(TestBasketForm)
#include "tst_basketform.moc"
