// The main window's frame clock: when it gives frames, and how many steps
// of movement each frame carries over time.

#include "app/shell/frameclock.h"
#include "tests/app/handclock.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace b2b;
using shell::FrameClock;

class tst_FrameClock : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<testing::HandClock> m_hand;
    QObject m_mover;

    FrameClock &clock() { return m_hand->clock(); }

    // The steps of each frame at the given times (milliseconds from the
    // clock's start), frames that carry none left out.
    QList<int> stepsAt(const QList<int> &times)
    {
        QSignalSpy advanced(&clock(), &FrameClock::advanced);
        int now = 0;
        for (const int time : times) {
            m_hand->frameAfter(time - now);
            now = time;
        }
        QList<int> steps;
        for (const QList<QVariant> &frame : advanced)
            steps.append(frame.at(0).toInt());
        return steps;
    }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(200, 100);
        m_hand = std::make_unique<testing::HandClock>(*m_window);
    }

    void cleanup()
    {
        m_hand.reset();
        m_window.reset();
    }

    // Frames come only while something moves and the window can be seen.
    void runsWhileSomethingMovesInSight()
    {
        clock().setMoving(&m_mover, true);
        QVERIFY(!clock().isRunning()); // the window is not shown yet

        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(clock().isRunning());

        clock().setMoving(&m_mover, false);
        QVERIFY(!clock().isRunning());
        clock().setMoving(&m_mover, true);
        QVERIFY(clock().isRunning());

        m_window->hide();
        QTRY_VERIFY(!clock().isRunning());
        m_window->show();
        QTRY_VERIFY(clock().isRunning());

        m_window->showMinimized();
        QTRY_VERIFY(!clock().isRunning());
        m_window->showNormal();
        QTRY_VERIFY(clock().isRunning());

        // A mover that goes away asks for nothing any more.
        auto mover = std::make_unique<QObject>();
        clock().setMoving(&m_mover, false);
        clock().setMoving(mover.get(), true);
        QVERIFY(clock().isRunning());
        mover.reset();
        QVERIFY(!clock().isRunning());
    }

    // One step per 20 ms of time, whatever the frames: the speed on screen
    // stays 50 pixels a second. A late frame carries the steps it missed,
    // a stall at most five.
    void stepsFollowTime_data()
    {
        QTest::addColumn<QList<int>>("frames");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("25 frames a second")
            << QList<int>{40, 80, 120, 160} << QList<int>{2, 2, 2, 2};
        QTest::newRow("a frame 1 ms late")
            << QList<int>{40, 81, 120, 160} << QList<int>{2, 2, 2, 2};
        QTest::newRow("a frame 30 ms late")
            << QList<int>{40, 110, 120, 160} << QList<int>{2, 3, 1, 2};
        QTest::newRow("frames closer than a step")
            << QList<int>{10, 30, 35, 40} << QList<int>{1, 1};
        QTest::newRow("a stall of a second")
            << QList<int>{40, 1040, 1080, 1120} << QList<int>{2, 5, 2, 2};
    }

    void stepsFollowTime()
    {
        QFETCH(QList<int>, frames);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        clock().setMoving(&m_mover, true);
        QVERIFY(clock().isRunning());
        QTEST(stepsAt(frames), "steps");
    }

    // Hidden, nothing moves; shown again, the movement goes on from where
    // it was rather than catching up with the time out of sight.
    void nothingMovesOutOfSight()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        clock().setMoving(&m_mover, true);
        QSignalSpy advanced(&clock(), &FrameClock::advanced);

        m_window->hide();
        QTRY_VERIFY(!clock().isRunning());
        m_hand->frameAfter(400);
        QCOMPARE(advanced.size(), 0);

        m_hand->pass(5000);
        m_window->show();
        QTRY_VERIFY(clock().isRunning());
        QCOMPARE(stepsAt({40}), QList<int>{2});
    }
};

QTEST_MAIN(tst_FrameClock)
#include "tst_frameclock.moc"
