#pragma once

#include <QFile>
#include <QJsonObject>
#include <mutex>

namespace b2b::erpsim {

// The request log: one JSON object a line, written as each request arrives,
// so that tests and benchmarks can read what the client really sent.
// Shared by all connections. Passwords are never written.
class RequestLog {
public:
    // An empty path keeps no log. Returns false when the file cannot be opened.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    void write(const QJsonObject &entry);

private:
    std::mutex m_mutex;
    QFile m_file;
};

} // namespace b2b::erpsim
