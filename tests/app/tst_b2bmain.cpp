/*
 * Tests the main window TB2BMain: its button bar, the sizes of its parts, the screens the bar
 * opens inside the content host, the exit question, Caps Lock at creation and close, the picture
 * cache folder, the appearance it puts off until needed, and the ticker moving on a frame clock.
 * Before each case, init builds a shown window over a temporary program folder, with a fake Caps
 * Lock that reports on and a scripted dialog service that answers questions in the order they were
 * queued. Cleanup destroys the window and then fails the case if a queued answer was never asked
 * for. HandClock and PaintRecorder let the ticker cases set the time by hand and see exactly which
 * columns a frame repaints.
 */
#include "app/shell/b2bmain.h"
#include "app/shell/bannerpicture.h"
#include "app/shell/basketstate.h"
#include "app/shell/contenthost.h"
#include "app/shell/firstpaint.h"
#include "app/shell/pictureview.h"
#include "app/shell/tickerpanel.h"
#include "core/dialogs/dialogservice.h"
#include "core/settings/programfolders.h"
#include "platform/capslock.h"
#include "resources/pictures.h"
#include "tests/app/handclock.h"
#include "tests/app/paintrecorder.h"
#include "widgets/designfont.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace b2b;
using shell::EmbeddedScreen;
using shell::TB2BMain;

namespace {

// Holds the key state in `state`, where an empty optional means the state is unknown. setOn always
// succeeds and counts each call in `presses`, so a case can check both the final state and how
// many times the window pressed the key.
class FakeCapsLock final : public platform::CapsLock {
public:
    explicit FakeCapsLock(std::optional<bool> on)
        : state(on)
    {}
    std::optional<bool> isOn() const override { return state; }
    bool setOn(bool on) override
    {
        ++presses;
        state = on;
        return true;
    }

    std::optional<bool> state;
    int presses = 0;
};

// Returns the first bar button whose text matches exactly. A missing caption calls qFatal, which
// ends the whole test program rather than failing one case.
QAbstractButton *buttonByCaption(const TB2BMain &window, const QString &caption)
{
    for (QAbstractButton *button : window.barButtons()) {
        if (button->text() == caption)
            return button;
    }
    qFatal("no button \"%s\"", qUtf8Printable(caption));
}

// Widgets released with deleteLater go only when DeferredDelete events are handled. Sending them
// now lets a QPointer read null within the same case.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestB2BMain : public QObject {
    Q_OBJECT

private:
    // A single directory serves every case, so the picture cache made by init's window is already
    // there from the first case on. Cases that need a folder with no cache make their own.
    QTemporaryDir m_dir;
    // The window keeps a reference to this object. cleanup resets the window before the next init
    // replaces the Caps Lock, so the window never outlives it.
    std::unique_ptr<FakeCapsLock> m_caps;
    std::unique_ptr<TB2BMain> m_window;
    // Installed as the global dialog service in init and removed in cleanup; requests() records
    // every dialog asked for during a case.
    dialogs::ScriptedDialogService m_dialogs;

    // The program folder is the temporary directory, and the user folder is its "user" subfolder.
    settings::ProgramFolders folders() const
    {
        return settings::ProgramFolders(m_dir.path(), m_dir.filePath(QStringLiteral("user")));
    }

private Q_SLOTS:
    // The dialog service is installed before the window is built, so any dialog raised during
    // construction goes to the script. Waiting for the window to be exposed lets the layout settle
    // before cases read geometry.
    void init()
    {
        QVERIFY(m_dir.isValid());
        dialogs::setDialogService(&m_dialogs);
        m_caps = std::make_unique<FakeCapsLock>(true);
        m_window = std::make_unique<TB2BMain>(folders(), *m_caps);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The window goes first, while the scripted service is still installed. allAnswersUsed then
    // catches an answer that was queued but never asked for.
    void cleanup()
    {
        m_window.reset();
        QVERIFY(m_dialogs.allAnswersUsed());
        m_dialogs.clear();
        dialogs::setDialogService(nullptr);
    }

    // Every button except the last is either 78 pixels wide or its widest word plus 6 pixels of
    // margin. For example, a word of 72 pixels keeps the width at 78, and a word of 75 gives 81.
    // "Çıkış" is 70 pixels wide and sits flush with the window's right edge. The basket button is
    // the bar's "Sepetim" button.
    void buttonBarInOrder()
    {
        QStringList captions;
        for (QAbstractButton *button : m_window->barButtons())
            captions.append(button->text());
        QCOMPARE(captions, QStringList({"Ürün Arama", "Kampanya", "Sepetim", "Cari Hesap Ekstresi",
                                        "Banka Hesap Bilgileri", "Siparişlerim", "Öneri-Şikayet",
                                        "VELORA OTO", "Ayarlar", "Çıkış"}));
        const auto buttons = m_window->barButtons();
        // The bound i + 1 leaves out the last button, which has its own width, and lets each
        // button be compared with the next one's x.
        for (int i = 0; i + 1 < buttons.size(); ++i) {
            // The bar's width, unless a word of the caption (it wraps at
            // blanks) needs more beside the 3-pixel margins.
            int widestWord = 0;
            for (const QString &word : buttons[i]->text().split(u' '))
                widestWord =
                    std::max(widestWord, buttons[i]->fontMetrics().horizontalAdvance(word));
            if (widestWord + 6 <= 78)
                QCOMPARE(buttons[i]->width(), 78);
            else
                QCOMPARE(buttons[i]->width(), widestWord + 6);
            QVERIFY(buttons[i]->x() < buttons[i + 1]->x());
        }
        QAbstractButton *exit = buttons.constLast();
        QCOMPARE(exit->width(), 70);
        // Mapping the point at x = width gives the button's right edge in window coordinates; it
        // equals the window's width when the button ends at the edge.
        QCOMPARE(exit->mapTo(m_window.get(), QPoint(exit->width(), 0)).x(), m_window->width());
        QCOMPARE(m_window->basketButton()->text(), QStringLiteral("Sepetim"));
    }

    // The basket counter's caption is one word: the button widens to show
    // it whole, and the bar's buttons stay side by side.
    void basketCaptionFits_data()
    {
        // Counts of one, three and four digits give longer and longer captions.
        QTest::addColumn<int>("lines");
        QTest::newRow("3") << 3;
        QTest::newRow("500") << 500;
        QTest::newRow("9999") << 9999;
    }

    // The caption must fit inside the contents rect with at least the bar's 78 pixels. QTRY waits
    // for the other buttons to be laid out again after the basket button grows. sideBySide treats
    // a right edge at or past the next button's x as overlap.
    void basketCaptionFits()
    {
        QFETCH(int, lines);
        m_window->basket().setLineCount(lines);
        QAbstractButton *button = m_window->basketButton();
        QCOMPARE(button->text(), shell::BasketState::caption(lines));
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text())
                <= button->contentsRect().width());
        QVERIFY(button->width() >= 78);
        const auto sideBySide = [buttons = m_window->barButtons()] {
            for (qsizetype i = 0; i + 1 < buttons.size(); ++i) {
                if (buttons[i]->geometry().right() >= buttons[i + 1]->x())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(sideBySide());
    }

    void layoutHeights()
    {
        QCOMPARE(m_window->ticker()->height(), 52);
        QCOMPARE(m_window->barButtons().constFirst()->parentWidget()->height(), 72);
        QCOMPARE(m_window->adsColumn()->width(), 185);
        QCOMPARE(m_window->adsColumn()->geometry().right(),
                 m_window->contentHost()->contentsRect().right());
        m_window->setStatusPanel(0, QStringLiteral("CARİ KODU : 120.01"));
        QCOMPARE(m_window->statusPanel(0), QStringLiteral("CARİ KODU : 120.01"));
    }

    // The ticker moves one pixel per 20 ms of its frame clock's time, 50
    // pixels a second as it always has, and paints only the columns a frame
    // uncovers. Stopped, or with no text, it asks the clock for no frames.
    void tickerMovesOnTheFrameClock()
    {
        // A bare 400 by 52 window carries a single ticker, so the hand clock moves nothing else.
        QWidget window;
        window.resize(400, 52);
        testing::HandClock hand(window);
        auto *ticker = new shell::TickerPanel(hand.clock(), &window);
        ticker->setGeometry(window.rect());
        // Starting with no text asks for no frames; setting the text is what puts the ticker on
        // the clock.
        ticker->start();
        QVERIFY(!hand.clock().isMoving(ticker));
        ticker->setHtml(QStringLiteral("<b>Kampanya</b> başladı"));
        QVERIFY(hand.clock().isMoving(ticker));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(hand.clock().isRunning());
        // The entry starts just beyond the right edge: entryLeft equals the width.
        QCOMPARE(ticker->entryLeft(), ticker->width());

        // A second at 25 frames a second.
        for (int frame = 0; frame < 25; ++frame)
            hand.frameAfter(40);
        // 25 frames of 40 ms make 1000 ms. At one pixel per 20 ms that is 50 pixels left.
        QCOMPARE(ticker->entryLeft(), ticker->width() - 50);

        // The repaint clears whatever was due, so the recorder sees only the next frame. That
        // frame's 40 ms move 2 pixels, so only the 2-pixel strip at the right edge, full height,
        // is repainted.
        ticker->repaint(); // whatever was due is painted now
        testing::PaintRecorder paints(ticker);
        hand.frameAfter(40);
        QTRY_VERIFY(!paints.painted().isEmpty());
        QCOMPARE(paints.painted().boundingRect(),
                 QRect(ticker->width() - 2, 0, 2, ticker->height()));

        // Once the entry has left the panel it starts again at the right edge.
        int previous = ticker->entryLeft();
        // Each 20 ms frame moves one pixel. The loop stops when entryLeft goes up, which is the
        // wrap back to the right edge; 5000 steps bound it if no wrap comes.
        for (int step = 0; step < 5000 && ticker->entryLeft() <= previous; ++step) {
            previous = ticker->entryLeft();
            hand.frameAfter(20);
        }
        // previous < 0 shows that the entry had passed the left edge before it came back at the
        // width.
        QVERIFY(previous < 0);
        QCOMPARE(ticker->entryLeft(), ticker->width());

        // Once the ticker is stopped the clock stops running, and even a manual 400 ms frame
        // leaves the entry where it was.
        ticker->stop();
        QVERIFY(!hand.clock().isRunning());
        hand.frameAfter(400);
        QCOMPARE(ticker->entryLeft(), ticker->width());
    }

    // Everything that moves on the main window moves on its clock, which
    // rests while the window is hidden.
    void mainWindowClockRestsWhileHidden()
    {
        // The text gives the main window's clock work; the clock is polled until it runs, then
        // again after the hide until it rests.
        m_window->ticker()->setHtml(QStringLiteral("Yeni ürünler"));
        QTRY_VERIFY(m_window->frameClock().isRunning());
        m_window->hide();
        QTRY_VERIFY(!m_window->frameClock().isRunning());
    }

    void exitAsksAndEndsOnYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Evet") << true;
        QTest::newRow("Hayır") << false;
    }
    // The answer is queued before the click. Exactly one question is asked, with the checked
    // title, text and no icon, and programEnding fires only on a yes. Unlike closing the window,
    // this path leaves Caps Lock as it was.
    void exitAsksAndEndsOnYes()
    {
        QFETCH(bool, yes);
        QSignalSpy ending(m_window.get(), &TB2BMain::programEnding);
        m_dialogs.answerQuestion(yes);
        QTest::mouseClick(buttonByCaption(*m_window, QStringLiteral("Çıkış")), Qt::LeftButton);

        QCOMPARE(m_dialogs.requests().size(), 1);
        const auto question = m_dialogs.requests().constFirst();
        QCOMPARE(question.kind, dialogs::ScriptedDialogService::Kind::Question);
        QCOMPARE(question.title, QStringLiteral("Onay Penceresi"));
        QCOMPARE(question.text, QStringLiteral("Program Kapatılıyor Onaylıyor musunuz?"));
        QCOMPARE(question.icon, dialogs::MessageIcon::None);
        QCOMPARE(ending.size(), yes ? 1 : 0);
        QCOMPARE(m_caps->state, std::optional<bool>(true)); // "Çıkış" leaves Caps Lock alone
    }

    // While the search screen shows, another click returns the same widget, filling the content
    // host. Once it is hidden, a click builds a new one, and the hidden widget is not destroyed.
    void searchScreenReusedWhileShowing()
    {
        m_window->clickSearchButton();
        QPointer<QWidget> first = m_window->embeddedScreen(EmbeddedScreen::Search);
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->parentWidget(), m_window->contentHost());
        QCOMPARE(first->geometry(), m_window->contentHost()->rect());

        m_window->clickSearchButton();
        QCOMPARE(m_window->embeddedScreen(EmbeddedScreen::Search), first.data());

        first->hide();
        m_window->clickSearchButton();
        QWidget *second = m_window->embeddedScreen(EmbeddedScreen::Search);
        QVERIFY(second != first.data());
        QVERIFY(second->isVisible());
        QVERIFY(first); // the hidden one is left alone
    }

    void otherScreensStartAfreshOnEveryClick_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<EmbeddedScreen>("screen");
        QTest::newRow("Kampanya") << QStringLiteral("Kampanya") << EmbeddedScreen::Campaign;
        QTest::newRow("Sepetim") << QStringLiteral("Sepetim") << EmbeddedScreen::Basket;
        QTest::newRow("Cari Hesap Ekstresi")
            << QStringLiteral("Cari Hesap Ekstresi") << EmbeddedScreen::Statement;
        QTest::newRow("Siparişlerim") << QStringLiteral("Siparişlerim") << EmbeddedScreen::MyOrders;
    }
    // A counting factory replaces the registered screen. A second click destroys the showing
    // screen, which is released through deferred deletion, and builds another, so the factory has
    // run twice.
    void otherScreensStartAfreshOnEveryClick()
    {
        QFETCH(QString, caption);
        QFETCH(EmbeddedScreen, screen);
        int made = 0;
        m_window->screens().registerScreen(screen, [&](QWidget *host) {
            ++made;
            return new QWidget(host);
        });
        QAbstractButton *button = buttonByCaption(*m_window, caption);
        QTest::mouseClick(button, Qt::LeftButton);
        QPointer<QWidget> first = m_window->embeddedScreen(screen);
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->geometry(), m_window->contentHost()->rect());
        // Opaque, so no screen underneath shows through it.
        QVERIFY(first->autoFillBackground());

        QTest::mouseClick(button, Qt::LeftButton);
        flushDeletes();
        QCOMPARE(made, 2);
        QVERIFY(!first); // the showing one was destroyed
        QWidget *second = m_window->embeddedScreen(screen);
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->geometry(), m_window->contentHost()->rect());
    }

    // With no factory registered, the button opens a placeholder named "unavailableScreen" whose
    // title is the button's caption.
    void unregisteredScreenSaysSo()
    {
        QTest::mouseClick(buttonByCaption(*m_window, QStringLiteral("Kampanya")), Qt::LeftButton);
        QWidget *page = m_window->embeddedScreen(EmbeddedScreen::Campaign);
        QCOMPARE(page->windowTitle(), QStringLiteral("Kampanya"));
        QCOMPARE(page->objectName(), QStringLiteral("unavailableScreen"));
    }

    void ctrlF11ReplacesTheStatement()
    {
        // A window shortcut fires only in the active window; offscreen
        // activates every window shown, a display server only on request.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Like the statement button: a second Ctrl+F11 destroys the showing statement screen and
        // shows a new one.
        QTest::keyClick(m_window.get(), Qt::Key_F11, Qt::ControlModifier);
        QPointer<QWidget> first = m_window->embeddedScreen(EmbeddedScreen::Statement);
        QVERIFY(first && first->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_F11, Qt::ControlModifier);
        flushDeletes();
        QVERIFY(!first);
        QVERIFY(m_window->embeddedScreen(EmbeddedScreen::Statement)->isVisible());
    }

    // Search and Basket are left showing and MyOrders is hidden. After the resize, which QTRY
    // waits to reach the host, only the showing screens take the host's new rect.
    void showingScreensFollowTheHost()
    {
        m_window->clickSearchButton();
        QTest::mouseClick(buttonByCaption(*m_window, QStringLiteral("Sepetim")), Qt::LeftButton);
        QTest::mouseClick(buttonByCaption(*m_window, QStringLiteral("Siparişlerim")),
                          Qt::LeftButton);
        m_window->embeddedScreen(EmbeddedScreen::MyOrders)->hide();

        m_window->resize(1280, 900);
        QTRY_COMPARE(m_window->contentHost()->width(), 1280);
        const QRect host = m_window->contentHost()->rect();
        QCOMPARE(m_window->embeddedScreen(EmbeddedScreen::Search)->geometry(), host);
        QCOMPARE(m_window->embeddedScreen(EmbeddedScreen::Basket)->geometry(), host);
        QVERIFY(m_window->embeddedScreen(EmbeddedScreen::MyOrders)->geometry() != host);
    }

    // The click does not return until the dialog's modal loop ends. The timer polls from inside
    // that loop, notes the title, stops itself so it polls no more, and rejects the dialog so the
    // click can return.
    void modalButtonsOpenTheirWindow()
    {
        bool shown = false;
        QString title;
        // Polls until the modal loop runs: the click itself lets pending timers run first.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            title = dialog->windowTitle();
            closer.stop();
            dialog->reject();
        });
        closer.start();
        QTest::mouseClick(buttonByCaption(*m_window, QStringLiteral("Banka Hesap Bilgileri")),
                          Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(title, QStringLiteral("Banka Hesap Bilgileri"));
    }

    // Closing ends the program at once: programEnding fires, no question is asked, and Caps Lock
    // is switched off.
    void closingTurnsCapsLockOffWithoutAsking()
    {
        QSignalSpy ending(m_window.get(), &TB2BMain::programEnding);
        m_window->close();
        QCOMPARE(ending.size(), 1);
        QCOMPARE(m_caps->state, std::optional<bool>(false));
        QVERIFY(m_dialogs.requests().isEmpty());
    }

    void capsLockSwitchedOnAtCreation_data()
    {
        QTest::addColumn<std::optional<bool>>("before");
        QTest::addColumn<std::optional<bool>>("after");
        QTest::addColumn<int>("presses");
        // Off is pressed once to turn it on, on is left alone, and an unknown state is neither
        // pressed nor changed.
        QTest::newRow("off") << std::optional<bool>(false) << std::optional<bool>(true) << 1;
        QTest::newRow("already on") << std::optional<bool>(true) << std::optional<bool>(true) << 0;
        QTest::newRow("unknown") << std::optional<bool>() << std::optional<bool>() << 0;
    }
    void capsLockSwitchedOnAtCreation()
    {
        QFETCH(std::optional<bool>, before);
        QFETCH(std::optional<bool>, after);
        QFETCH(int, presses);
        // A separate window on its own fake, built next to the one init made, so the presses
        // counted are only this window's.
        FakeCapsLock caps(before);
        TB2BMain window(folders(), caps);
        QCOMPARE(caps.state, after);
        QCOMPARE(caps.presses, presses);
    }

    // A fresh folder has no cache yet, unlike m_dir. The first window creates the cache folder,
    // and a second window over the same folders leaves a file already in it unchanged.
    void pictureCacheCreatedAndKept()
    {
        QTemporaryDir dir;
        const settings::ProgramFolders fresh(dir.path(), dir.filePath(QStringLiteral("user")));
        FakeCapsLock caps(true);
        {
            TB2BMain window(fresh, caps);
        }
        QVERIFY(QDir(fresh.pictureCacheDir()).exists());

        QFile cached(QDir(fresh.pictureCacheDir()).filePath(QStringLiteral("reklam.jpg")));
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.write("jpeg");
        cached.close();
        {
            TB2BMain window(fresh, caps);
        }
        QVERIFY(cached.open(QIODevice::ReadOnly));
        QCOMPARE(cached.readAll(), QByteArray("jpeg"));
    }

    // Made before the login dialog, the window leaves what only its sight
    // needs until the login is on screen or, at the latest, its own show.
    void appearanceWaitsUntilNeeded_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("after the login's first paint") << false;
        QTest::newRow("shown first") << true;
    }
    void appearanceWaitsUntilNeeded()
    {
        QFETCH(bool, shown);
        // Built and never shown, so the background picture and every button icon stay null. The
        // false row calls completeAppearance directly; both rows then expect the 1006 by 822
        // picture, every icon, the Tahoma 8 design font and a bold demo mark.
        TB2BMain window(folders(), *m_caps);
        const auto *background = window.contentHost()->findChild<shell::PictureView *>();
        QVERIFY(background);
        QVERIFY(background->picture().isNull());
        for (QAbstractButton *button : window.barButtons())
            QVERIFY(button->icon().isNull());

        if (shown)
            window.show();
        else
            window.completeAppearance();

        QCOMPARE(background->picture().size(), QSize(1006, 822));
        for (QAbstractButton *button : window.barButtons())
            QVERIFY2(!button->icon().isNull(), qPrintable(button->text()));
        QCOMPARE(window.font(), widgets::designFont(QStringLiteral("Tahoma"), 8));
        QVERIFY(window.demoMark()->font().bold());
    }

    // The banner is decoded once, on a thread from the start or where it is
    // first needed, and is the same picture either way.
    void bannerDecodedOnce()
    {
        b2b::registerPictures();
        const QImage expected = QImage(QStringLiteral(":/pictures/banner.png"));
        QVERIFY(!expected.isNull());
        // The cache is cleared so no earlier decode is found. The second bannerPicture call
        // returning the same cacheKey shows the pixmap is reused, not decoded again.
        QPixmapCache::clear();
        shell::startDecodingBanner();
        const QPixmap decodedAside = shell::bannerPicture();
        QCOMPARE(decodedAside.toImage(), expected);
        QCOMPARE(shell::bannerPicture().cacheKey(), decodedAside.cacheKey());

        // With the cache cleared again and no decode started, the picture is decoded where it is
        // needed and equals the resource image.
        QPixmapCache::clear();
        QCOMPARE(shell::bannerPicture().toImage(), expected);
    }

    // Work put off until a window is on screen runs once, after its first
    // paint.
    void afterFirstPaintRunsOnce()
    {
        QWidget window;
        window.resize(100, 50);
        int runs = 0;
        bool paintedBefore = false;
        testing::PaintRecorder paints(&window);
        // The callback records whether a paint had reached the window by the time it ran. It must
        // not run before the show, must run once after exposure with a paint already recorded, and
        // must not run again for a later repaint.
        shell::afterFirstPaint(window, [&] {
            ++runs;
            paintedBefore = !paints.painted().isEmpty();
        });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        QVERIFY(paintedBefore);
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestB2BMain)
#include "tst_b2bmain.moc"
