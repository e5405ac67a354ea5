#pragma once

// An empty demo ERP schema holding two customers and whatever a case
// inserts, and a data module connected to it, so that every expected figure
// can be read off the test; or, for the cases on what the demo shows, the
// demo ERP as the program seeds it.
//
// The data module reaches the fixture file over either backend: the
// embedded one, or the SQL Server backend talking TDS to the ERP simulator
// that serves the same file. Tests that hold for both add the global data
// column "backend" with addBackendRows() and hand currentBackend() to the
// fixture; the fixture's own statements always go straight to the file.
//
// Every statement the data module sends is checked against the statement
// catalogue: a case whose actions send anything else fails.

#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoschema.h"
#include "data/demo/demoseed.h"
#include "data/sqlite/sqlitebackend.h"
#include "tests/data/cataloguecheck.h"
#include "tests/tools/erp-sim/simulatortls.h"
#include "tools/erp-sim/server.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace b2b::testing {

// The row names are the backends' own kinds, as Connection::backendKind() gives them.
inline const QString kEmbeddedBackend = QStringLiteral("sqlite");
inline const QString kSqlServerBackend = QStringLiteral("sqlserver");

// The client through the gateway (gateway/) in front of the simulator,
// logged in as the fixture's dealer.
inline const QString kGatewayBackend = QStringLiteral("gateway");

// How a test program that links the gateway puts one in front of the
// simulator: given the simulator's profile, it starts a gateway, keeps it in
// `running` and returns the gateway's address with the installation's
// client login. A program that sets it (see tests/gateway/gatewayrow.h)
// runs its cases on the gateway row too.
using GatewayStarter = std::function<sql::ConnectionProfile(const sql::ConnectionProfile &erp,
                                                            std::shared_ptr<void> &running)>;
inline GatewayStarter &gatewayStarter()
{
    static GatewayStarter starter;
    return starter;
}

inline void addBackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("embedded") << kEmbeddedBackend;
    QTest::newRow("sqlserver") << kSqlServerBackend;
    if (gatewayStarter())
        QTest::newRow("gateway") << kGatewayBackend;
}

inline QString currentBackend()
{
    QFETCH_GLOBAL(QString, backend);
    return backend;
}

// The kind of backend the client's connection has on a row: through the
// gateway it is the SQL Server backend as well.
inline QString backendKindOf(const QString &row)
{
    return row == QStringLiteral("gateway") ? kSqlServerBackend : row;
}

// A case that the gateway refuses on purpose (another customer's data, a
// statement that is not the client's) runs on the other rows only.
#define B2B_NOT_THROUGH_GATEWAY(reason)                                                            \
    do {                                                                                           \
        if (b2b::testing::currentBackend() == b2b::testing::kGatewayBackend)                       \
            QSKIP(reason);                                                                         \
    } while (false)

// Cases on widgets alone say nothing new about a backend: they run on the
// embedded row only.
#define B2B_EMBEDDED_BACKEND_ONLY()                                                                \
    do {                                                                                           \
        if (b2b::testing::currentBackend() != b2b::testing::kEmbeddedBackend)                      \
            QSKIP("No database work: runs on the embedded row only.");                             \
    } while (false)

class ErpFixture {
public:
    static constexpr int kCustomerId = 1;
    static constexpr int kOtherCustomerId = 2;
    static constexpr QStringView kCustomerCode = u"120.01";
    static constexpr QStringView kDemoDealerCode = demo::kDemoDealerCode;

    // On a copy of `database`: by default the empty schema with two
    // customers, or seededDemoPath().
    explicit ErpFixture(const QString &backend = kEmbeddedBackend, const QString &database = {})
        : m_path(m_dir.filePath(QStringLiteral("fixture.sqlite")))
    {
        // Building the schema takes a while; every case starts from a copy.
        QFile::copy(database.isEmpty() ? templatePath() : database, m_path);
        QFile(m_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_db = std::make_unique<sqlite::SqliteBackend>(m_path, demo::demoCatalog());
        m_db->open();

        if (backend == kEmbeddedBackend) {
            m_profile = {sql::ConnectionProfile::embeddedScheme() + m_path, {}, {}, {}};
        } else {
            m_profile = startSimulator();
            if (backend == kGatewayBackend) {
                m_profile = gatewayStarter()(m_profile, m_gateway);
                // The dealer logs in to the gateway with its code and
                // password, unless the program's own login is to do it.
                if (!clientLoginFirst()) {
                    m_profile.user =
                        (database.isEmpty() ? kCustomerCode : kDemoDealerCode).toString();
                    m_profile.password =
                        scalar(QStringLiteral("SELECT OZELALAN1 FROM CARI WHERE KOD='%1'")
                                   .arg(m_profile.user))
                            .toString();
                }
            }
        }
        dm = connectClient();
    }

    ~ErpFixture()
    {
        dm.reset();
        const QStringList strays = CatalogueCheck::takeStrays();
        if (checksCatalogue() && !strays.isEmpty()) {
            QStringList shown;
            for (const QString &stray : strays.mid(0, 3))
                shown.append(stray.left(200));
            QTest::qFail(qPrintable(QStringLiteral("%1 call(s) sent outside the statement "
                                                   "catalogue: %2")
                                        .arg(strays.size())
                                        .arg(shown.join(QStringLiteral("; ")))),
                         __FILE__, __LINE__);
        }
    }

    // On the gateway row the client connects with the installation's client
    // login, for the cases of the login itself to take the session over.
    static bool &clientLoginFirst()
    {
        static bool first = false;
        return first;
    }

    // The data layer's own tests run statements of their own, not the
    // client's: they turn the catalogue check off once for their program.
    static bool &checksCatalogue()
    {
        static bool checks = true;
        return checks;
    }

    ErpFixture(const ErpFixture &) = delete;
    ErpFixture &operator=(const ErpFixture &) = delete;

    // The backend of every connection of the fixture's clients: the
    // program's own, with the catalogue check in front.
    static std::unique_ptr<sql::Backend> checkedBackend(const sql::ConnectionProfile &profile,
                                                        const sql::BackendOptions &options)
    {
        return std::make_unique<CatalogueCheck>(data::createBackend(profile, options));
    }

    // Another client of the same database, as a second instance of the
    // program would be: a data module with a connection of its own, through
    // the simulator when the fixture's module goes through it. The caller
    // lets it go before the fixture.
    std::unique_ptr<data::TDM> connectClient() const
    {
        auto client = std::make_unique<data::TDM>(&checkedBackend);
        client->ByteData.setOptions(clientOptions());
        client->ByteData.setProfile(m_profile);
        client->ByteData.setReconnectPolicy({2, std::chrono::milliseconds(1)});
        client->ByteData.open();
        return client;
    }

    // Runs a statement of the fixture itself (SQLite dialect).
    void exec(const QString &statement, const sql::ParameterList &params = {})
    {
        m_db->exec(statement, params);
    }

    // The fixture's simulator speaks plain TDS on this computer, its clients
    // saying Encrypt=off as a local test server's would; with B2B_TEST_TLS=1
    // it encrypts and they verify it as they would the ERP.
    static sql::BackendOptions clientOptions() { return SimulatorTls::withClientEncryption({}); }

    QString path() const { return m_path; }
    // What the data module connected with; a second connection to the same
    // database (another dealer's program) opens it as well.
    sql::ConnectionProfile profile() const { return dm->ByteData.profile(); }
    // Null on the embedded backend.
    erpsim::Server *simulator() const { return m_simulator.get(); }

    // The simulator's request log, one object per request, oldest first;
    // empty on the embedded backend.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> entries;
        QFile file(m_dir.filePath(QStringLiteral("requests.log")));
        if (!m_simulator || !file.open(QIODevice::ReadOnly))
            return entries;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                entries.append(QJsonDocument::fromJson(line).object());
        }
        return entries;
    }

    // A single number the fixture reads back, e.g. a COUNT(*).
    QVariant scalar(const QString &statement, const sql::ParameterList &params = {})
    {
        const sql::ExecResult result = m_db->exec(statement, params);
        return result.resultSets.constFirst().rows.constFirst().constFirst();
    }

    // Opens the customer in DM.Cari the way the login does.
    void openCustomer(const QString &code) { openCustomer(*dm, code); }

    static void openCustomer(data::TDM &client, const QString &code)
    {
        client.Cari.close();
        client.Cari.setSql(statements::text(statements::Id::CustomerByCode));
        client.Cari.setParam(u"CODE", code);
        client.Cari.open();
    }

    // The day the seeded demo takes for today.
    static inline const QDate kSeededDemoToday{2024, 9, 17};

    // The demo ERP as the program seeds it, with a small catalogue and no
    // product pictures, made once per test program; its dealer logs in
    // with demo::kDemoDealerCode.
    static QString seededDemoPath()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            QString file = dir.filePath(QStringLiteral("demo.sqlite"));
            demo::SeedOptions options;
            options.products = 60;
            options.picturedProducts = 0;
            options.referenceDate = kSeededDemoToday;
            demo::createDemoDatabase(file, options);
            return file;
        }();
        return path;
    }

private:
    // Declared ahead of the data module so that its connection ends before
    // the simulator stops and the file goes.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<sqlite::SqliteBackend> m_db;
    std::unique_ptr<erpsim::Server> m_simulator;
    std::shared_ptr<void> m_gateway; // in front of the simulator on the gateway row
    sql::ConnectionProfile m_profile;

public:
    std::unique_ptr<data::TDM> dm;

private:
    sql::ConnectionProfile startSimulator()
    {
        erpsim::ServerConfig config;
        config.databasePath = m_path;
        config.user = QStringLiteral("b2b");
        config.password = QStringLiteral("fixture");
        config.logPath = m_dir.filePath(QStringLiteral("requests.log"));
        SimulatorTls::configure(config);
        m_simulator = std::make_unique<erpsim::Server>(config);
        m_simulator->listen();
        m_simulator->start();
        return {QStringLiteral("127.0.0.1,%1").arg(m_simulator->port()), QStringLiteral("ERP"),
                config.user, config.password};
    }

    static QString templatePath()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            QString file = dir.filePath(QStringLiteral("template.sqlite"));
            sqlite::SqliteBackend::createEmpty(file);
            sqlite::SqliteBackend db(file, demo::demoCatalog());
            db.open();
            demo::createDemoSchema(db);
            db.exec(QStringLiteral("INSERT INTO CARI (ID, KOD, ADI, OZELALAN1) VALUES "
                                   "(1, '120.01', 'ÖZGÜR OTO', 'şifre'), "
                                   "(2, '120.02', 'BAŞKA OTO', 'başka')"));
            return file;
        }();
        return path;
    }
};

} // namespace b2b::testing
