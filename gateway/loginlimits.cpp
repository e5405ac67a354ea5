/*
 * Counts failed logins per customer code and per client address, and per dealer the sessions open,
 * each behind its own mutex so all sessions of a gateway can share them. Every read of a login
 * record first drops failures older than the window. A failure that brings the count to the
 * allowed number sets the pause and empties the list. Records with nothing left to remember are
 * erased on the next check. Dealer counts are removed when they fall to zero.
 */
#include "loginlimits.h"

namespace b2b::gateway {

LoginLimits::LoginLimits(int allowed, std::chrono::seconds window, std::chrono::seconds pause)
    : m_allowed(allowed)
    , m_window(window)
    , m_pause(pause)
{}

bool LoginLimits::paused(Record &record, Clock::time_point now) const
{
    // A failure exactly `window` old is still kept; only older ones go.
    while (!record.failures.isEmpty() && now - record.failures.constFirst() > m_window)
        record.failures.removeFirst();
    return now < record.pausedUntil;
}

void LoginLimits::failed(Record &record, Clock::time_point now)
{
    // Prunes first, so the count covers only the window. With allowed 5, the fifth failure inside
    // the window pauses; failures during a pause still count and can push the pause further out.
    paused(record, now);
    record.failures.append(now);
    if (record.failures.size() >= m_allowed) {
        record.pausedUntil = now + m_pause;
        record.failures.clear();
    }
}

bool LoginLimits::paused(QHash<QString, Record> &records, const QString &key,
                         Clock::time_point now) const
{
    const auto found = records.find(key);
    // find rather than operator[]: checking a code never seen creates no record.
    if (found == records.end())
        return false;
    if (paused(*found, now))
        return true;
    // Nothing left to remember: a scan of many codes leaves no trace.
    if (found->failures.isEmpty())
        records.erase(found);
    return false;
}

bool LoginLimits::paused(const QString &code, const QString &address, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    // Both records are checked before combining, so both get pruned and, if empty, erased.
    const bool byCode = paused(m_codes, code, now);
    const bool byAddress = paused(m_addresses, address, now);
    return byCode || byAddress;
}

void LoginLimits::failed(const QString &code, const QString &address, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    // operator[] creates the record on a code's or address's first failure.
    failed(m_codes[code], now);
    failed(m_addresses[address], now);
}

bool DealerSessions::enter(qint64 dealer)
{
    const std::lock_guard lock(m_mutex);
    int &open = m_open[dealer];
    if (open >= m_limit)
        return false;
    ++open;
    return true;
}

void DealerSessions::leave(qint64 dealer)
{
    const std::lock_guard lock(m_mutex);
    // Meant to pair with a successful enter.
    if (--m_open[dealer] <= 0)
        m_open.remove(dealer);
}

} // namespace b2b::gateway
