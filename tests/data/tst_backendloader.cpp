// The program's choice of backend: SQL Server's is the plugin b2b_tds,
// loaded from beside this test program with the first SQL Server
// connection, as the program loads it; the embedded demo ERP never loads it.
// This program does not link db-lib, so what is mapped is the plugin's doing.

#include "data/backendloader.h"
#include "data/sql/databaseerror.h"
#include "data/sqlite/sqlitebackend.h"
#include "tests/core/mappedlibraries.h"
#include "tools/erp-sim/server.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;

class tst_BackendLoader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        sqlite::SqliteBackend::createEmpty(m_path);
    }

    // Runs first: nothing has loaded the plugin yet.
    void embeddedDatabaseLeavesSqlServerOut()
    {
        const std::unique_ptr<sql::Backend> backend =
            data::loadBackend({sql::ConnectionProfile::embeddedScheme() + m_path, {}, {}, {}}, {});
        backend->open();
        QCOMPARE(backend->kind(), u"sqlite"_s);
        QCOMPARE(firstValue(*backend), 1);
        QVERIFY(!testing::isLibraryMapped(u"b2b_tds"_s));
        QVERIFY(!testing::isLibraryMapped(u"libsybdb"_s));
    }

    void sqlServerConnectionLoadsThePlugin()
    {
        const std::unique_ptr<sql::Backend> backend =
            data::loadBackend(startSimulator(u"fixture"_s), plainLink());
        QCOMPARE(backend->kind(), u"sqlserver"_s);
        backend->open();
        QCOMPARE(firstValue(*backend), 1);
        QVERIFY(testing::isLibraryMapped(u"b2b_tds"_s));
        QVERIFY(testing::isLibraryMapped(u"libsybdb"_s));
    }

    // The plugin's failures reach the program as the database errors they
    // are, and a second backend comes from the plugin already loaded.
    void refusedLoginIsADatabaseError()
    {
        const std::unique_ptr<sql::Backend> backend =
            data::loadBackend(startSimulator(u"başka"_s), plainLink());
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, backend->open());
        QVERIFY(!backend->isOpen());
    }

private:
    static sql::BackendOptions plainLink()
    {
        sql::BackendOptions options;
        options.encryption.mode = sql::EncryptionOptions::Mode::Off;
        options.loginTimeoutSeconds = 10;
        return options;
    }

    static int firstValue(sql::Backend &backend)
    {
        const sql::ExecResult result = backend.execute(u"SELECT 1"_s, {});
        return result.resultSets.value(0).rows.value(0).value(0).toInt();
    }

    // A simulator over the file whose login is b2b/fixture; the profile
    // logs in with `password`.
    sql::ConnectionProfile startSimulator(const QString &password)
    {
        erpsim::ServerConfig config;
        config.databasePath = m_path;
        config.user = u"b2b"_s;
        config.password = u"fixture"_s;
        m_simulator = std::make_unique<erpsim::Server>(config);
        m_simulator->listen();
        m_simulator->start();
        return {u"127.0.0.1,%1"_s.arg(m_simulator->port()), u"ERP"_s, config.user, password};
    }

    QTemporaryDir m_dir;
    const QString m_path = m_dir.filePath(u"erp.sqlite"_s);
    std::unique_ptr<erpsim::Server> m_simulator;
};

QTEST_GUILESS_MAIN(tst_BackendLoader)
#include "tst_backendloader.moc"
