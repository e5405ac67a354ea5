/*
 * Tests the desktop alert pop-up: its place in the screen corner without taking focus, the
 * stacking of several alerts, the click that reports and closes, and closing by itself once its
 * display time is over. Each test makes alerts on the heap through newAlert and never deletes them
 * itself. cleanup closes whatever DesktopAlert::showing() still lists and then runs the posted
 * deferred deletes, so that no alert from one test is left for the next. The QPointer checks
 * depend on the same rule: a closed alert is gone only after its deferred delete has run.
 */
#include "app/alert/desktopalert.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace b2b;
using alert::DesktopAlert;

class TestDesktopAlert : public QObject {
    Q_OBJECT

private:
    // Every alert gets the same body text, so the tests differ only in the header that they pass.
    static DesktopAlert *newAlert(const QString &header)
    {
        return new DesktopAlert(header, QStringLiteral("Görüntülemek için tıklayınız."));
    }

private Q_SLOTS:
    void cleanup()
    {
        for (DesktopAlert *alert : DesktopAlert::showing())
            alert->close();
        // Closing posts deferred deletes, and these do not run without an event loop; flushing
        // them here destroys the closed alerts before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void showsInTheCornerWithoutTakingFocus()
    {
        QWidget work;
        work.show();
        // The work window is made active first so that the last check can prove the pop-up left
        // the activation where it was.
        work.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&work));

        DesktopAlert *alert = newAlert(QStringLiteral("Velora Oto Şikayet-Önerinizi cevapladı."));
        alert->popUp();
        QVERIFY(alert->isVisible());
        const Qt::WindowFlags flags = alert->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        // The mask strips the hint bits, so the window type on its own must be exactly Tool.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(QApplication::activeWindow(), &work);

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(area.contains(alert->geometry()));
        // The alert sits within 20 pixels of the right and bottom edges of the available area,
        // which is the bottom-right corner with a small margin.
        QVERIFY(area.right() - alert->geometry().right() < 20);
        QVERIFY(area.bottom() - alert->geometry().bottom() < 20);
    }

    void secondAlertStacksAbove()
    {
        DesktopAlert *first = newAlert(QStringLiteral("Birinci"));
        DesktopAlert *second = newAlert(QStringLiteral("İkinci"));
        first->popUp();
        second->popUp();
        // showing() lists the alerts in the order they popped up, oldest first.
        QCOMPARE(DesktopAlert::showing(), QList<DesktopAlert *>({first, second}));
        QCOMPARE(second->geometry().right(), first->geometry().right());
        // The newer alert is right-aligned with the older one and lies wholly above it, so they do
        // not overlap.
        QVERIFY(second->geometry().bottom() < first->geometry().top());
    }

    void clickReportsAndCloses()
    {
        QPointer<DesktopAlert> alert = newAlert(QStringLiteral("Birinci"));
        QSignalSpy clicked(alert.data(), &DesktopAlert::clicked);
        alert->popUp();
        QTest::mouseClick(alert.data(), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        // The click closes the alert, but the QPointer turns null only once this deferred delete
        // has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alert);
        QVERIFY(DesktopAlert::showing().isEmpty());
    }

    void fadesAndClosesByItself()
    {
        QPointer<DesktopAlert> alert = newAlert(QStringLiteral("Birinci"));
        // With a display time of zero the alert starts to go at once; QTRY_VERIFY spins the event
        // loop until the alert has deleted itself.
        alert->setDisplayTime(std::chrono::milliseconds(0));
        alert->popUp();
        QTRY_VERIFY(!alert);
    }
};

QTEST_MAIN(TestDesktopAlert)
#include "tst_desktopalert.moc"
