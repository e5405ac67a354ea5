#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <optional>

namespace b2b::connection {

// Limits of one fetch of the remote configuration page, so that a slow,
// silent or oversized answer can never hold the login dialog for long.
struct FetchLimits {
    std::chrono::milliseconds transferTimeout{10000}; // no data for this long ends the fetch
    std::chrono::milliseconds deadline{20000};        // the whole fetch, whatever happens
    qint64 maxBodyBytes = 64 * 1024;                  // the page is a few short lines
};

// Fetches a page with an HTTP GET and returns its body; no value on any
// failure: no answer, a time-out, a status other than 2xx, a body above the
// limit, or a server whose https identity fails verification.
//
// The caller's thread waits without running its event loop, as the
// connection step must: no window repaints and no timer fires meanwhile. The
// request runs on a thread of its own.
std::optional<QByteArray> fetchPage(const QUrl &url, const FetchLimits &limits);

} // namespace b2b::connection
