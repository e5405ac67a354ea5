// The page's fetch as the program reaches it: the plugin b2b_pagefetch,
// loaded from beside this test program with the first page, and with it Qt
// Network, which this program does not link. The page is served over a
// plain socket for that reason.

#include "app/connection/pagefetchplugin.h"
#include "tests/core/mappedlibraries.h"

#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

// Answers one HTTP request on 127.0.0.1 with `body`.
class OnePageServer {
public:
    // The zeroed address has port 0, so the system picks a free loopback port, which getsockname
    // reads back into m_port; a backlog of 1 is enough for the single request, and any failure
    // ends the run with qFatal. The thread starts only once the port is known, taking the body by
    // move.
    explicit OnePageServer(QByteArray body)
        : m_listener(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("no socket to serve the page on");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, body = std::move(body)] { serve(body); });
    }

    // The listener is shut down before the join, so the serving thread is not left waiting in
    // accept when no request ever came.
    ~OnePageServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    OnePageServer(const OnePageServer &) = delete;
    OnePageServer &operator=(const OnePageServer &) = delete;

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/b2b.txt"_s.arg(m_port)); }

private:
    // Accepts one client, reads until the blank line that ends the headers or until the peer stops
    // sending, and ignores what was asked. The answer carries an exact Content-Length and
    // Connection: close; MSG_NOSIGNAL turns a vanished client into an error return instead of a
    // SIGPIPE.
    void serve(const QByteArray &body) const
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        QByteArray request;
        char buffer[1024];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t read = ::recv(client, buffer, sizeof buffer, 0);
            if (read <= 0)
                break;
            request.append(buffer, read);
        }
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body;
        if (::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) < 0)
            qWarning("the page could not be sent");
        ::close(client);
    }

    // Listening socket, owned here and closed by the destructor after the thread is joined.
    int m_listener;
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace

class tst_PageFetchPlugin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing has loaded the plugin yet.
    void noPageLoadsNothing()
    {
        // An empty URL fetches nothing, even after abort; neither library may be mapped
        // afterwards, because a library once loaded stays loaded for the rest of the process.
        connection::PluginPageFetcher fetcher({});
        fetcher.abort();
        QVERIFY(!fetcher.fetch(QUrl()));
        QVERIFY(!testing::isLibraryMapped(u"b2b_pagefetch"_s));
        QVERIFY(!testing::isLibraryMapped(u"libQt6Network"_s));
    }

    // The body comes back byte for byte, CRLFs included, and only now are the plugin and Qt
    // Network mapped.
    void pageComesThroughThePlugin()
    {
        const OnePageServer server("satir 1\r\nsatir 2\r\n");
        connection::PluginPageFetcher fetcher({});
        QCOMPARE(fetcher.fetch(server.url()), std::optional<QByteArray>("satir 1\r\nsatir 2\r\n"));
        QVERIFY(testing::isLibraryMapped(u"b2b_pagefetch"_s));
        QVERIFY(testing::isLibraryMapped(u"libQt6Network"_s));
    }
};

QTEST_GUILESS_MAIN(tst_PageFetchPlugin)
#include "tst_pagefetchplugin.moc"
