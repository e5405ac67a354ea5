// The connection step against a small HTTP server on the loopback interface.
// The server runs on a thread of its own because the step blocks the
// calling thread while it fetches, as it does in the program.

#include "app/codec/sixbit.h"
#include "app/connection/connectionstep.h"
#include "app/connection/pagefetcher.h"
#include "app/dialogs/dialogservice.h"
#include "app/locale/turkishformat.h"
#include "data/backendfactory.h"
#include "data/connection.h"
#include "data/sql/databaseerror.h"
#include "data/sqlite/sqlitebackend.h"

#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace b2b;
using connection::ConnectionStep;
using connection::ProfileSource;
using sql::ConnectionProfile;

namespace {

enum class Serve { Page, Silent, NotFound, Unreachable };

class PageServer : public QThread {
public:
    PageServer()
    {
        start();
        m_ready.acquire();
    }
    ~PageServer() override
    {
        quit();
        wait();
    }

    void answer(Serve mode, const QByteArray &body)
    {
        QMutexLocker lock(&m_mutex);
        m_mode = mode;
        m_body = body;
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/b2b.txt").arg(m_port)); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    QMutexLocker lock(&m_mutex);
                    if (m_mode == Serve::Silent)
                        return; // keeps the connection open and says nothing
                    const QByteArray status =
                        m_mode == Serve::NotFound ? "404 Not Found" : "200 OK";
                    socket->write("HTTP/1.1 " + status
                                  + "\r\nContent-Type: text/html\r\n"
                                    "Connection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    quint16 m_port = 0;
    QMutex m_mutex;
    Serve m_mode = Serve::Page;
    QByteArray m_body;
};

// A port nobody listens on.
QUrl unreachableUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/b2b.txt").arg(port));
}

// Embedded databases open; any server address stands for a SQL Server
// that cannot be reached.
std::unique_ptr<sql::Backend> testBackend(const ConnectionProfile &profile,
                                          const sql::BackendOptions &options)
{
    if (!profile.isEmbedded())
        throw sql::DatabaseError(QStringLiteral("Sunucuya ulaşılamadı: ") + profile.server);
    return data::createBackend(profile, options);
}

QByteArray page(const QStringList &values, const QByteArray &separator = "\r\n")
{
    QList<QByteArray> lines;
    for (const QString &value : values)
        lines.append(codec::SixBitEncode(value).toLatin1());
    return lines.join(separator);
}

} // namespace

class TestConnectionStep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &name : {u"page"_qs, u"file"_qs, u"fallback"_qs}) {
            const QString path = m_dir.filePath(name + u".sqlite"_qs);
            sqlite::SqliteBackend::createEmpty(path);
            m_profiles.insert(name, {ConnectionProfile::embeddedScheme() + path, name + u"DB"_qs,
                                     u"kullanıcı"_qs, u"parola"_qs});
        }
        m_workDir = m_dir.filePath(u"program/work"_qs);
        QDir().mkpath(m_workDir);
    }

    void init()
    {
        QLocale::setDefault(locale::turkishLocale());
        QFile::remove(norvikPath());
        QFile::remove(updaterPath());
    }

    void cleanupTestCase() { QLocale::setDefault(locale::turkishLocale()); }

    void run_data()
    {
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

        const ConnectionProfile p = pageProfile();
        const QStringList lines = {u"Velora"_qs, p.server,   p.database,        p.password,
                                   p.user,       u"2.73"_qs, u"--kaynak web"_qs};
        auto with = [&lines](int line, const QString &value) {
            QStringList changed = lines;
            changed[line] = value;
            return changed;
        };
        const ConnectionProfile f = m_profiles.value(u"file"_qs);
        const QByteArray norvik = "[SQL]\r\nServer=" + f.server.toUtf8()
                                  + "\r\nData=" + f.database.toUtf8()
                                  + "\r\nUsername=kullan\xFD\x63\xFD\r\n" + "Pass=parola\r\n";
        const QString updaterMissing = u"Güncelleştirme programı mevcut değil. Lütfen Velora Oto "
                                       "yetkilisi ile iletişime geçiniz."_qs;
        const QStringList none;
        const int page = int(ProfileSource::Page);
        const int file = int(ProfileSource::SettingsFile);
        const int fallback = int(ProfileSource::Fallback);
        const int ok = int(Serve::Page);

        QTest::newRow("normal page") << ok << ::page(lines) << QByteArray() << false << false
                                     << page << 2.73 << none << none << false;
        QTest::newRow("lines ending in <br>")
            << ok << ::page(lines, "<br>\n") << QByteArray() << false << false << page << 2.73
            << none << none << false;
        QTest::newRow("only <br> between values: one line")
            << ok << ::page(lines, "<br>") << QByteArray() << false << false << fallback << 2.73
            << none << none << false;
        QTest::newRow("trailing blank after values")
            << ok << ::page(lines, " \r\n") << QByteArray() << false << false << page << 2.73
            << none << none << false;
        QTest::newRow("newer version, updater present")
            << ok << ::page(with(5, u"2.74"_qs)) << QByteArray() << true << false << page << 2.74
            << QStringList{u"Velora"_qs, u"Oto"_qs, u"tst_connectionstep"_qs, u"--kaynak"_qs,
                           u"web"_qs}
            << none << true;
        QTest::newRow("newer version, no updater")
            << ok << ::page(with(5, u"3"_qs)) << QByteArray() << false << false << page << 3.0
            << none << QStringList{updaterMissing} << true;
        QTest::newRow("newer version, six lines, updater present")
            << ok << ::page(with(5, u"2.74"_qs).mid(0, 6)) << QByteArray() << true << false << page
            << 2.74 << none << none << true;
        QTest::newRow("older version") << ok << ::page(with(5, u"2.5"_qs)) << QByteArray() << true
                                       << false << page << 2.5 << none << none << false;
        QTest::newRow("settings file overrides the page profile")
            << ok << ::page(lines) << norvik << false << false << file << 2.73 << none << none
            << false;
        QTest::newRow("settings file without Server: its connect fails")
            << ok << ::page(lines) << QByteArray("[SQL]\r\nData=x\r\n") << false << false
            << fallback << 2.73 << none << none << false;
        QTest::newRow("settings file is garbage: no server")
            << ok << ::page(lines) << QByteArray("\0\xFF\x80garbage", 10) << false << false
            << fallback << 2.73 << none << none << false;
        QTest::newRow("page unreachable, settings file present: fallback")
            << int(Serve::Unreachable) << QByteArray() << norvik << true << false << fallback
            << 2.73 << none << none << false;
        QTest::newRow("page never answers")
            << int(Serve::Silent) << ::page(lines) << QByteArray() << false << false << fallback
            << 2.73 << none << none << false;
        QTest::newRow("page not found")
            << int(Serve::NotFound) << ::page(lines) << QByteArray() << false << false << fallback
            << 2.73 << none << none << false;
        QTest::newRow("garbage page")
            << ok << QByteArray("<html>\x01\xFF\xFE garbage\r\n\r\n\r\n\r\n\r\n\r\n")
            << QByteArray() << true << false << fallback << 2.73 << none << none << false;
        QTest::newRow("version not a number")
            << ok << ::page(with(5, u"2.7x"_qs)) << QByteArray() << true << false << fallback
            << 2.73 << none << none << false;
        QTest::newRow("page larger than the limit")
            << ok << ::page(lines) + "\r\n" + QByteArray(8192, 'A') << QByteArray() << false
            << false << fallback << 2.73 << none << none << false;
        QTest::newRow("page server unreachable by its profile")
            << ok << ::page(with(1, u"sql.example,1433"_qs)) << QByteArray() << false << false
            << fallback << 2.73 << none << none << false;
        QTest::newRow("'.' as decimal separator: 2,74 is no number")
            << ok << ::page(with(5, u"2.74"_qs)) << QByteArray() << true << true << fallback << 2.73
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
        ConnectionStep step(
            connection,
            environment(serve == int(Serve::Unreachable) ? unreachableUrl() : server.url(),
                        record));
        dialogs::ScriptedDialogService dialogs;
        dialogs::ScopedDialogService scope(dialogs);

        const connection::StepResult result = step.run();

        QCOMPARE(int(result.source), source);
        QCOMPARE(result.version, version);
        QVERIFY(connection.isOpen());
        const ConnectionProfile expected =
            source == int(ProfileSource::Page)
                ? pageProfile()
                : m_profiles.value(source == int(ProfileSource::SettingsFile) ? u"file"_qs
                                                                              : u"fallback"_qs);
        QCOMPARE(connection.profile(), expected);
        QCOMPARE(record.titles,
                 QStringList{u"Velora Oto B2B v"_qs + locale::formatShortest(version)});
        QTEST(record.started, "started");
        QTEST(dialogs.messages(), "messages");
        QTEST(record.ended, "ended");
        QTEST(result.programEnded, "ended");
    }

    void failedFallbackReachesTheCaller()
    {
        data::Connection connection(&testBackend);
        connection.setReconnectPolicy({1, std::chrono::milliseconds(1)});
        Recorder record;
        ConnectionStep::Environment env = environment(unreachableUrl(), record);
        env.fallbackProfile = {u"sql.example"_qs, u"ERP"_qs, u"sa"_qs, u"x"_qs};
        ConnectionStep step(connection, env);
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, step.run());
        QVERIFY(record.titles.isEmpty());
        QVERIFY(!record.ended);
        QVERIFY(!connection.isOpen());
    }

    void pageLinesAreSplitAsWritten_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mixed breaks, trailing break")
            << u"a\r\nb\nc\rd\r\n"_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
        QTest::newRow("empty lines stay, blanks are kept")
            << u" a <br>\n\n<br>\nb"_qs << QStringList{u" a "_qs, QString(), QString(), u"b"_qs};
        QTest::newRow("<br> alone does not break") << u"a<br>b<br>c"_qs << QStringList{u"abc"_qs};
        QTest::newRow("<BR> is not <br>") << u"a<BR>\nb"_qs << QStringList{u"a<BR>"_qs, u"b"_qs};
        QTest::newRow("empty body") << QString() << QStringList();
    }

    void pageLinesAreSplitAsWritten()
    {
        QFETCH(QString, body);
        QTEST(connection::pageLines(body), "lines");
    }

private:
    struct Recorder {
        QStringList titles;
        QStringList started;
        bool ended = false;
    };

    ConnectionProfile pageProfile() const { return m_profiles.value(u"page"_qs); }
    QString norvikPath() const { return m_dir.filePath(u"program/norvik.ini"_qs); }
    QString updaterPath() const { return m_dir.filePath(u"program/Update"_qs); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ConnectionStep::Environment environment(const QUrl &url, Recorder &record) const
    {
        ConnectionStep::Environment env;
        env.pageUrl = url;
        env.fallbackProfile = m_profiles.value(u"fallback"_qs);
        env.settingsFilePath = QDir(m_workDir).filePath(u"../norvik.ini"_qs);
        env.updaterPath = updaterPath();
        env.programFileName = u"tst_connectionstep"_qs;
        connection::FetchLimits limits;
        limits.transferTimeout = std::chrono::milliseconds(300);
        limits.deadline = std::chrono::milliseconds(1000);
        limits.maxBodyBytes = 4096;
        env.fetchPage = [limits](const QUrl &page) { return connection::fetchPage(page, limits); };
        env.startProgram = [&record](const QString &program, const QStringList &arguments) {
            record.started = arguments;
            return program.endsWith(u"Update"_qs);
        };
        env.endProgram = [&record] { record.ended = true; };
        env.setTitles = [&record](const QString &title) { record.titles.append(title); };
        return env;
    }

    QTemporaryDir m_dir;
    QString m_workDir;
    QHash<QString, ConnectionProfile> m_profiles;
};

QTEST_MAIN(TestConnectionStep)
#include "tst_connectionstep.moc"
