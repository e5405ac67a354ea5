#pragma once

#include "data/sql/databaseerror.h"

#include <condition_variable>
#include <mutex>

namespace b2b::test {

// Holds every command at the door until the test lets it through, as a
// slow network holds its answer: the command waits on the session thread
// while the test goes on. An interrupt ends the waiting command with an error.
class Hold {
public:
    // From now on every command waits.
    void engage()
    {
        const std::lock_guard lock(m_lock);
        m_engaged = true;
    }
    // Lets the waiting commands and all later ones through.
    void release()
    {
        {
            const std::lock_guard lock(m_lock);
            m_engaged = false;
        }
        m_changed.notify_all();
    }
    // Lets exactly one waiting (or the next) command through.
    void releaseOne()
    {
        {
            const std::lock_guard lock(m_lock);
            ++m_passes;
        }
        m_changed.notify_all();
    }
    // The number of commands waiting now.
    int waiting() const
    {
        const std::lock_guard lock(m_lock);
        return m_waiting;
    }
    void interrupt()
    {
        {
            const std::lock_guard lock(m_lock);
            m_interrupted = m_waiting > 0;
        }
        m_changed.notify_all();
    }
    int interrupts() const
    {
        const std::lock_guard lock(m_lock);
        return m_interruptCalls;
    }
    // The commands releaseOne() has let through so far.
    int releasedOne() const
    {
        const std::lock_guard lock(m_lock);
        return m_releasedOne;
    }

    // On the session thread, at each command.
    void pass()
    {
        std::unique_lock lock(m_lock);
        if (!m_engaged && m_passes == 0)
            return;
        ++m_waiting;
        m_changed.wait(lock, [this] { return !m_engaged || m_passes > 0 || m_interrupted; });
        --m_waiting;
        if (m_interrupted) {
            m_interrupted = false;
            ++m_interruptCalls;
            throw sql::DatabaseError(QStringLiteral("kesildi"));
        }
        if (m_passes > 0) {
            --m_passes;
            ++m_releasedOne;
        }
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_engaged = false;
    bool m_interrupted = false;
    int m_passes = 0;
    int m_waiting = 0;
    int m_interruptCalls = 0;
    int m_releasedOne = 0;
};

} // namespace b2b::test
