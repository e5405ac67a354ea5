/*
 * Finds a named SQL Server instance's TCP port by asking the server's browser service over UDP.
 * lookUp sends the request byte, the instance name in local 8-bit encoding and a terminating zero,
 * re-asking every second until the deadline. It then hands any reply to fromAnswer, which checks
 * the header and searches the semicolon-separated records for the instance.
 */
#include "instanceport.h"

#include "platform/udpquestion.h"

#include <QStringList>
#include <QtEndian>

namespace b2b::tds {

namespace {

constexpr char kInstanceRequest = 0x04; // one instance, asked of one server
constexpr char kAnswer = 0x05;
constexpr qsizetype kAnswerHeader = 3;
// UDP may lose the question: it is asked again after this long.
constexpr std::chrono::milliseconds kRetry(1000);

} // namespace

std::optional<int> InstancePort::fromAnswer(QByteArrayView answer, const QString &instance)
{
    if (answer.size() < kAnswerHeader || answer[0] != kAnswer)
        return std::nullopt;
    // Bytes 1 and 2 hold the body length, little-endian; a header of 05 2A 00 declares 42 bytes
    // and needs at least 45 in all. Bytes past the body are ignored.
    const quint16 size = qFromLittleEndian<quint16>(answer.data() + 1);
    if (answer.size() < kAnswerHeader + size)
        return std::nullopt;
    // "ServerName;ERP1;InstanceName;B2B;IsClustered;No;Version;16.0.1000.6;tcp;1433;;",
    // one such record for each instance, each ending in ";;".
    const QString text = QString::fromLocal8Bit(answer.sliced(kAnswerHeader, size));
    for (const QString &record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(u';');
        QString name;
        QString tcp;
        // Fields are read as name/value pairs, and a last unpaired field is skipped.
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
            if (fields[i].compare(u"InstanceName", Qt::CaseInsensitive) == 0)
                name = fields[i + 1];
            else if (fields[i].compare(u"tcp", Qt::CaseInsensitive) == 0)
                tcp = fields[i + 1];
        }
        // The first record naming the instance, case-insensitively, decides: without a valid TCP
        // port the result is nothing, and later records are not read.
        if (name.compare(instance, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int port = tcp.toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            return port;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> InstancePort::lookUp(const QString &host, const QString &instance,
                                        std::chrono::steady_clock::time_point deadline,
                                        int browserPort)
{
    const std::optional<QByteArray> answer = platform::askOverUdp(
        host, browserPort, kInstanceRequest + instance.toLocal8Bit() + '\0', deadline, kRetry);
    if (!answer)
        return std::nullopt;
    return fromAnswer(*answer, instance);
}

} // namespace b2b::tds
