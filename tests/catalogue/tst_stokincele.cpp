// The product detail viewer over the small catalogue, on both backends:
// what it shows in each opening mode, its picture, how it closes after an
// add or a cancel and the basket counter refresh a second later; and the
// product picture window.

#include "catalogue/campaignproducts.h"
#include "catalogue/gorsel.h"
#include "catalogue/productsearch.h"
#include "catalogue/quantity.h"
#include "catalogue/stokincele.h"
#include "core/dialogs/dialogservice.h"
#include "tests/catalogue/cataloguefixture.h"
#include "tests/data/cataloguecheck.h"
#include "tests/data/heldsession.h"
#include "tests/gateway/gatewayrow.h"
#include "widgets/busystate.h"
#include "widgets/picturebox.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::OpeningMode;

namespace {

// The ad picture the advertised product is opened with: ad 2 shows product
// 11, whose own picture bytes are broken, in a picture 12 pixels wide.
constexpr int kAdPicture = 2;

} // namespace

// Exercises TStokIncele, the product viewer, and TGorsel, the picture window, against a small
// catalogue once per backend row. Most tests go through open, which builds the mode's source with
// the product as its current row, constructs the viewer with a callback that counts basket counter
// refreshes, shows it modally and waits for its picture read on the session thread to finish. The
// case's dialog service records every dialog and hands out scripted answers, and cleanup requires
// that all of them were used. HeldSessions stops session-thread work at a gate, so a test can
// inspect the viewer while a read or write is pending.
class tst_StokIncele : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_case = std::make_unique<testing::CatalogueCase>();
        m_counterRefreshes = 0;
    }

    void cleanup()
    {
        // A scripted answer left over means the viewer never asked the question the test expected.
        QVERIFY2(m_case->dialogs.allAnswersUsed(), "a scripted answer was never asked for");
        // The viewer goes first because it holds references to the case's data module and source
        // dataset.
        m_viewer.reset();
        m_case.reset();
    }

    void window()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        open(OpeningMode::Search, 10);
        QCOMPARE(m_viewer->windowTitle(), u"Ürün İncele"_s);
        QCOMPARE(m_viewer->size(), QSize(974, 444));
        // Equal minimum and maximum sizes keep the viewer fixed at 974 × 444. The custom window
        // hint drops the close, minimise and maximise buttons.
        QCOMPARE(m_viewer->minimumSize(), m_viewer->maximumSize());
        const Qt::WindowFlags flags = m_viewer->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(m_viewer->quantityBox()->text(), u"1"_s);
        QCOMPARE(m_viewer->quantityBox()->accessibleName(), u"Sipariş Miktarı :"_s);
        // The quantity box has focus once the viewer is shown, and the key-driven tests rely on
        // this.
        QCOMPARE(QApplication::focusWidget(), m_viewer->quantityBox());
        // The picture is read-only: cut is listed but never available.
        const QList<QAction *> menu = m_viewer->pictureBox()->contextMenuActions();
        QCOMPARE(menu.constFirst()->text(), u"Kes"_s);
        QVERIFY(!menu.constFirst()->isEnabled());
    }

    void values_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("netPrice");
        // FB-100 with a discount of 12.5 % and 5 % for the customer's group
        // (below): 19.999 × 0.875 × 0.95 = 16.624.
        QTest::newRow("search") << int(OpeningMode::Search) << 10 << u"20,00 TL"_s << u"12,5"_s
                                << u"16,62 TL"_s;
        // The advert opening shows the same figures as a search for product 10.
        QTest::newRow("advert: the search's shape and formats")
            << int(OpeningMode::Reklam) << 10 << u"20,00 TL"_s << u"12,5"_s << u"16,62 TL"_s;
        // A campaign row has no discount: the discount label is empty and the price and net price
        // are the same lira figure.
        QTest::newRow("campaign: no discount, the lira price twice")
            << int(OpeningMode::Firsat) << 10 << u"12,00 TL"_s << QString() << u"12,00 TL"_s;
        // Product 12 is priced in dollars, and both labels show the lira figure, 76,80 TL.
        QTest::newRow("campaign in dollars")
            << int(OpeningMode::Firsat) << 12 << u"76,80 TL"_s << QString() << u"76,80 TL"_s;
    }

    void values()
    {
        QFETCH(int, mode);
        QFETCH(int, product);
        // The matrix row applies only where the stock's OZELGRUP8 and the customer's OZELGRUP1
        // meet it, so both are set to match. The campaign rows show no discount despite it.
        m_case->db.exec(u"UPDATE STOK SET OZELGRUP8 = 50 WHERE ID = 10"_s);
        m_case->db.exec(u"UPDATE CARI SET OZELGRUP1 = 60 WHERE ID = 1"_s);
        m_case->db.exec(u"INSERT INTO ISKMATRIS_GRUP (STOKGRUPID, CARIGRUPID, ISKONTO1, ISKONTO2) "
                        "VALUES (50, 60, 12.5, 5)"_s);
        open(OpeningMode(mode), product);
        const data::Dataset &source = *m_source;
        // Code, name, OEM number and unit are read back from the source's current row, so the
        // labels must follow the dataset.
        QCOMPARE(text(u"Ürün Kodu :"_s), source.fieldByName(u"KOD").toString());
        QCOMPARE(text(u"Ürün Adı :"_s), source.fieldByName(u"ADI").toString());
        QCOMPARE(text(u"Markası :"_s), u"FIAT"_s);
        QTEST(text(u"Fiyatı :"_s), "price");
        QCOMPARE(text(u"Oem Numarası :"_s), source.fieldByName(u"OZELALAN1").toString());
        // Only the first rate, 12,5, is shown, even though the net price applies both rates.
        QTEST(text(u"İskonto Oranı :"_s), "discount");
        QTEST(text(u"Net Fiyatı :"_s), "netPrice");
        QCOMPARE(text(u"Sipariş Miktarı :"_s), source.fieldByName(u"BIRIM").toString());
        // Fixed values for product 10 catch the source itself sitting on the wrong row.
        if (product == 10) {
            QCOMPARE(text(u"Ürün Kodu :"_s), u"FB-100"_s);
            QCOMPARE(text(u"Oem Numarası :"_s), u"7736"_s);
            QCOMPARE(text(u"Sipariş Miktarı :"_s), u"ADET"_s);
        }
    }

    // The labels follow the source's current row while the viewer is open.
    void followsTheSourceRow()
    {
        open(OpeningMode::Firsat, 10);
        data::Dataset &campaign = *m_source;
        QCOMPARE(campaign.recordCount(), 2);
        // This moves to whichever row is not current; that row holds DS-300, since the viewer
        // opened on product 10.
        campaign.setRecNo(campaign.recNo() == 0 ? 1 : 0);
        QCOMPARE(text(u"Ürün Kodu :"_s), u"DS-300"_s);
        QCOMPARE(text(u"Net Fiyatı :"_s), u"76,80 TL"_s);
    }

    void picture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("width"); // 0: no picture
        QTest::addColumn<QString>("placeholder");
        // Product 10's picture is 4 pixels wide in both the search and the campaign source.
        QTest::newRow("search row with a picture")
            << int(OpeningMode::Search) << 10 << 4 << QString();
        QTest::newRow("campaign row with a picture")
            << int(OpeningMode::Firsat) << 10 << 4 << QString();
        // Product 13 has no picture, so the width is 0 and the placeholder text shows instead.
        QTest::newRow("search row without a picture")
            << int(OpeningMode::Search) << 13 << 0 << u"Bu Ürünün Resmi Bulunmamaktadır"_s;
        QTest::newRow("advert: the ad's picture")
            << int(OpeningMode::Reklam) << 11 << 12 << QString();
    }

    void picture()
    {
        QFETCH(int, mode);
        QFETCH(int, product);
        open(OpeningMode(mode), product);
        const widgets::PictureBox &box = *m_viewer->pictureBox();
        QTEST(box.image().width(), "width");
        QTEST(box.placeholderText(), "placeholder");
        // No opening here raises a dialog, not even product 11's broken picture in advert mode.
        QVERIFY(m_case->dialogs.requests().isEmpty());
    }

    // The picture is read on the session thread with the viewer live: the
    // quantity and "Sepete Ekle" stay usable; a viewer closed meanwhile
    // shows and tells nothing of it.
    void pictureWaitsWithTheViewerLive()
    {
        m_case->db.exec(u"DROP TABLE AKS_B2BUSERS"_s); // the read fails: would be told
        // The viewer is built by hand instead of through open, because open would wait for the
        // picture read that this test holds. The refresh callback does nothing, since the counter
        // is not checked.
        m_source = &m_case->db.openSource(OpeningMode::Search, 10);
        m_viewer = std::make_unique<catalogue::TStokIncele>(
            *m_case->db.dm, OpeningMode::Search, *m_source, testing::CatalogueFixture::kSlot,
            kAdPicture, [] {});
        {
            testing::HeldSessions held;
            // prepare starts the picture read, which then stops at the held gate.
            m_viewer->prepare();
            m_viewer->show();
            QTRY_COMPARE(held.hold.waiting(), 1);
            widgets::BusyState &busy = *m_viewer->pictureBusyState();
            // While the read waits, the picture area is busy and shows its status line, yet the
            // order controls stay enabled.
            QVERIFY(busy.isBusy());
            QTRY_VERIFY(busy.statusLine()->isVisible());
            QCOMPARE(busy.statusLabel()->text(), u"Sorgulanıyor…"_s);
            QVERIFY(m_viewer->quantityBox()->isEnabled());
            QVERIFY(m_viewer->addButton()->isEnabled());
            // The viewer closes while the read is still held; leaving the block releases the read.
            m_viewer->reject();
        }
        // This waits until the released read has come back, so its failure has been delivered
        // before the checks run.
        QVERIFY(test::waitForEarlierAnswers(m_case->db.dm->ByteData));
        QVERIFY(!m_viewer->pictureBusyState()->isBusy());
        // The failed read neither leaves the busy state on nor raises a dialog for the closed
        // viewer.
        QVERIFY(m_case->dialogs.requests().isEmpty());
    }

    // A failing picture load is reported; the viewer still adds.
    void pictureLoadFails()
    {
        m_case->db.exec(u"DROP TABLE AKS_B2BUSERS"_s);
        open(OpeningMode::Search, 10);
        // The failure is reported once, as a Hata dialog, and the picture stays empty.
        QCOMPARE(m_case->dialogs.requests().size(), 1);
        QCOMPARE(m_case->dialogs.requests().constFirst().title, u"Hata"_s);
        QVERIFY(m_viewer->pictureBox()->image().isNull());

        // Adding does not depend on the picture: 2 reaches the basket and the viewer closes.
        m_viewer->quantityBox()->setValue(2);
        m_viewer->addButton()->click();
        QTRY_VERIFY(!m_viewer->isVisible());
        QCOMPARE(basketQuantity(10), 2.0);
    }

    void add_data()
    {
        QTest::addColumn<bool>("enterKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("added");
        QTest::newRow("Sepete Ekle") << false << u"2"_s << 2.0;
        QTest::newRow("Enter in the quantity box") << true << u"2"_s << 2.0;
        // The point groups thousands, so 1.500 adds 1500.
        QTest::newRow("a thousands point, Sepete Ekle") << false << u"1.500"_s << 1500.0;
    }

    void add()
    {
        QFETCH(bool, enterKey);
        QFETCH(QString, typed);
        open(OpeningMode::Search, 10);
        catalogue::QuantityBox *quantity = m_viewer->quantityBox();
        // Selecting everything first makes the typed text replace the initial 1.
        quantity->selectAll();
        QTest::keyClicks(quantity, typed);
        QCOMPARE(quantity->text(), typed);
        // A whole number, grouped or not, shows no whole-number hint.
        QVERIFY(!m_viewer->wholeNumberHint()->isVisible());

        if (enterKey)
            QTest::keyClick(quantity, Qt::Key_Return);
        else
            m_viewer->addButton()->click();

        QTRY_VERIFY(!m_viewer->isVisible());
        // A successful add accepts the dialog.
        QCOMPARE(m_viewer->result(), int(QDialog::Accepted));
        QTEST(basketQuantity(10), "added");
        // BasketGet is refreshed after the write and holds the single new line.
        QCOMPARE(m_case->db.dm->BasketGet.recordCount(), 1);
        expectCounterRefreshedOnce();
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("escapeKey");
        QTest::newRow("İptal") << false;
        QTest::newRow("Escape") << true;
    }

    void cancel()
    {
        QFETCH(bool, escapeKey);
        open(OpeningMode::Firsat, 10);

        // Escape in the quantity box closes the viewer as rejected, just as İptal does.
        if (escapeKey)
            QTest::keyClick(m_viewer->quantityBox(), Qt::Key_Escape);
        else
            m_viewer->cancelButton()->click();

        QVERIFY(!m_viewer->isVisible());
        QCOMPARE(m_viewer->result(), int(QDialog::Rejected));
        QCOMPARE(m_case->db.scalar(u"SELECT COUNT(*) FROM AKS_BASKET"_s).toInt(), 0);
        // A cancel also schedules the delayed counter refresh.
        expectCounterRefreshedOnce();
    }

    void staysOpen_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("message"); // empty: the question answered No
        // A line of 2 already exists. Answering No leaves it at 2 and keeps the viewer open.
        QTest::newRow("line in the basket, answered No") << u"existing"_s << 3 << QString();
        // Zero is refused with the invalid-quantity message, and nothing is written.
        QTest::newRow("quantity 0")
            << QString() << 0 << QString::fromUtf16(catalogue::kInvalidQuantityMessage);
        // Dropping AKS_BASKET makes the basket access fail.
        QTest::newRow("the basket cannot be read") << u"broken"_s << 1 << QString();
    }

    void staysOpen()
    {
        QFETCH(QString, case_);
        QFETCH(int, quantity);
        QFETCH(QString, message);
        if (case_ == u"existing") {
            m_case->db.basketLine(500, 10, 2, 19.999);
            m_case->dialogs.answerQuestion(false);
        }
        if (case_ == u"broken")
            m_case->db.exec(u"DROP TABLE AKS_BASKET"_s);
        open(OpeningMode::Search, 10);
        m_viewer->quantityBox()->setValue(quantity);

        m_viewer->addButton()->click();

        // This waits for the add attempt to finish before checking that it left the viewer open.
        QTRY_VERIFY(!m_viewer->isAdding());
        QVERIFY(m_viewer->isVisible());
        // A refused or failed add schedules no counter refresh.
        QVERIFY(!m_viewer->counterTimer()->isActive());
        if (!message.isEmpty())
            QCOMPARE(m_case->dialogs.messages(), QStringList{message});
        if (case_ == u"broken") {
            QCOMPARE(m_case->dialogs.requests().size(), 1);
            QCOMPARE(m_case->dialogs.requests().constFirst().title, u"Hata"_s);
            // With the table gone, the sum query below cannot run, so the case ends after checking
            // the error dialog.
            return;
        }
        // Only the existing line's 2 remains, or nothing at all for quantity 0.
        QCOMPARE(m_case->db.scalar(u"SELECT SUM(MIKTAR) FROM AKS_BASKET"_s).toDouble(),
                 case_ == u"existing" ? 2.0 : 0.0);
        QCOMPARE(m_counterRefreshes, 0);
    }

    // What the dealer typed is what the add reads: an emptied box is not
    // its last value again, a separator is not dropped between the digits
    // and a number above the limit is not cut down to it.
    void typedQuantityRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enterKey");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hint"); // the box says the quantity is a whole number
        const QString invalid = QString::fromUtf16(catalogue::kInvalidQuantityMessage);
        const QString whole = QString::fromUtf16(catalogue::kWholeNumberMessage);
        const QString limit = u"Sipariş miktarı en fazla 999.999 olabilir."_s;
        // An emptied box is refused as invalid, instead of falling back to its previous value.
        QTest::newRow("emptied, Enter") << QString() << true << invalid << false;
        QTest::newRow("emptied, Sepete Ekle") << QString() << false << invalid << false;
        // A decimal comma is refused with the whole-number message and shows the hint under the
        // box.
        QTest::newRow("a decimal comma, Enter") << u"1,5"_s << true << whole << true;
        QTest::newRow("a thousands point and a fraction, Sepete Ekle")
            << u"1.000,5"_s << false << whole << true;
        // Neither 1,5 nor 15: a point that groups no thousands is refused.
        QTest::newRow("a point before one digit, Sepete Ekle")
            << u"1.5"_s << false << invalid << false;
        // Eleven nines exceed the limit in the message and are refused, not clamped.
        QTest::newRow("above the limit, Enter") << u"99999999999"_s << true << limit << false;
        QTest::newRow("above the limit, Sepete Ekle")
            << u"99999999999"_s << false << limit << false;
    }

    void typedQuantityRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enterKey);
        QFETCH(QString, message);
        open(OpeningMode::Search, 10);
        catalogue::QuantityBox *quantity = m_viewer->quantityBox();
        quantity->selectAll();
        // Backspace after select-all empties the box before typing, so the emptied rows type
        // nothing into it.
        QTest::keyClick(quantity, Qt::Key_Backspace);
        QTest::keyClicks(quantity, typed);
        QCOMPARE(quantity->text(), typed);
        QTEST(m_viewer->wholeNumberHint()->isVisible(), "hint");

        if (enterKey)
            QTest::keyClick(quantity, Qt::Key_Return);
        else
            m_viewer->addButton()->click();

        QTRY_VERIFY(!m_viewer->isAdding());
        QVERIFY(m_viewer->isVisible());
        QCOMPARE(m_case->dialogs.messages(), QStringList{message});
        // The box keeps exactly what was typed after the refusal.
        QCOMPARE(quantity->text(), typed);
        QCOMPARE(m_case->db.scalar(u"SELECT COUNT(*) FROM AKS_BASKET"_s).toInt(), 0);
        QVERIFY(!m_viewer->counterTimer()->isActive());
    }

    // While the add waits on the session thread the viewer goes on: timers
    // fire, it paints, and neither "Sepete Ekle", Enter nor a queued press
    // starts a second add or closes the viewer: the product is added once.
    void addWaitsWithTheViewerLive()
    {
        open(OpeningMode::Search, 10);
        m_viewer->quantityBox()->setValue(2);
        {
            testing::HeldSessions held;
            // The write stops at the held gate, leaving the add in progress.
            m_viewer->addButton()->click();
            QTRY_COMPARE(held.hold.waiting(), 1);
            QVERIFY(m_viewer->isAdding());
            // All three controls stay disabled for as long as the add lasts.
            QVERIFY(!m_viewer->addButton()->isEnabled());
            QVERIFY(!m_viewer->quantityBox()->isEnabled());
            QVERIFY(!m_viewer->cancelButton()->isEnabled());
            // Three more attempts follow: a click on the disabled button, Return on the viewer and
            // a queued click. None of them may start a second add.
            m_viewer->addButton()->click();
            QTest::keyClick(m_viewer.get(), Qt::Key_Return);
            QMetaObject::invokeMethod(m_viewer->addButton(), &QPushButton::click);

            // A 5 ms timer ticking three times shows that the event loop keeps running while the
            // add waits.
            int ticks = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
            ticker.start(5);
            QTRY_VERIFY(ticks >= 3);
            QTRY_VERIFY(m_viewer->busyState()->statusLine()->isVisible());
            QCOMPARE(m_viewer->busyState()->statusLabel()->text(), u"Gönderiliyor…"_s);
            QCOMPARE(m_viewer->cursor().shape(), Qt::WaitCursor);
            QVERIFY(m_viewer->isVisible());
            // There is still only one held call, so the extra attempts queued nothing.
            QCOMPARE(held.hold.waiting(), 1);
        }
        // Leaving the block releases the write, and the viewer then closes by itself.
        QTRY_VERIFY(!m_viewer->isVisible());
        QVERIFY(!m_viewer->isAdding());
        QCOMPARE(basketQuantity(10), 2.0);
        // One row with quantity 2 shows the product was added only once.
        QCOMPARE(m_case->db.scalar(u"SELECT COUNT(*) FROM AKS_BASKET"_s).toInt(), 1);
        QCOMPARE(m_case->db.dm->BasketGet.recordCount(), 1);
        QVERIFY(m_case->dialogs.requests().isEmpty());
    }

    void questionBetweenReadAndWrite_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Evet: the increase is written after the question") << true;
        QTest::newRow("Hayır: nothing is written") << false;
    }

    // The product is in the basket: the line is read, the dealer is asked
    // with the session free, and only a Yes sends the write.
    void questionBetweenReadAndWrite()
    {
        QFETCH(bool, yes);
        // An existing line of 2 for product 10; adding 3 should make 5 on Yes.
        m_case->db.basketLine(500, 10, 2, 19.999);
        open(OpeningMode::Search, 10);
        m_viewer->quantityBox()->setValue(3);
        // The scripted answer is used by the question raised later.
        m_case->dialogs.answerQuestion(yes);
        {
            testing::HeldSessions held;
            m_viewer->addButton()->click();
            QTRY_COMPARE(held.hold.waiting(), 1);
            // No question yet, because it comes only after the read returns.
            QVERIFY(m_case->dialogs.requests().isEmpty());
            held.hold.releaseOne(); // the line's read
            // The read's result brings up the question while no session call is pending.
            QTRY_COMPARE(m_case->dialogs.requests().size(), 1);
            QCOMPARE(m_case->dialogs.requests().constFirst().text,
                     u"Aynı ürün sepette mevcut. Miktarı arttırılsın mı?"_s);
            if (yes) {
                // The increase waits at the door; nothing is written yet.
                QTRY_COMPARE(held.hold.waiting(), 1);
                QVERIFY(m_viewer->isAdding());
                QVERIFY(!m_viewer->addButton()->isEnabled());
            } else {
                // On No, the add ends without another session call and the button is usable again.
                QTRY_VERIFY(!m_viewer->isAdding());
                QVERIFY(!m_case->db.dm->ByteData.worker().isBusy());
                QCOMPARE(held.hold.waiting(), 0);
                QVERIFY(m_viewer->addButton()->isEnabled());
            }
            // Only the read was released by hand; a Yes write is released when the block ends.
            QCOMPARE(held.hold.releasedOne(), 1);
        }
        QTRY_VERIFY(!m_viewer->isAdding());
        // Yes writes 2 + 3 = 5 and closes the viewer; No leaves 2 and the viewer open.
        QCOMPARE(m_viewer->isVisible(), !yes);
        QCOMPARE(basketQuantity(10), yes ? 5.0 : 2.0);
        QVERIFY(m_case->dialogs.messages().isEmpty());
    }

    // The box takes no letters, and its arrows step whole numbers but never
    // pull a number above the limit back into range.
    void quantityBoxKeys()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        open(OpeningMode::Search, 10);
        catalogue::QuantityBox *quantity = m_viewer->quantityBox();
        // Up steps 1 to 2, and the letter typed next is ignored.
        QTest::keyClick(quantity, Qt::Key_Up);
        QCOMPARE(quantity->text(), u"2"_s);
        QTest::keyClicks(quantity, u"x"_s);
        QCOMPARE(quantity->text(), u"2"_s);
        QVERIFY(!m_viewer->wholeNumberHint()->isVisible());

        quantity->selectAll();
        QTest::keyClicks(quantity, u"1.500"_s);
        // The grouped 1.500 steps to 1501, which the box shows without the point.
        QTest::keyClick(quantity, Qt::Key_Up);
        QCOMPARE(quantity->text(), u"1501"_s);

        quantity->selectAll();
        QTest::keyClicks(quantity, u"99999999999"_s);
        // Down on a value above the limit leaves it unchanged instead of clamping it.
        QTest::keyClick(quantity, Qt::Key_Down);
        QCOMPARE(quantity->text(), u"99999999999"_s);
    }

    void pictureWindow()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        catalogue::TGorsel window;
        QCOMPARE(window.windowTitle(), u"Ürüne Ait Görsel"_s);
        QCOMPARE(window.size(), QSize(1008, 702));
        // Unlike the viewer, the picture window is resizable and has maximise and system-menu
        // hints.
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(window.minimumSize() != window.maximumSize());
        QVERIFY(window.findChild<QLabel *>()->text()
                == u"Görseli Büyütmek İçin Üzerinde Çift Tıklayınız."_s);
        widgets::PictureBox &box = *window.pictureBox();
        QCOMPARE(box.contextMenuActions().size(), 2); // copy and save, no cut
        window.setModal(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Each double click on the scroll area's viewport toggles between fitted and stretched.
        window.setPicture(QImage(40, 30, QImage::Format_RGB32));
        QWidget *area = box.findChild<QAbstractScrollArea *>()->viewport();
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->rect().center());
        QCOMPARE(box.mode(), widgets::PictureBox::Mode::Stretch);
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->rect().center());
        QCOMPARE(box.mode(), widgets::PictureBox::Mode::Fit);

        // Left stretched, the next picture comes fitted again.
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->rect().center());
        // Setting a picture resets the mode to Fit, and the 50 × 20 picture is drawn at its own
        // size.
        window.setPicture(QImage(50, 20, QImage::Format_RGB32));
        QCOMPARE(box.mode(), widgets::PictureBox::Mode::Fit);
        QCOMPARE(box.pictureRect().size(), QSize(50, 20));
    }

private:
    // A fresh viewer on `product` as the current row of the mode's source,
    // shown the way the opener shows it.
    void open(OpeningMode mode, int product)
    {
        m_source = &m_case->db.openSource(mode, product);
        m_viewer = std::make_unique<catalogue::TStokIncele>(
            *m_case->db.dm, mode, *m_source, testing::CatalogueFixture::kSlot, kAdPicture,
            [this] { ++m_counterRefreshes; });
        m_viewer->prepare();
        m_viewer->setWindowModality(Qt::ApplicationModal);
        m_viewer->show();
        // Waiting for activation lets the quantity box receive key events.
        QVERIFY(QTest::qWaitForWindowActive(m_viewer.get()));
        // The picture is read on the session thread.
        QTRY_VERIFY(!m_viewer->pictureBusyState()->isBusy());
    }

    double basketQuantity(int product)
    {
        sql::ParameterList params;
        params.bind(u"ID", product);
        // Sums customer 1's basket quantity for the product. A SUM over no rows is null, which
        // reads as 0.
        return m_case->db
            .scalar(u"SELECT SUM(MIKTAR) FROM AKS_BASKET WHERE CARIID = 1 AND STOKID = :ID"_s,
                    params)
            .toDouble();
    }

    QString text(const QString &caption) const
    {
        const QLabel *label = m_viewer->valueLabel(caption);
        // A missing label compares as <no label> instead of dereferencing null.
        return label ? label->text() : u"<no label>"_s;
    }

    // Not at the close itself: a second later, once.
    void expectCounterRefreshedOnce()
    {
        const QTimer *timer = m_viewer->counterTimer();
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 1000);
        QCOMPARE(m_counterRefreshes, 0);
        // Three seconds leaves room for the one-second interval, and the timer must be stopped
        // afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(m_counterRefreshes, 1, 3000);
        QVERIFY(!timer->isActive());
    }

    std::unique_ptr<testing::CatalogueCase> m_case;
    std::unique_ptr<catalogue::TStokIncele> m_viewer;
    // Points at the dataset the fixture owns; open sets it and the tests read it.
    data::Dataset *m_source = nullptr;
    // The viewer's refresh callback increments this, and init resets it for each test.
    int m_counterRefreshes = 0;
};

QTEST_MAIN(tst_StokIncele)
#include "tst_stokincele.moc"
