#include "data/sql/databaseerror.h"
#include "data/tds/tdsbackend.h"

#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;

Q_DECLARE_METATYPE(b2b::sql::EncryptionOptions::Mode)

namespace {

const QString connectFailurePrefix = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: ");

// A local port that nobody listens on: one the system just handed out and
// that has been released again.
quint16 closedLocalPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

sql::BackendOptions quickOptions()
{
    sql::BackendOptions options;
    options.loginTimeoutSeconds = 1;
    options.queryTimeoutSeconds = 1;
    options.workstation = QStringLiteral("TESTPC");
    // The test servers here speak plain TDS, or nothing at all.
    options.encryption.mode = sql::EncryptionOptions::Mode::Off;
    return options;
}

} // namespace

// The parts of the backend that need no server; the conversation with a
// server is covered against a TDS simulator.
class TestTdsBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // db-lib connects by itself without encryption; an encrypted session's
    // relay connects first and names the cause in the same words, with the
    // system's own after them.
    void connectingToClosedPortFails_data()
    {
        QTest::addColumn<sql::EncryptionOptions::Mode>("mode");
        QTest::addColumn<QString>("original");
        QTest::newRow("db-lib") << sql::EncryptionOptions::Mode::Off << u"Unable to connect: "_s;
        QTest::newRow("relay") << sql::EncryptionOptions::Mode::Mandatory
                               << u"Connection refused"_s;
    }

    void connectingToClosedPortFails()
    {
        QFETCH(sql::EncryptionOptions::Mode, mode);
        QFETCH(QString, original);
        const quint16 port = closedLocalPort();
        QVERIFY(port != 0);
        const sql::ConnectionProfile profile{QStringLiteral("127.0.0.1,%1").arg(port),
                                             QStringLiteral("ERP"), QStringLiteral("sa"),
                                             QStringLiteral("gizli")};
        sql::BackendOptions options = quickOptions();
        options.encryption.mode = mode;
        tds::TdsBackend backend(profile, options);

        try {
            backend.open();
            QFAIL("open() succeeded without a server");
        } catch (const sql::DatabaseError &error) {
            // The cause in Turkish, db-lib's words after it for support.
            QVERIFY2(error.message().startsWith(
                         connectFailurePrefix
                         + u"Sunucu bağlantıyı kabul etmedi; sunucu çalışmıyor ya da adresi "
                           "yanlış olabilir. ("_s),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(u"yanlış olabilir. ("_s + original)
                         && error.message().endsWith(u')'),
                     qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("gizli")), "password shown");
        }
        QVERIFY(!backend.isOpen());
        // A second attempt reports the same way rather than reusing stale state.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, backend.open());
        QVERIFY(!backend.isOpen());
    }

    void invalidServerTextFailsBeforeConnecting()
    {
        tds::TdsBackend backend(sql::ConnectionProfile{QStringLiteral("sunucu,port"), {}, {}, {}},
                                quickOptions());
        try {
            backend.open();
            QFAIL("open() accepted an invalid server text");
        } catch (const sql::DatabaseError &error) {
            QVERIFY2(error.message().startsWith(connectFailurePrefix), qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("sunucu,port")));
        }
    }

    void closedBackendRefusesWork()
    {
        tds::TdsBackend backend(sql::ConnectionProfile{QStringLiteral("127.0.0.1,1"), {}, {}, {}},
                                quickOptions());
        QCOMPARE(backend.kind(), QStringLiteral("sqlserver"));
        QVERIFY(!backend.isOpen());
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError,
                                 backend.execute(QStringLiteral("SELECT 1"), {}));
        sql::ParameterList params;
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError,
                                 backend.callProcedure(QStringLiteral("stoksearch"), params));
        backend.close(); // closing a closed backend is harmless
        QVERIFY(!backend.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTdsBackend)
#include "tst_tdsbackend.moc"
