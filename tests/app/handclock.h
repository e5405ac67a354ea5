#pragma once

#include "app/shell/frameclock.h"

#include <QWidget>

namespace b2b::testing {

// A frame clock on a time set by hand, whose frames the case gives: what a
// frame moves is then the same whatever the machine's load. The clock's own
// timer still fires, but finds no time gone by and moves nothing.
class HandClock {
public:
    explicit HandClock(QWidget &window)
        : m_clock(window, [this] { return m_now; })
    {}

    shell::FrameClock &clock() { return m_clock; }
    // `milliseconds` pass, then a frame comes.
    void frameAfter(qint64 milliseconds)
    {
        m_now += milliseconds;
        m_clock.frame();
    }
    // Time passes without a frame.
    void pass(qint64 milliseconds) { m_now += milliseconds; }

private:
    qint64 m_now = 0;
    shell::FrameClock m_clock;
};

} // namespace b2b::testing
