// The waiting state of a screen: the controls go off at once, the cursor
// and the status line come only when the wait lasts, "İptal" reaches the
// request, and everything is put back afterwards.

#include "widgets/busystate.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;

class tst_BusyState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlsGoOffAtOnceAndTheWaitShowsWhenItLasts()
    {
        QWidget screen;
        auto *search = new QPushButton(u"Arama"_s, &screen);
        auto *details = new QPushButton(u"Ürün  Detayları"_s, &screen);
        details->setEnabled(false); // nothing to show yet
        widgets::BusyState busy(&screen);
        // These are the controls begin turns off; details is already off and must be found that
        // way after end.
        busy.setControls({search, details});
        screen.show();

        busy.begin(widgets::BusyState::queryingText());
        // Right after begin the controls are off, but the status line and wait cursor wait for the
        // delay.
        QVERIFY(!search->isEnabled());
        QVERIFY(!busy.statusLine()->isVisible());
        QCOMPARE(screen.cursor().shape(), Qt::ArrowCursor);

        // QTRY_VERIFY polls until the delayed status line and cursor appear.
        QTRY_VERIFY(busy.statusLine()->isVisible());
        QCOMPARE(busy.statusLabel()->text(), u"Sorgulanıyor…"_s);
        QCOMPARE(screen.cursor().shape(), Qt::WaitCursor);
        QVERIFY(!busy.cancelButton()->isVisible()); // no cancel was offered

        busy.end();
        QVERIFY(search->isEnabled());
        // end puts back each control's own earlier state, so details, off before begin, stays off.
        QVERIFY(!details->isEnabled());
        QVERIFY(!busy.statusLine()->isVisible());
        QCOMPARE(screen.cursor().shape(), Qt::ArrowCursor);
    }

    void aShortWaitShowsNothing()
    {
        QWidget screen;
        widgets::BusyState busy(&screen);
        screen.show();
        busy.begin(widgets::BusyState::sendingText());
        busy.end();
        // Waiting twice kShowAfter after end shows that the delayed display was cancelled, not
        // just late.
        QTest::qWait(int(widgets::BusyState::kShowAfter.count()) * 2);
        QVERIFY(!busy.statusLine()->isVisible());
        QCOMPARE(screen.cursor().shape(), Qt::ArrowCursor);
    }

    void cancelReachesTheRequestOnce()
    {
        QWidget screen;
        widgets::BusyState busy(&screen);
        screen.show();
        int cancels = 0;
        // The second argument is the cancel callback; giving one makes the cancel button appear
        // with the status line.
        busy.begin(widgets::BusyState::queryingText(), [&] { ++cancels; });
        QTRY_VERIFY(busy.cancelButton()->isVisible());
        QCOMPARE(busy.cancelButton()->accessibleName(), u"İptal"_s);
        busy.cancelButton()->click();
        // A second click must not call the callback again.
        busy.cancelButton()->click();
        QCOMPARE(cancels, 1);
    }
};

QTEST_MAIN(tst_BusyState)
#include "tst_busystate.moc"
