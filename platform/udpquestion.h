#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace b2b::platform {

// Sends `question` in one UDP datagram to `host` at `port`, asking again
// every `retry` (UDP may lose it either way), and returns the first
// datagram that comes back. Nothing when no answer comes by `deadline`,
// the host is unknown, or the host says that nobody listens at the port.
std::optional<QByteArray> askOverUdp(const QString &host, int port, const QByteArray &question,
                                     std::chrono::steady_clock::time_point deadline,
                                     std::chrono::milliseconds retry);

} // namespace b2b::platform
