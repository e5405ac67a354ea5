#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <mutex>

namespace b2b::gateway {

// Failed logins per customer code and per client address: after `allowed`
// of them within `window`, that code and that address may not log in for
// `pause`, so that nobody can try passwords at speed. Shared by all
// sessions of a gateway.
class LoginLimits {
public:
    using Clock = std::chrono::steady_clock;

    LoginLimits(int allowed, std::chrono::seconds window, std::chrono::seconds pause);

    // Whether a login of the code from the address must wait.
    bool paused(const QString &code, const QString &address, Clock::time_point now);
    void failed(const QString &code, const QString &address, Clock::time_point now);

private:
    struct Record {
        QList<Clock::time_point> failures; // within the window, oldest first
        Clock::time_point pausedUntil;
    };
    bool paused(Record &record, Clock::time_point now) const;
    bool paused(QHash<QString, Record> &records, const QString &key, Clock::time_point now) const;
    void failed(Record &record, Clock::time_point now);

    int m_allowed;
    std::chrono::seconds m_window;
    std::chrono::seconds m_pause;
    std::mutex m_mutex;
    QHash<QString, Record> m_codes;
    QHash<QString, Record> m_addresses;
};

// The sessions each dealer has open, at most `limit` at once.
class DealerSessions {
public:
    explicit DealerSessions(int limit)
        : m_limit(limit)
    {}

    // False when the dealer has its limit open already.
    bool enter(qint64 dealer);
    void leave(qint64 dealer);

private:
    int m_limit;
    std::mutex m_mutex;
    QHash<qint64, int> m_open;
};

} // namespace b2b::gateway
