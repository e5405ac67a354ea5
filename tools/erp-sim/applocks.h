#pragma once

#include <QHash>
#include <QString>
#include <condition_variable>
#include <mutex>

namespace b2b::erpsim {

// The server's application locks (sp_getapplock): one exclusive owner per
// resource name, any other session waiting until it is released or its
// time-out passes. Shared by all connections of a server.
class AppLocks {
public:
    // What sp_getapplock returns.
    static constexpr int kGranted = 0;
    static constexpr int kGrantedAfterWaiting = 1;
    static constexpr int kTimedOut = -1;

    // A negative time-out waits without limit, as on SQL Server; the
    // simulator still gives up after a minute so that a test that forgot a
    // lock ends instead of hanging.
    int acquire(const QString &resource, int owner, int timeoutMs);
    // Ends every lock of the owner: its transaction or its session ended.
    void releaseAll(int owner);

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    QHash<QString, int> m_owners; // resource (case folded) -> connection id
};

} // namespace b2b::erpsim
