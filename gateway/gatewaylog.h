#pragma once

#include <QFile>
#include <QJsonObject>
#include <mutex>

namespace b2b::gateway {

// The gateway's log: one JSON object a line, flushed as written, shared by
// every session. A refused request gives its time, the session's dealer, a
// digest of what was asked (never the values) and the reason; a failed
// login its code and address; a written order its dealer and number.
class GatewayLog {
public:
    // An empty path keeps no log. Returns false when the file cannot be opened.
    bool open(const QString &path);

    void refused(const QString &dealer, const QString &peer, const QString &request,
                 const QString &reason);
    void loginFailed(const QString &code, const QString &peer, const QString &reason);
    void orderWritten(const QString &dealer, const QString &orderNumber);
    void transactionLeftOpen(const QString &dealer, const QString &peer);

    // The digest that stands for a request's text in the log.
    static QString digest(const QString &request);

private:
    void write(QJsonObject entry);

    std::mutex m_mutex;
    QFile m_file;
};

} // namespace b2b::gateway
