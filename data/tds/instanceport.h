#pragma once

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <optional>

namespace b2b::tds {

// The TCP port of a named SQL Server instance, as the server's browser
// service (UDP 1434) tells it: the relay connects to the server itself, so
// it asks what db-lib would have asked.
class InstancePort {
public:
    static constexpr int kBrowserPort = 1434;

    // Nothing when the browser does not answer by `deadline` or does not
    // know the instance over TCP.
    static std::optional<int> lookUp(const QString &host, const QString &instance,
                                     std::chrono::steady_clock::time_point deadline,
                                     int browserPort = kBrowserPort);

    // The port of `instance` in the browser's answer (its header included);
    // nothing when the answer is broken or does not name it with a TCP port.
    static std::optional<int> fromAnswer(QByteArrayView answer, const QString &instance);
};

} // namespace b2b::tds
