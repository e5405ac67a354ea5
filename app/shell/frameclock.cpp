#include "app/shell/frameclock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace b2b::shell {

namespace {

FrameClock::TimeSource monotonicClock()
{
    return [timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }()] { return timer.elapsed(); };
}

} // namespace

FrameClock::FrameClock(QWidget &window, TimeSource now, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_now(now ? std::move(now) : monotonicClock())
{
    // Precise: a frame never comes early, so each one finds whole steps made
    // and the movement is even.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::frame);
    connect(&m_coverage, &platform::WindowCoverage::changed, this, &FrameClock::follow);
    m_window.installEventFilter(this);
}

void FrameClock::setMoving(const QObject *mover, bool moving)
{
    if (moving == isMoving(mover))
        return;
    if (moving) {
        m_movers.insert(mover, connect(mover, &QObject::destroyed, this,
                                       [this, mover] { setMoving(mover, false); }));
    } else {
        disconnect(m_movers.take(mover));
    }
    follow();
}

bool FrameClock::windowCanBeSeen() const
{
    const QWindow *handle = m_window.windowHandle();
    return m_window.isVisible() && !m_window.isMinimized() && handle && handle->isExposed()
           && !m_coverage.isFullyCovered();
}

void FrameClock::watchWindowHandle()
{
    // The window handle comes with the first show; its exposure is what
    // tells a window that is mapped but out of sight.
    if (QWindow *handle = m_window.windowHandle(); handle && handle != m_watchedHandle) {
        m_watchedHandle = handle;
        handle->installEventFilter(this);
    }
    m_coverage.watch(m_window.windowHandle());
}

void FrameClock::follow()
{
    watchWindowHandle();
    const bool run = !m_movers.isEmpty() && windowCanBeSeen();
    if (run == m_timer.isActive())
        return;
    if (run) {
        m_origin = m_now();
        m_stepsGiven = 0;
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void FrameClock::frame()
{
    if (!m_timer.isActive())
        return;
    if (!windowCanBeSeen()) {
        follow();
        return;
    }
    const qint64 made = (m_now() - m_origin) / kStepMilliseconds;
    // Steps beyond the most a frame carries are dropped, not owed.
    const qint64 steps = std::min<qint64>(made - m_stepsGiven, kMostStepsPerFrame);
    m_stepsGiven = made;
    if (steps > 0)
        Q_EMIT advanced(int(steps));
}

bool FrameClock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        watchWindowHandle();
        [[fallthrough]];
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        // Looked at once the event has been dealt with: a widget is visible
        // only after its show event, a window exposed only after its expose.
        QMetaObject::invokeMethod(this, &FrameClock::follow, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace b2b::shell
