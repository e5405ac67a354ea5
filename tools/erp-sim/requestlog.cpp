/*
 * Appends each entry as one compact JSON line to the file that open() set up. With no file open,
 * write() does nothing. Writes hold the mutex and flush at once.
 */
#include "requestlog.h"

#include <QJsonDocument>

namespace b2b::erpsim {

bool RequestLog::open(const QString &path)
{
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void RequestLog::write(const QJsonObject &entry)
{
    if (!m_file.isOpen())
        return;
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    // Serializing before taking the lock keeps the lock held only for the write and flush.
    const std::lock_guard lock(m_mutex);
    m_file.write(line);
    m_file.flush();
}

} // namespace b2b::erpsim
