// "Hızlı Sipariş" as the dealer meets it: a list pasted into the box, read
// into the preview with every line's state, the product of an ambiguous
// code picked in its drop-down, the add with its summary, and the lines not
// added back in the box; a list file opened; the buttons that open the
// window from the basket and search screens; the reorder from my orders.
// The read and the add wait on the session thread with the window live,
// and "İptal" gives them up: a read leaves an empty preview, an add writes
// nothing.

#include "orders/quickorderform.h"
#include "orders/quickordermodel.h"
#include "tests/data/cataloguecheck.h"
#include "tests/orders/quickorderfixture.h"
#include "widgets/busystate.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;
using orders::QuickOrderModel;
using orders::TQuickOrderForm;
using testing::HeldSessions;
using testing::QuickCase;

namespace {

QPushButton *buttonNamed(const QWidget &window, const QString &name)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

void waitForAnswer(const TQuickOrderForm &form)
{
    QTRY_VERIFY_WITH_TIMEOUT(!form.isBusy(), 10000);
}

// Runs timers on the GUI thread while a request is held: the loop is live.
void loopStaysLive()
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    QTRY_VERIFY(ticks >= 3);
}

} // namespace

class TestQuickOrderForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void pasteReadPickAdd();
    void listFileOpened();
    void emptyListIsRefused();
    void refusedReadClearsThePreview_data();
    void refusedReadClearsThePreview();
    void increaseIsAskedOnTheScreen();
    void requestWaitsWithTheWindowLive_data();
    void requestWaitsWithTheWindowLive();
    void cancelledReadLeavesNothing();
    void cancelledAddWritesNothing_data();
    void cancelledAddWritesNothing();
};

void TestQuickOrderForm::pasteReadPickAdd()
{
    QuickCase c;
    int basketChanges = 0;
    TQuickOrderForm form(*c.db.dm, [&basketChanges] { ++basketChanges; });
    QAbstractItemModelTester tester(form.preview()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QPushButton *add = buttonNamed(form, u"Sepete Ekle"_s);
    QVERIFY(add);
    QVERIFY(!add->isEnabled());

    form.listEdit()->setPlainText(
        u"Kod;Miktar\nfb 100;2\nAMB1;3\nXX-999\nYF-200;abc\n0 986 494 524 4\n"_s);
    QTest::mouseClick(buttonNamed(form, u"Listeyi Oku"_s), Qt::LeftButton);
    waitForAnswer(form);

    QAbstractItemModel &model = *form.preview()->model();
    QCOMPARE(column(model, QuickOrderModel::State),
             (QStringList{u"Bulundu"_s, u"Seçim Bekliyor"_s, u"Bulunamadı"_s, u"Hatalı"_s,
                          u"Bulundu"_s}));
    QCOMPARE(
        column(model, QuickOrderModel::Code),
        (QStringList{u"FB-100"_s, u"Seçiniz…"_s, u"XX-999"_s, u"YF-200"_s, u"0 986 494 524"_s}));
    QCOMPARE(column(model, QuickOrderModel::Quantity),
             (QStringList{u"2"_s, u"3"_s, QString(), QString(), u"4"_s}));
    QCOMPARE(model.index(0, QuickOrderModel::Price).data().toString(), u"20,00"_s);
    QVERIFY(!model.index(0, QuickOrderModel::Stock).data(Qt::DecorationRole).isNull());
    QCOMPARE(model.index(3, QuickOrderModel::Message).data().toString(),
             u"Miktar okunamadı: \"abc\"."_s);
    QCOMPARE(form.summary()->text(),
             u"Listede 5 satır var: 2 satır eklenmeye hazır, 3 satır düzeltme bekliyor."_s);
    QVERIFY(add->isEnabled());

    // The ambiguous code's drop-down offers both products; the choice is taken at once.
    const QModelIndex ambiguous = model.index(1, QuickOrderModel::Code);
    QVERIFY(model.flags(ambiguous) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, QuickOrderModel::Code)) & Qt::ItemIsEditable));
    // Reaching the cell opens its drop-down.
    form.preview()->setCurrentIndex(ambiguous);
    auto *choices = form.preview()->findChild<QComboBox *>();
    QVERIFY(choices);
    QCOMPARE(choices->count(), 2);
    QCOMPARE(choices->itemText(1), u"AMB-1 - AMBLEM"_s);
    choices->setCurrentIndex(1);
    Q_EMIT choices->activated(1);
    QCOMPARE(model.index(1, QuickOrderModel::State).data().toString(), u"Bulundu"_s);
    QCOMPARE(model.index(1, QuickOrderModel::Code).data().toString(), u"AMB-1"_s);

    QTest::mouseClick(add, Qt::LeftButton);
    waitForAnswer(form);
    QCOMPARE(c.dialogs.messages(),
             QStringList{u"3 satır sepete eklendi. 2 satır eklenmedi; düzeltmeniz için listede "
                         "bırakıldı."_s});
    QCOMPARE(basketChanges, 1);
    QCOMPARE(c.basket().size(), 3);
    // What was not added is back in the box, and only that is in the preview.
    QCOMPARE(form.listEdit()->toPlainText(), u"XX-999\nYF-200;abc"_s);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(!add->isEnabled());

    // Closed and opened again: the list is kept, the preview is read anew.
    form.hide();
    form.show();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(form.listEdit()->toPlainText(), u"XX-999\nYF-200;abc"_s);
    QVERIFY(form.summary()->text().isEmpty());
}

void TestQuickOrderForm::listFileOpened()
{
    QuickCase c;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"liste.csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Windows-1254, as spreadsheets in Turkish save "CSV".
    file.write("\xDCr\xFCn Kodu;Miktar\r\n\xDD\xDE-100;2\r\n");
    file.close();
    c.dialogs.answerOpenFile(path);

    TQuickOrderForm form(*c.db.dm, {});
    QTest::mouseClick(buttonNamed(form, u"Dosyadan Aç..."_s), Qt::LeftButton);
    waitForAnswer(form);

    QCOMPARE(form.listEdit()->toPlainText().trimmed(), u"Ürün Kodu;Miktar\nİŞ-100;2"_s);
    const QAbstractItemModel &model = *form.preview()->model();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, QuickOrderModel::Code).data().toString(), u"İŞ-100"_s);
    QCOMPARE(model.index(0, QuickOrderModel::State).data().toString(), u"Bulundu"_s);
}

void TestQuickOrderForm::emptyListIsRefused()
{
    B2B_EMBEDDED_BACKEND_ONLY();
    QuickCase c;
    TQuickOrderForm form(*c.db.dm, {});
    form.listEdit()->setPlainText(u"\n   \n# yalnızca not\n"_s);
    form.readList();
    QCOMPARE(c.dialogs.messages(), QStringList{u"Listede ürün satırı bulunamadı."_s});
    QCOMPARE(form.preview()->model()->rowCount(), 0);
}

// A list read into the preview, then another that cannot be read: the
// preview of the first is not the list in the box any more, and nothing of
// it may be added.
void TestQuickOrderForm::refusedReadClearsThePreview_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("productsReadable");
    QStringList tooMany;
    for (int line = 0; line <= orders::kQuickListLineLimit; ++line)
        tooMany.append(u"FB-100;1"_s);
    QTest::newRow("more lines than a list may have") << tooMany.join(u'\n') << true;
    QTest::newRow("no product line") << u"# yalnızca not"_s << true;
    QTest::newRow("the products cannot be read") << u"YF-200;2"_s << false;
}

void TestQuickOrderForm::refusedReadClearsThePreview()
{
    QFETCH(QString, list);
    QFETCH(bool, productsReadable);
    QuickCase c;
    TQuickOrderForm form(*c.db.dm, {});
    QPushButton *add = buttonNamed(form, u"Sepete Ekle"_s);
    form.listEdit()->setPlainText(u"FB-100;2\nYF-200;3"_s);
    form.readList();
    waitForAnswer(form);
    QCOMPARE(form.preview()->model()->rowCount(), 2);
    QVERIFY(add->isEnabled());
    if (!productsReadable)
        c.db.exec(u"DROP TABLE STOK"_s);

    form.listEdit()->setPlainText(list);
    form.readList();
    waitForAnswer(form);

    QCOMPARE(c.dialogs.messages().size(), 1);
    const QString refusal = orders::readQuickList(list).refusal;
    if (productsReadable)
        QCOMPARE(c.dialogs.messages().constFirst(), refusal);
    QCOMPARE(form.preview()->model()->rowCount(), 0);
    QVERIFY(form.order().lines().isEmpty());
    QVERIFY(!add->isEnabled());
    QVERIFY(form.summary()->text().isEmpty());
}

// The question before an increase is the screen's, with the viewer's text.
void TestQuickOrderForm::increaseIsAskedOnTheScreen()
{
    QuickCase c;
    c.db.basketLine(1, 10, 2, 19.999);
    c.dialogs.answerQuestion(true);
    int basketChanges = 0;
    TQuickOrderForm form(*c.db.dm, [&basketChanges] { ++basketChanges; });
    form.listEdit()->setPlainText(u"FB-100;3\nYF-200"_s);
    form.readList();
    waitForAnswer(form);
    form.addToBasket();
    waitForAnswer(form);

    const QList<dialogs::ScriptedDialogService::Request> &requests = c.dialogs.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).title, u"Onay"_s);
    QCOMPARE(requests.at(0).text, u"Aynı ürün sepette mevcut. Miktarı arttırılsın mı?"_s);
    QCOMPARE(requests.at(1).text, u"2 satır sepete eklendi (1 satırın miktarı arttırıldı)."_s);
    QCOMPARE(basketChanges, 1);
    QCOMPARE(c.basket().constFirst()[u"MIKTAR"_s].toDouble(), 5.0);
}

void TestQuickOrderForm::requestWaitsWithTheWindowLive_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("Listeyi Oku") << false;
    QTest::newRow("Sepete Ekle") << true;
}

// While the read or the add waits on the session thread the window goes
// on, says so after a moment with "İptal", and a second click starts
// nothing: one request is made, its answer shown once.
void TestQuickOrderForm::requestWaitsWithTheWindowLive()
{
    QFETCH(bool, adding);
    QuickCase c;
    TQuickOrderForm form(*c.db.dm, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.listEdit()->setPlainText(u"FB-100;2\nYF-200;3"_s);
    QPushButton *read = buttonNamed(form, u"Listeyi Oku"_s);
    QPushButton *add = buttonNamed(form, u"Sepete Ekle"_s);
    if (adding) {
        QTest::mouseClick(read, Qt::LeftButton);
        waitForAnswer(form);
    }
    {
        HeldSessions held;
        QTest::mouseClick(adding ? add : read, Qt::LeftButton);
        QTRY_COMPARE(held.hold.waiting(), 1);
        QVERIFY(form.isBusy());
        for (QWidget *control :
             QList<QWidget *>{read, add, form.preview(), buttonNamed(form, u"Dosyadan Aç..."_s)})
            QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));
        form.readList();
        form.addToBasket();
        loopStaysLive();

        widgets::BusyState *busy = form.busyState();
        QTRY_VERIFY(busy->statusLine()->isVisible());
        QCOMPARE(busy->statusLabel()->text(),
                 adding ? widgets::BusyState::sendingText() : widgets::BusyState::queryingText());
        QVERIFY(busy->cancelButton()->isVisible());
        QCOMPARE(busy->cancelButton()->accessibleName(), u"İptal"_s);
        QCOMPARE(held.hold.waiting(), 1);
        QVERIFY(c.dialogs.messages().isEmpty());
    }
    waitForAnswer(form);
    QVERIFY(!form.busyState()->statusLine()->isVisible());
    QVERIFY(read->isEnabled());
    if (adding) {
        QCOMPARE(c.dialogs.messages(), QStringList{u"2 satır sepete eklendi."_s});
        QCOMPARE(c.basket().size(), 2);
        QCOMPARE(form.preview()->model()->rowCount(), 0);
    } else {
        QVERIFY(c.dialogs.messages().isEmpty());
        QCOMPARE(form.preview()->model()->rowCount(), 2);
        QVERIFY(add->isEnabled());
    }
}

// "İptal" on a read that waits: the preview stays empty, and the answer,
// whenever it comes, is dropped.
void TestQuickOrderForm::cancelledReadLeavesNothing()
{
    QuickCase c;
    TQuickOrderForm form(*c.db.dm, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.listEdit()->setPlainText(u"FB-100;2"_s);
    form.readList();
    waitForAnswer(form);
    QCOMPARE(form.preview()->model()->rowCount(), 1);
    {
        HeldSessions held;
        form.listEdit()->setPlainText(u"FB-100;2\nYF-200;3"_s);
        form.readList();
        QTRY_COMPARE(held.hold.waiting(), 1);
        QTRY_VERIFY(form.busyState()->cancelButton()->isVisible());
        QTest::mouseClick(form.busyState()->cancelButton(), Qt::LeftButton);
        QVERIFY(!form.isBusy());
        QCOMPARE(form.preview()->model()->rowCount(), 0);
    }
    // The session is free again, and nothing came of the read.
    QTRY_VERIFY(!c.db.dm->ByteData.worker().isBusy());
    QCoreApplication::processEvents();
    QCOMPARE(form.preview()->model()->rowCount(), 0);
    QVERIFY(form.order().lines().isEmpty());
    QVERIFY(!buttonNamed(form, u"Sepete Ekle"_s)->isEnabled());
    QVERIFY(buttonNamed(form, u"Listeyi Oku"_s)->isEnabled());
    QVERIFY(c.dialogs.messages().isEmpty());
    QVERIFY(form.summary()->text().isEmpty());
}

void TestQuickOrderForm::cancelledAddWritesNothing_data()
{
    QTest::addColumn<int>("passed");
    QTest::newRow("at the basket read") << 0;
    QTest::newRow("in the transaction") << 2;
}

// "İptal" on an add held at the basket read or inside its transaction:
// nothing is written, the list stays to be added.
void TestQuickOrderForm::cancelledAddWritesNothing()
{
    QFETCH(int, passed);
    QuickCase c;
    TQuickOrderForm form(*c.db.dm, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.listEdit()->setPlainText(u"FB-100;2\nYF-200;3"_s);
    form.readList();
    waitForAnswer(form);
    {
        HeldSessions held;
        form.addToBasket();
        for (int i = 0; i < passed; ++i) {
            QTRY_COMPARE(held.hold.waiting(), 1);
            held.hold.releaseOne();
            QTRY_COMPARE(held.hold.releasedOne(), i + 1);
        }
        QTRY_COMPARE(held.hold.waiting(), 1);
        QTRY_VERIFY(form.busyState()->cancelButton()->isVisible());
        QTest::mouseClick(form.busyState()->cancelButton(), Qt::LeftButton);
        QVERIFY(!form.isBusy());
    }
    QTRY_VERIFY(!c.db.dm->ByteData.worker().isBusy());
    QCoreApplication::processEvents();
    QVERIFY(c.basket().isEmpty());
    QVERIFY(c.dialogs.messages().isEmpty());
    QCOMPARE(form.preview()->model()->rowCount(), 2);
    QVERIFY(buttonNamed(form, u"Sepete Ekle"_s)->isEnabled());
}

QTEST_MAIN(TestQuickOrderForm)
#include "tst_quickorderform.moc"
