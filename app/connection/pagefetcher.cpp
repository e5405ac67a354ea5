#include "app/connection/pagefetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace b2b::connection {

namespace {

std::optional<QByteArray> fetchOnThisThread(const QUrl &url, const FetchLimits &limits)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(limits.transferTimeout.count()));
    // A cached copy could hold an old version number or profile.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);

    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > limits.maxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limits.deadline, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<QByteArray> body;
    if (!tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        body = reply->readAll();
        if (body->size() > limits.maxBodyBytes)
            body.reset();
    }
    delete reply;
    return body;
}

} // namespace

std::optional<QByteArray> fetchPage(const QUrl &url, const FetchLimits &limits)
{
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> body;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { body = fetchOnThisThread(url, limits); }));
    worker->start();
    worker->wait();
    return body;
}

} // namespace b2b::connection
