#pragma once

#include "platform/windowcoverage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;
class QWindow;

namespace b2b::shell {

// The one clock of everything that moves on the main window (the ticker,
// the ads column): all of it moves on the same frame, so that the window is
// painted and sent to the display once per frame for all of it. Frames come
// only while something moves and the window can be seen: none while it is
// hidden, minimised, not exposed or fully covered by other windows, and then
// nothing moves either.
//
// Movement is measured in steps of 20 ms, one pixel each, which sets the
// speed on screen (50 pixels a second); a frame comes every 40 ms and
// carries the steps that time has made since the last one, so a late frame
// does not slow the movement down. After a long stall (a database call on
// this thread) the movement goes on from where it was rather than leaping.
class FrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepMilliseconds = 20;
    static constexpr int kFrameMilliseconds = 40;
    static constexpr int kMostStepsPerFrame = 5;

    // Monotonic milliseconds; the tests pass a clock they set by hand.
    using TimeSource = std::function<qint64()>;

    explicit FrameClock(QWidget &window, TimeSource now = {}, QObject *parent = nullptr);

    // A mover asks for frames while it has something to move.
    void setMoving(const QObject *mover, bool moving);
    bool isMoving(const QObject *mover) const { return m_movers.contains(mover); }

    bool isRunning() const { return m_timer.isActive(); }
    bool windowCanBeSeen() const;

    // One frame, as the timer gives it: moves the movers by the steps made
    // since the last frame. Nothing happens while the clock is not running.
    void frame();

Q_SIGNALS:
    void advanced(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowHandle();
    void follow();

    QWidget &m_window;
    platform::WindowCoverage m_coverage;
    QPointer<QWindow> m_watchedHandle;
    TimeSource m_now;
    QHash<const QObject *, QMetaObject::Connection> m_movers; // to their end
    QTimer m_timer;
    qint64 m_origin = 0;     // when the clock last started
    qint64 m_stepsGiven = 0; // steps handed out since then
};

} // namespace b2b::shell
