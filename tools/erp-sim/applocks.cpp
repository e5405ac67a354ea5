/*
 * Gives each resource name, case folded, to one connection at a time. acquire takes a free name,
 * or one the same owner already holds, at once. Otherwise it waits on m_released until the
 * predicate holds or the wait ends. releaseAll drops every name of an owner and then wakes all
 * waiters.
 */
#include "applocks.h"

#include <chrono>

namespace b2b::erpsim {

namespace {
constexpr int kLongestWaitMs = 60'000;
}

int AppLocks::acquire(const QString &resource, int owner, int timeoutMs)
{
    const QString key = resource.toCaseFolded();
    std::unique_lock lock(m_mutex);
    const auto freeOrMine = [&] {
        const auto it = m_owners.constFind(key);
        return it == m_owners.cend() || *it == owner;
    };
    if (freeOrMine()) {
        m_owners.insert(key, owner);
        return kGranted;
    }
    // A negative time-out becomes 60 seconds. A time-out of 0 only rechecks once and returns
    // kTimedOut when the name is still held.
    const int waitMs = timeoutMs < 0 ? kLongestWaitMs : timeoutMs;
    if (!m_released.wait_for(lock, std::chrono::milliseconds(waitMs), freeOrMine))
        return kTimedOut;
    m_owners.insert(key, owner);
    return kGrantedAfterWaiting;
}

void AppLocks::releaseAll(int owner)
{
    {
        std::lock_guard lock(m_mutex);
        // Locking is released before notify_all, so a woken waiter can take the mutex straight
        // away.
        m_owners.removeIf([owner](auto it) { return it.value() == owner; });
    }
    m_released.notify_all();
}

} // namespace b2b::erpsim
