#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkReply;

namespace b2b::connection {

// Limits of one fetch of the remote configuration page, so that a slow,
// silent, trickling or oversized answer can never hold the login for long.
struct FetchLimits {
    std::chrono::milliseconds deadline{10000}; // the whole fetch, however the server sends
    qint64 maxBodyBytes = 64 * 1024;           // the page is a few short lines
};

// Fetches the remote configuration page with an HTTP GET.
//
// While it waits, the caller's event loop keeps running: the login dialog
// repaints and its buttons answer, so the dealer can leave the program
// while a page is late. Whatever the dialog does meanwhile must not depend
// on the fetch's outcome; the login dialog disables its database actions.
class PageFetcher {
public:
    explicit PageFetcher(FetchLimits limits);
    ~PageFetcher();
    PageFetcher(const PageFetcher &) = delete;
    PageFetcher &operator=(const PageFetcher &) = delete;

    // The page's body; no value on any failure (no answer, the deadline, a
    // status other than 2xx, a body above the limit, a server whose https
    // identity fails verification), when abort() ended it, or when a fetch
    // is already running.
    std::optional<QByteArray> fetch(const QUrl &url);

    // Ends the running fetch at once, without a value; nothing when none runs.
    void abort();

private:
    FetchLimits m_limits;
    QNetworkReply *m_reply = nullptr; // the running request, if any
    bool m_aborted = false;
};

} // namespace b2b::connection
