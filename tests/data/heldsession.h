#pragma once

#include "data/connection.h"
#include "data/request.h"
#include "tests/data/hold.h"

#include <QObject>
#include <QTest>

namespace b2b::test {

// Holds a connection's session thread, as a slow network holds an answer:
// a job that waits at the door runs first, so every request posted after it
// waits until release(), or until this object goes.
class HeldSession {
public:
    explicit HeldSession(data::Connection &connection)
        : m_worker(connection.worker())
    {
        m_hold.engage();
        m_worker.post([this] { m_hold.pass(); });
    }
    ~HeldSession()
    {
        release();
        // The held job refers to this object: it must be over first.
        m_worker.call([] {});
    }
    HeldSession(const HeldSession &) = delete;
    HeldSession &operator=(const HeldSession &) = delete;

    // The session thread waits at the door (for QTRY_VERIFY).
    bool isHolding() const { return m_hold.waiting() == 1; }
    void release() { m_hold.release(); }

private:
    data::Worker &m_worker;
    Hold m_hold;
};

// Waits until the answers of every request posted before have arrived: the
// session thread answers in the order asked. False when none came in time.
inline bool waitForEarlierAnswers(data::Connection &connection)
{
    QObject probe;
    bool probed = false;
    data::request(
        connection, &probe, [](data::Connection &) {},
        [&probed](data::Answer<data::NoValue> &) { probed = true; });
    return QTest::qWaitFor([&probed] { return probed; });
}

} // namespace b2b::test
