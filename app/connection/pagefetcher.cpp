#include "app/connection/pagefetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace b2b::connection {

PageFetcher::PageFetcher(FetchLimits limits)
    : m_limits(limits)
{}

PageFetcher::~PageFetcher()
{
    abort();
}

std::optional<QByteArray> PageFetcher::fetch(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty() || m_reply)
        return std::nullopt;

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // A cached copy could hold an old version number or profile.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);

    QNetworkReply *reply = network.get(request);
    m_reply = reply;
    m_aborted = false;
    QEventLoop loop;
    bool tooLarge = false;
    const auto refuseAbove = [&](qint64 bytes) {
        if (bytes > m_limits.maxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseAbove(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64) { refuseAbove(received); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // One timer for the whole fetch: a server that sends a byte now and then
    // never lets a time-out between two reads expire.
    QTimer::singleShot(m_limits.deadline, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();
    // The loop also ends when the application quits; the request goes with it.
    if (!reply->isFinished())
        reply->abort();
    m_reply = nullptr;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<QByteArray> body;
    if (!m_aborted && !tooLarge && reply->error() == QNetworkReply::NoError && status >= 200
        && status < 300) {
        body = reply->readAll();
        if (body->size() > m_limits.maxBodyBytes)
            body.reset();
    }
    delete reply;
    return body;
}

void PageFetcher::abort()
{
    if (!m_reply)
        return;
    m_aborted = true;
    m_reply->abort();
}

} // namespace b2b::connection
