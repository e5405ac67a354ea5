// The connection step against a small HTTP server on the loopback interface.
// The server runs on a thread of its own because the step blocks the
// calling thread while it fetches, as it does in the program.

#include "app/connection/connectionstep.h"
#include "app/connection/pagefetcher.h"
#include "core/codec/sixbit.h"
#include "core/dialogs/dialogservice.h"
#include "core/locale/turkishformat.h"
#include "data/backendfactory.h"
#include "data/connection.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoschema.h"
#include "data/sql/databaseerror.h"
#include "data/sqlite/sqlitebackend.h"
#include "tests/data/hold.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;
using connection::ConnectionStep;
using connection::ProfileSource;
using sql::ConnectionProfile;

namespace {

// Each mode sets how PageServer answers the next complete request. Page and NotFound send the body
// with status 200 or 404. Silent reads the request and never answers. Trickle sends headers and
// then one byte every 50 ms. Unreachable is not handled on its own and would be answered with 200;
// the tests that use it aim at unreachableUrl() rather than at this server.
enum class Serve { Page, Silent, Trickle, NotFound, Unreachable };

// The test thread only calls answer() and url(). run() owns the listening socket and the
// connections on this thread's event loop, so the server keeps answering while the test thread is
// blocked inside the step.
class PageServer : public QThread {
public:
    PageServer()
    {
        start();
        // Blocks until run() has listened and stored m_port. Without it, url() could be read while
        // the port is still 0.
        m_ready.acquire();
    }
    ~PageServer() override
    {
        // quit() ends exec() in run(), and wait() joins the thread, so the QTcpServer on run()'s
        // stack and its sockets are destroyed before m_mutex and the other members go away.
        quit();
        wait();
    }

    void answer(Serve mode, const QByteArray &body)
    {
        // Each request reads the mode and body under the same mutex once its headers are complete.
        // A change here therefore applies to the next request that is answered.
        QMutexLocker lock(&m_mutex);
        m_mode = mode;
        m_body = body;
    }

    // m_port is written on the server thread before m_ready is released, and the constructor
    // acquires it, so any caller sees the bound port.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/b2b.txt").arg(m_port)); }

protected:
    void run() override
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, so runs do not depend on a fixed port being
        // free.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        // The server object is the context, so the lambda runs on this thread. The loop drains
        // every pending connection, since one signal can stand for several.
        connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // The socket is the context, so the handler goes away with the connection.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Waits until the blank line that ends the request headers has arrived. peek()
                    // leaves the bytes buffered, so a later readyRead sees the whole request.
                    // Request bodies are not read.
                    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    QMutexLocker lock(&m_mutex);
                    if (m_mode == Serve::Silent)
                        return; // keeps the connection open and says nothing
                    // At 1 byte per 50 ms, the 4000 announced bytes would take 200 s. That is far
                    // past the 500 ms and 1000 ms deadlines the tests use, and every pause stays
                    // short.
                    if (m_mode == Serve::Trickle) {
                        // A byte now and then: no pause is long, the page never ends.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n");
                        // The timer is parented to the socket, so it stops and is deleted when the
                        // connection is.
                        auto *drip = new QTimer(socket);
                        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("A"); });
                        drip->start(50);
                        return;
                    }
                    // Every mode except NotFound that reaches this point, Unreachable included, is
                    // answered with 200.
                    const QByteArray status =
                        m_mode == Serve::NotFound ? "404 Not Found" : "200 OK";
                    // Content-Length matches the body, so the client knows where the page ends.
                    // Connection: close and the disconnect after the write end the exchange once
                    // the bytes are flushed.
                    socket->write("HTTP/1.1 " + status
                                  + "\r\nContent-Type: text/html\r\n"
                                    "Connection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
        // Released only after listen() and the connection handler are in place. exec() then serves
        // until the destructor calls quit().
        m_ready.release();
        exec();
    }

private:
    // Starts at zero, so the constructor's acquire waits for the single release in run().
    QSemaphore m_ready;
    quint16 m_port = 0;
    // Guards m_mode and m_body, which the test thread writes and the server thread reads.
    QMutex m_mutex;
    Serve m_mode = Serve::Page;
    QByteArray m_body;
};

// A port nobody listens on.
QUrl unreachableUrl()
{
    // Binding to port 0 gets a free port, and closing it right away leaves nothing listening
    // there. A fetch of this URL is then expected to be refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/b2b.txt").arg(port));
}

// The SQL Server of a configured fallback connection; the test serves it
// from an embedded file.
const QString kFallbackServer = QStringLiteral("erp.fallback.example,1433");
// Set once in initTestCase and read by testBackend. testBackend is a plain function handed to
// data::Connection, so it cannot carry this path itself.
QString g_fallbackServerFile;

// Embedded databases open, and so does the fallback server; any other
// server address stands for a SQL Server that cannot be reached.
std::unique_ptr<sql::Backend> testBackend(const ConnectionProfile &profile,
                                          const sql::BackendOptions &options)
{
    // The fallback SQL Server address is served from the embedded fallback file. The profile
    // passed on carries only that file, with empty database, user and password.
    if (profile.server == kFallbackServer) {
        return data::createBackend(
            {ConnectionProfile::embeddedScheme() + g_fallbackServerFile, {}, {}, {}}, options);
    }
    // demoOnlyWithoutAPage expects this exact text, server included, inside the step's error
    // message.
    if (!profile.isEmbedded())
        throw sql::DatabaseError(QStringLiteral("Sunucuya ulaşılamadı: ") + profile.server);
    // Embedded profiles reach the real factory unchanged.
    return data::createBackend(profile, options);
}

// An ERP database file: the demo schema, without data.
void createErpDatabase(const QString &path)
{
    // The file is created empty and then given the demo schema through the demo catalog. The
    // result is a valid ERP database with no rows.
    sqlite::SqliteBackend::createEmpty(path);
    sqlite::SqliteBackend db(path, demo::demoCatalog());
    db.open();
    demo::createDemoSchema(db);
}

// Each value is encoded with SixBitEncode and converted to Latin-1, then the results are joined.
// No separator follows the last value. Joined with "<br>" alone, the whole page is one line, since
// pageLines does not break on <br> by itself.
QByteArray page(const QStringList &values, const QByteArray &separator = "\r\n")
{
    QList<QByteArray> lines;
    for (const QString &value : values)
        lines.append(codec::SixBitEncode(value).toLatin1());
    return lines.join(separator);
}

} // namespace

// Tests ConnectionStep against embedded SQLite files, a loopback page server, and recorded program
// callbacks. The work happens mostly in run(), where each data row names the page, the settings
// file and the expected outcome.
class TestConnectionStep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds four ERP databases. Each profile names its embedded file as server, the name plus
    // "DB" as database, and a fixed user and password.
    void initTestCase()
    {
        for (const QString &name : {u"page"_s, u"file"_s, u"fallback"_s, u"demo"_s}) {
            const QString path = m_dir.filePath(name + u".sqlite"_s);
            createErpDatabase(path);
            m_profiles.insert(name, {ConnectionProfile::embeddedScheme() + path, name + u"DB"_s,
                                     u"kullanıcı"_s, u"parola"_s});
        }
        // The installation's fallback is a SQL Server of its own.
        g_fallbackServerFile = m_profiles.value(u"fallback"_s).embeddedPath();
        m_profiles[u"fallback"_s].server = kFallbackServer;
        // Used by the last row of demoOnlyWithoutAPage as an SQLite file that is not an ERP
        // database.
        sqlite::SqliteBackend::createEmpty(m_dir.filePath(u"empty.sqlite"_s));
        m_workDir = m_dir.filePath(u"program/work"_s);
        // Also creates the program folder, which holds the settings file and the updater. The
        // environment names the settings file as work/../norvik.ini, which is norvikPath().
        QDir().mkpath(m_workDir);
    }

    void init()
    {
        // The dotLocale row switches the default locale, so every test starts again from the
        // Turkish one. The titles checked in demoOnlyWithoutAPage rely on its "2,73".
        QLocale::setDefault(locale::turkishLocale());
        // Files written by an earlier row must not change the next row's outcome.
        QFile::remove(norvikPath());
        QFile::remove(updaterPath());
    }

    void cleanupTestCase() { QLocale::setDefault(locale::turkishLocale()); }

    void run_data()
    {
        // Holds a Serve value as an int.
        QTest::addColumn<int>("serve");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("norvik"); // empty: no settings file
        QTest::addColumn<bool>("updaterPresent");
        QTest::addColumn<bool>("dotLocale");
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("version");
        QTest::addColumn<QStringList>("started"); // the updater's arguments, if started
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("ended");

        // Line order on the page: program name, server, database, password, user, version, then an
        // argument string. Password comes before user.
        const ConnectionProfile p = pageProfile();
        const QStringList lines = {u"Velora"_s, p.server,  p.database,       p.password,
                                   p.user,      u"2.73"_s, u"--kaynak web"_s};
        // Copies the lines with the one at the given index replaced. with(5, "2.74") changes only
        // the version.
        auto with = [&lines](int line, const QString &value) {
            QStringList changed = lines;
            changed[line] = value;
            return changed;
        };
        const ConnectionProfile f = m_profiles.value(u"file"_s);
        // Settings file naming the "file" profile's server and database, with the user name given
        // as raw bytes.
        const QByteArray norvik = "[SQL]\r\nServer=" + f.server.toUtf8()
                                  + "\r\nData=" + f.database.toUtf8()
                                  + "\r\nUsername=kullan\xFD\x63\xFD\r\n" + "Pass=parola\r\n";
        const QString updaterMissing = u"Güncelleştirme programı mevcut değil. Lütfen Velora Oto "
                                       "yetkilisi ile iletişime geçiniz."_s;
        const QStringList none;
        // ProfileSource and Serve as ints, to match the int columns and result.source.
        const int page = int(ProfileSource::Page);
        const int file = int(ProfileSource::SettingsFile);
        const int fallback = int(ProfileSource::Fallback);
        const int ok = int(Serve::Page);

        // Columns: serve, body, settings file, updater present, dot locale, expected source,
        // expected version, updater arguments, dialog messages, and whether the program ended.
        QTest::newRow("normal page") << ok << ::page(lines) << QByteArray() << false << false
                                     << page << 2.73 << none << none << false;
        QTest::newRow("lines ending in <br>")
            << ok << ::page(lines, "<br>\n") << QByteArray() << false << false << page << 2.73
            << none << none << false;
        // With only "<br>" between values the page is a single line, so the step falls back.
        // Whenever the page is not used, the rows expect version 2.73.
        QTest::newRow("only <br> between values: one line")
            << ok << ::page(lines, "<br>") << QByteArray() << false << false << fallback << 2.73
            << none << none << false;
        // Each value is followed by a space. pageLines keeps such blanks, yet this row still
        // expects the page profile.
        QTest::newRow("trailing blank after values")
            << ok << ::page(lines, " \r\n") << QByteArray() << false << false << page << 2.73
            << none << none << false;
        // The page's 2.74 is newer than 2.73 and the updater exists. The updater gets "Velora",
        // "Oto", the program file name, and the split argument line "--kaynak web". The program
        // then ends.
        QTest::newRow("newer version, updater present")
            << ok << ::page(with(5, u"2.74"_s)) << QByteArray() << true << false << page << 2.74
            << QStringList{u"Velora"_s, u"Oto"_s, u"tst_connectionstep"_s, u"--kaynak"_s, u"web"_s}
            << none << true;
        // The version is newer but no updater is present. No arguments are recorded, the message
        // is shown once, and the program still ends.
        QTest::newRow("newer version, no updater")
            << ok << ::page(with(5, u"3"_s)) << QByteArray() << false << false << page << 3.0
            << none << QStringList{updaterMissing} << true;
        // A six-line page has no argument line. The row expects the program to end with no
        // arguments recorded.
        QTest::newRow("newer version, six lines, updater present")
            << ok << ::page(with(5, u"2.74"_s).mid(0, 6)) << QByteArray() << true << false << page
            << 2.74 << none << none << true;
        // An older version on the page is reported, but no update is started.
        QTest::newRow("older version") << ok << ::page(with(5, u"2.5"_s)) << QByteArray() << true
                                       << false << page << 2.5 << none << none << false;
        QTest::newRow("settings file overrides the page profile")
            << ok << ::page(lines) << norvik << false << false << file << 2.73 << none << none
            << false;
        QTest::newRow("settings file without Server: its connect fails")
            << ok << ::page(lines) << QByteArray("[SQL]\r\nData=x\r\n") << false << false
            << fallback << 2.73 << none << none << false;
        // The length is given explicitly because the bytes start with a NUL, which would end a
        // C-string literal at once.
        QTest::newRow("settings file is garbage: no server")
            << ok << ::page(lines) << QByteArray("\0\xFF\x80garbage", 10) << false << false
            << fallback << 2.73 << none << none << false;
        // The page cannot be fetched, so the settings file is not used and the fallback connects.
        QTest::newRow("page unreachable, settings file present: fallback")
            << int(Serve::Unreachable) << QByteArray() << norvik << true << false << fallback
            << 2.73 << none << none << false;
        QTest::newRow("page never answers")
            << int(Serve::Silent) << ::page(lines) << QByteArray() << false << false << fallback
            << 2.73 << none << none << false;
        QTest::newRow("page not found")
            << int(Serve::NotFound) << ::page(lines) << QByteArray() << false << false << fallback
            << 2.73 << none << none << false;
        // Seven lines that do not decode as the expected values.
        QTest::newRow("garbage page")
            << ok << QByteArray("<html>\x01\xFF\xFE garbage\r\n\r\n\r\n\r\n\r\n\r\n")
            << QByteArray() << true << false << fallback << 2.73 << none << none << false;
        QTest::newRow("version not a number")
            << ok << ::page(with(5, u"2.7x"_s)) << QByteArray() << true << false << fallback << 2.73
            << none << none << false;
        // The environment caps the body at 4096 bytes, and 8192 extra bytes exceed that cap.
        QTest::newRow("page larger than the limit")
            << ok << ::page(lines) + "\r\n" + QByteArray(8192, 'A') << QByteArray() << false
            << false << fallback << 2.73 << none << none << false;
        // testBackend throws for any server other than an embedded file or the fallback address.
        QTest::newRow("page server unreachable by its profile")
            << ok << ::page(with(1, u"sql.example,1433"_s)) << QByteArray() << false << false
            << fallback << 2.73 << none << none << false;
        // Switches the default locale to C before the step runs, and expects the page to be
        // rejected.
        QTest::newRow("'.' as decimal separator: 2,74 is no number")
            << ok << ::page(with(5, u"2.74"_s)) << QByteArray() << true << true << fallback << 2.73
            << none << none << false;
    }

    void run()
    {
        QFETCH(int, serve);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, norvik);
        QFETCH(bool, updaterPresent);
        QFETCH(bool, dotLocale);
        QFETCH(int, source);
        QFETCH(double, version);

        // A new server per row, so no mode or body carries over between rows.
        PageServer server;
        server.answer(Serve(serve), body);
        if (!norvik.isEmpty())
            writeFile(norvikPath(), norvik);
        if (updaterPresent)
            writeFile(updaterPath(), "#!/bin/sh\n");
        if (dotLocale)
            QLocale::setDefault(QLocale::c());

        data::Connection connection(&testBackend);
        connection.setReconnectPolicy({1, std::chrono::milliseconds(1)});
        Recorder record;
        // The Unreachable rows point the step at a closed port instead of the server.
        ConnectionStep step(
            connection,
            environment(serve == int(Serve::Unreachable) ? unreachableUrl() : server.url(),
                        record));
        // The scripted service collects the messages the step shows, which are compared with the
        // "messages" column.
        dialogs::ScriptedDialogService dialogs;
        dialogs::ScopedDialogService scope(dialogs);

        const connection::StepResult result = step.run();

        QCOMPARE(int(result.source), source);
        QCOMPARE(result.version, version);
        QVERIFY(connection.isOpen());
        // The profile expected to be connected follows from the reported source.
        const ConnectionProfile expected =
            source == int(ProfileSource::Page)
                ? pageProfile()
                : m_profiles.value(source == int(ProfileSource::SettingsFile) ? u"file"_s
                                                                              : u"fallback"_s);
        QCOMPARE(connection.profile(), expected);
        // The test's page and settings file name embedded files: demo databases.
        QCOMPARE(result.demo, expected.isEmbedded());
        // Exactly one title is set. For example, version 2.73 in the Turkish locale gives "Velora
        // Oto B2B v2,73", with " - DEMO" added for demo connections.
        QCOMPARE(record.titles, QStringList{u"Velora Oto B2B v"_s + locale::formatShortest(version)
                                            + (result.demo ? u" - DEMO"_s : QString())});
        QTEST(record.started, "started");
        QTEST(dialogs.messages(), "messages");
        QTEST(record.ended, "ended");
        QTEST(result.programEnded, "ended");
    }

    // The page is unreachable and the fallback names a server testBackend rejects. The
    // DatabaseError reaches the caller, and neither a title nor the end of the program comes
    // first.
    void failedFallbackReachesTheCaller()
    {
        data::Connection connection(&testBackend);
        connection.setReconnectPolicy({1, std::chrono::milliseconds(1)});
        Recorder record;
        ConnectionStep::Environment env = environment(unreachableUrl(), record);
        env.fallbackProfile = {u"sql.example"_s, u"ERP"_s, u"sa"_s, u"x"_s};
        ConnectionStep step(connection, env);
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, step.run());
        QVERIFY(record.titles.isEmpty());
        QVERIFY(!record.ended);
        QVERIFY(!connection.isOpen());
    }

    // The embedded demo database stands in only where no page is configured:
    // a real installation whose page or server fails says so, and the demo,
    // wherever it is used, is marked in the titles.
    void demoOnlyWithoutAPage_data()
    {
        // -1 is not a Serve. The test maps it to an empty page URL.
        QTest::addColumn<int>("serve"); // -1: no page configured
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("connected");    // the profile in use; empty: the step throws
        QTest::addColumn<QString>("reason");       // the cause named by the thrown message
        QTest::addColumn<QString>("norvikServer"); // empty: no settings file

        const ConnectionProfile p = pageProfile();
        const ConnectionProfile d = m_profiles.value(u"demo"_s);
        const QStringList lines = {u"Velora"_s, p.server, p.database,
                                   p.password,  p.user,   u"2.73"_s};
        QStringList demoLines = lines;
        demoLines[1] = d.server;
        QStringList deadServer = lines;
        deadServer[1] = u"sql.example,1433"_s;
        const int ok = int(Serve::Page);

        // Only with no page configured does the demo database stand in without an error.
        QTest::newRow("no page configured: the demo")
            << -1 << QByteArray() << u"demo"_s << u"demo"_s << QString() << QString();
        QTest::newRow("page unreachable, demo fallback: reported")
            << int(Serve::Unreachable) << QByteArray() << u"demo"_s << QString()
            << u"Yapılandırma sayfası (%1) alınamadı."_s << QString();
        QTest::newRow("page never answers, demo fallback: reported")
            << int(Serve::Silent) << QByteArray() << u"demo"_s << QString()
            << u"Yapılandırma sayfası (%1) alınamadı."_s << QString();
        QTest::newRow("garbage page, demo fallback: reported")
            << ok << QByteArray("<html>garbage</html>") << u"demo"_s << QString()
            << u"Yapılandırma sayfası (%1) beklenen biçimde değil."_s << QString();
        // The reason quotes testBackend's own message after the step's prefix.
        QTest::newRow("page's server unreachable, demo fallback: reported")
            << ok << page(deadServer) << u"demo"_s << QString()
            << u"Veritabanına bağlanılamadı: Sunucuya ulaşılamadı: sql.example,1433"_s << QString();
        QTest::newRow("page unreachable, server fallback")
            << int(Serve::Unreachable) << QByteArray() << u"fallback"_s << u"fallback"_s
            << QString() << QString();
        QTest::newRow("page names the demo database")
            << ok << page(demoLines) << u"demo"_s << u"demo"_s << QString() << QString();
        const QString empty = m_dir.filePath(u"empty.sqlite"_s);
        // The settings file names the empty SQLite file, and the step reports it as not an ERP
        // database.
        QTest::newRow("settings file names an empty SQLite file, demo fallback: reported")
            << ok << page(lines) << u"demo"_s << QString()
            << u"Veritabanına bağlanılamadı: "_s + empty + u" dosyası bir ERP veritabanı değil."_s
            << ConnectionProfile::embeddedScheme() + empty;
    }

    void demoOnlyWithoutAPage()
    {
        QFETCH(int, serve);
        QFETCH(QByteArray, body);
        QFETCH(QString, fallback);
        QFETCH(QString, connected);
        QFETCH(QString, reason);
        QFETCH(QString, norvikServer);
        if (!norvikServer.isEmpty())
            writeFile(norvikPath(), "[SQL]\r\nServer=" + norvikServer.toUtf8() + "\r\n");

        PageServer server;
        // max() keeps -1 out of the Serve conversion. The server is then started but not used.
        server.answer(Serve(std::max(serve, 0)), body);
        const QUrl url = serve < 0                          ? QUrl()
                         : serve == int(Serve::Unreachable) ? unreachableUrl()
                                                            : server.url();
        data::Connection connection(&testBackend);
        connection.setReconnectPolicy({1, std::chrono::milliseconds(1)});
        Recorder record;
        ConnectionStep::Environment env = environment(url, record);
        env.fallbackProfile = m_profiles.value(fallback);
        ConnectionStep step(connection, env);

        // An empty "connected" means the step must throw. The expected message is the fixed
        // prefix, the reason with %1 replaced by the page URL, and the fixed advice text.
        if (connected.isEmpty()) {
            try {
                step.run();
                QFAIL("the failure was not reported");
            } catch (const sql::DatabaseError &error) {
                QCOMPARE(error.message(),
                         u"Velora Oto sunucusuna bağlanılamadı. "_s
                             + (reason.contains(u"%1") ? reason.arg(url.toDisplayString()) : reason)
                             + u"\nLütfen internet bağlantınızı kontrol edip tekrar deneyiniz; "
                               "sorun sürerse Velora Oto yetkilisi ile iletişime geçiniz."_s);
            }
            // A failure must not leave the demo connected in place of the installation's own
            // database.
            QVERIFY(connection.profile() != m_profiles.value(u"demo"_s));
            QVERIFY(record.titles.isEmpty());
            return;
        }
        const connection::StepResult result = step.run();
        const bool demo = connected == u"demo";
        QCOMPARE(connection.profile().server, m_profiles.value(connected).server);
        QVERIFY(connection.isOpen());
        QCOMPARE(result.demo, demo);
        QCOMPARE(record.titles,
                 QStringList{demo ? u"Velora Oto B2B v2,73 - DEMO"_s : u"Velora Oto B2B v2,73"_s});
    }

    // An embedded database file named by the settings must be one of the
    // ERP's; only the default demo location is ever created.
    void embeddedFileMustBeAnErpDatabase_data()
    {
        QTest::addColumn<QString>("file");    // what lies at the configured path
        QTest::addColumn<QString>("message"); // %1: the path; empty: connected

        QTest::newRow("empty file") << u"empty"_s << u"%1 dosyası bir ERP veritabanı değil."_s;
        QTest::newRow("another program's database")
            << u"foreign"_s << u"%1 dosyası bir ERP veritabanı değil."_s;
        QTest::newRow("missing file, its folder there")
            << u"missing"_s << u"Veritabanı dosyası bulunamadı: %1"_s;
        QTest::newRow("missing folder")
            << u"no folder"_s << u"Veritabanı dosyasının klasörü bulunamadı: %1"_s;
        QTest::newRow("ERP database") << u"erp"_s << QString();
        QTest::newRow("default demo location, missing: made") << u"default"_s << QString();
    }

    void embeddedFileMustBeAnErpDatabase()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // All cases use the same file name in a fresh folder. "missing" leaves it absent, "no
        // folder" moves it into an absent "yok" folder, and "default" makes it the demo location
        // itself.
        QString path = dir.filePath(u"erp.sqlite"_s);
        if (file == u"empty") {
            sqlite::SqliteBackend::createEmpty(path);
        } else if (file == u"foreign") {
            sqlite::SqliteBackend::createEmpty(path);
            sqlite::SqliteBackend db(path, nullptr);
            db.open();
            db.exec(u"CREATE TABLE NOTES (ID INTEGER, TEXT VARCHAR(50))"_s);
        } else if (file == u"no folder") {
            path = dir.filePath(u"yok/erp.sqlite"_s);
        } else if (file == u"erp") {
            createErpDatabase(path);
        } else if (file == u"default") {
            path = dir.filePath(u"demo-erp.sqlite"_s);
        }
        // Snapshot used afterwards to prove that a failed step neither created nor changed the
        // file.
        const QFileInfo before(path);

        data::Connection connection(&testBackend);
        connection.setReconnectPolicy({1, std::chrono::milliseconds(1)});
        Recorder record;
        // With an empty page URL, the step goes straight to the fallback profile that names the
        // file.
        ConnectionStep::Environment env = environment(QUrl(), record);
        env.fallbackProfile = {ConnectionProfile::embeddedScheme() + path, {}, {}, {}};
        env.demoDatabasePath = dir.filePath(u"demo-erp.sqlite"_s);
        ConnectionStep step(connection, env);

        if (message.isEmpty()) {
            QVERIFY(step.run().demo);
            QVERIFY(connection.isOpen());
            // In the "default" row the file did not exist before, so this confirms the step
            // created it at the demo location.
            QVERIFY(QFileInfo(path).isFile());
            return;
        }
        // The message shows native separators. When the folder is missing, it names the folder
        // rather than the file.
        const QString shown =
            QDir::toNativeSeparators(file == u"no folder" ? QFileInfo(path).absolutePath() : path);
        // The first run checks the exception type, and the second checks its message. A repeated
        // run must fail the same way.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, step.run());
        try {
            step.run();
        } catch (const sql::DatabaseError &error) {
            QCOMPARE(error.message(), message.arg(shown));
        }
        QVERIFY(!connection.isOpen());
        // Nothing was made in place of what is missing, nothing changed in what is there.
        QCOMPARE(QFileInfo::exists(path), before.exists());
        QCOMPARE(QFileInfo(path).size(), before.size());
        // Neither the missing folder nor the demo file may be created as a side effect.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"yok"_s)));
        QVERIFY(!QFileInfo::exists(env.demoDatabasePath));
    }

    // However the server sends, the fetch ends by its deadline: a silent
    // server, and one that sends a byte every 50 ms of a page that would
    // take minutes to arrive.
    void deadlineBoundsTheFetch_data()
    {
        QTest::addColumn<int>("serve");
        QTest::newRow("silent") << int(Serve::Silent);
        QTest::newRow("trickling") << int(Serve::Trickle);
    }

    void deadlineBoundsTheFetch()
    {
        QFETCH(int, serve);
        PageServer server;
        server.answer(Serve(serve), {});
        connection::PageFetcher fetcher({std::chrono::milliseconds(500), 64 * 1024});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!fetcher.fetch(server.url()));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    // While the page is awaited the caller's events run (the login dialog
    // paints and answers its buttons), and one of them can end the fetch at
    // once.
    void fetchKeepsEventsRunningAndCanBeAborted()
    {
        PageServer server;
        server.answer(Serve::Silent, {});
        // The two-minute deadline cannot end the fetch within the test, so only abort() can. At a
        // 20 ms interval, the third tick comes after about 60 ms.
        connection::PageFetcher fetcher({std::chrono::minutes(2), 64 * 1024});
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            if (++ticks == 3)
                fetcher.abort();
        });
        tick.start(20);
        QVERIFY(!fetcher.fetch(server.url()));
        // Exactly three ticks shows that the fetch returned right after the abort, before a fourth
        // tick could run.
        QCOMPARE(ticks, 3);
    }

    // Leaving the program while the page is awaited ends the step at once:
    // nothing is connected, no caption set.
    void cancelEndsTheStepWithoutConnecting()
    {
        PageServer server;
        server.answer(Serve::Silent, {});
        data::Connection connection(&testBackend);
        Recorder record;
        ConnectionStep::Environment env = environment(server.url(), record);
        // One fetcher is shared by both callbacks, so abortFetch reaches the fetch in progress.
        // Its two-minute deadline leaves cancel() as the only thing that can end the step quickly.
        const auto fetcher = std::make_shared<connection::PageFetcher>(
            connection::FetchLimits{std::chrono::minutes(2), 64 * 1024});
        env.fetchPage = [fetcher](const QUrl &page) { return fetcher->fetch(page); };
        env.abortFetch = [fetcher] { fetcher->abort(); };
        ConnectionStep step(connection, env);
        // Fires on the test thread's event loop, which must keep running while run() waits for the
        // page.
        QTimer::singleShot(50, this, [&step] { step.cancel(); });

        const connection::StepResult result = step.run();
        QVERIFY(result.programEnded);
        QVERIFY(!connection.isOpen());
        QVERIFY(record.titles.isEmpty());
    }

    // While the server takes its time over the login the caller's events run
    // too (the dialog paints), and leaving the program ends the step: the
    // connect's answer, when it comes, sets nothing.
    void connectKeepsEventsRunningAndCanBeCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the server answers") << false;
        QTest::newRow("the dealer leaves") << true;
    }
    void connectKeepsEventsRunningAndCanBeCancelled()
    {
        QFETCH(bool, cancel);
        // Engaged before the step, so the backend factory waits in pass() until the tick handler
        // calls release().
        const auto server = std::make_shared<test::Hold>();
        server->engage();
        data::Connection connection(
            [server](const ConnectionProfile &profile, const sql::BackendOptions &options) {
                server->pass(); // the slow login, on the session thread
                return testBackend(profile, options);
            });
        Recorder record;
        ConnectionStep step(connection, environment(QUrl(), record));
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            // Waits for at least three ticks, to show that events run during the connect, and for
            // the factory to be waiting in pass().
            if (++ticks < 3 || server->waiting() == 0)
                return;
            // Cancels before releasing, so the connect's answer arrives only after the step has
            // been told to end.
            if (cancel)
                step.cancel();
            server->release();
        });
        tick.start(20);

        const connection::StepResult result = step.run();
        QCOMPARE_GE(ticks, 3);
        QCOMPARE(result.programEnded, cancel);
        QCOMPARE(record.titles.isEmpty(), cancel);
        // Only when the dealer stays does the released connect open the connection.
        if (!cancel)
            QVERIFY(connection.isOpen());
    }

    void pageLinesAreSplitAsWritten_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mixed breaks, trailing break")
            << u"a\r\nb\nc\rd\r\n"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        // Splitting happens on line breaks only. A "<br>" right before a break is dropped, spaces
        // stay, and empty lines stay as empty strings.
        QTest::newRow("empty lines stay, blanks are kept")
            << u" a <br>\n\n<br>\nb"_s << QStringList{u" a "_s, QString(), QString(), u"b"_s};
        QTest::newRow("<br> alone does not break") << u"a<br>b<br>c"_s << QStringList{u"abc"_s};
        QTest::newRow("<BR> is not <br>") << u"a<BR>\nb"_s << QStringList{u"a<BR>"_s, u"b"_s};
        QTest::newRow("empty body") << QString() << QStringList();
    }

    void pageLinesAreSplitAsWritten()
    {
        QFETCH(QString, body);
        QTEST(connection::pageLines(body), "lines");
    }

private:
    // Filled by the callbacks set in environment(). It must outlive the step, because those
    // lambdas capture it by reference.
    struct Recorder {
        QStringList titles;
        QStringList started;
        bool ended = false;
    };

    ConnectionProfile pageProfile() const { return m_profiles.value(u"page"_s); }
    // Matches the settingsFilePath that environment() builds from the work folder.
    QString norvikPath() const { return m_dir.filePath(u"program/norvik.ini"_s); }
    QString updaterPath() const { return m_dir.filePath(u"program/Update"_s); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Each call makes a new fetcher with a 1000 ms deadline and a 4096-byte cap. The fetch and
    // abort callbacks share that fetcher, so an abort reaches the fetch in progress.
    ConnectionStep::Environment environment(const QUrl &url, Recorder &record) const
    {
        ConnectionStep::Environment env;
        env.pageUrl = url;
        env.fallbackProfile = m_profiles.value(u"fallback"_s);
        env.settingsFilePath = QDir(m_workDir).filePath(u"../norvik.ini"_s);
        env.updaterPath = updaterPath();
        env.programFileName = u"tst_connectionstep"_s;
        connection::FetchLimits limits;
        limits.deadline = std::chrono::milliseconds(1000);
        limits.maxBodyBytes = 4096;
        const auto fetcher = std::make_shared<connection::PageFetcher>(limits);
        env.fetchPage = [fetcher](const QUrl &page) { return fetcher->fetch(page); };
        env.abortFetch = [fetcher] { fetcher->abort(); };
        env.startProgram = [&record](const QString &program, const QStringList &arguments) {
            record.started = arguments;
            // The start counts as successful only for a path ending in "Update", which
            // updaterPath() does.
            return program.endsWith(u"Update"_s);
        };
        env.endProgram = [&record] { record.ended = true; };
        env.setTitles = [&record](const QString &title) { record.titles.append(title); };
        return env;
    }

    // Removed with its contents when the test object is destroyed, together with every database
    // and file the rows wrote.
    QTemporaryDir m_dir;
    QString m_workDir;
    // Keyed by "page", "file", "fallback" and "demo", as built in initTestCase.
    QHash<QString, ConnectionProfile> m_profiles;
};

QTEST_MAIN(TestConnectionStep)
#include "tst_connectionstep.moc"
