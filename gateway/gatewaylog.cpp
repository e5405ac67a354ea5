/*
 * Writes the gateway's events as compact JSON lines, each stamped with the UTC time in ISO form
 * with milliseconds. Every event method builds an object and hands it to write(), which serialises
 * it and flushes under a mutex. Until open() succeeds with a path, write() drops every entry.
 */
#include "gatewaylog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace b2b::gateway {

bool GatewayLog::open(const QString &path)
{
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

QString GatewayLog::digest(const QString &request)
{
    // The first 16 hex digits (64 bits) of the SHA-256 of the UTF-8 text, so equal requests share
    // a digest without the text itself being logged.
    return QString::fromLatin1(
        QCryptographicHash::hash(request.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

void GatewayLog::refused(const QString &dealer, const QString &peer, const QString &request,
                         const QString &reason)
{
    write({{u"event"_s, u"refused"_s},
           {u"dealer"_s, dealer},
           {u"peer"_s, peer},
           {u"digest"_s, digest(request)},
           {u"reason"_s, reason}});
}

void GatewayLog::loginFailed(const QString &code, const QString &peer, const QString &reason)
{
    write({{u"event"_s, u"login failed"_s},
           {u"dealer"_s, code},
           {u"peer"_s, peer},
           {u"reason"_s, reason}});
}

void GatewayLog::orderWritten(const QString &dealer, const QString &orderNumber)
{
    write({{u"event"_s, u"order"_s}, {u"dealer"_s, dealer}, {u"order"_s, orderNumber}});
}

void GatewayLog::transactionLeftOpen(const QString &dealer, const QString &peer)
{
    // Logged as a refused event with a fixed reason and no digest.
    write({{u"event"_s, u"refused"_s},
           {u"dealer"_s, dealer},
           {u"peer"_s, peer},
           {u"reason"_s, u"the session ended with its transaction open: rolled back"_s}});
}

void GatewayLog::write(QJsonObject entry)
{
    entry.insert(u"time"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const std::lock_guard lock(m_mutex);
    if (!m_file.isOpen())
        return;
    m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    // Flushed at once, so each line is on disk before the next event is written.
    m_file.flush();
}

} // namespace b2b::gateway
