// Times the catalogue's "stoksearch" through the ERP simulator (the client's
// SQL Server backend, FreeTDS over loopback TCP) against the same call on
// the embedded backend, prints their ratio, and counts from the simulator's
// request log how many requests a login-like sequence and one search cost.

#include "data/backendfactory.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoseed.h"
#include "data/sqlite/sqlitebackend.h"
#include "data/tds/tdsbackend.h"
#include "tools/erp-sim/server.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

const QString kUser = QStringLiteral("b2b");
const QString kPassword = QStringLiteral("bench");

// The simulator here speaks plain TDS on this computer.
sql::BackendOptions plainLink()
{
    // Encryption is off for each connection made here: the benchmarks' backend and the login
    // sequence's data module alike.
    sql::BackendOptions options;
    options.encryption.mode = sql::EncryptionOptions::Mode::Off;
    return options;
}

// Set by main before the benchmarks run; they point at backends that live on main's stack until it
// returns.
sql::Backend *g_embedded = nullptr;
sql::Backend *g_remote = nullptr;

void search(sql::Backend &db, benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        // The parameter list is built from the demo catalogue's entry for stoksearch; then the
        // customer group and the search text are set.
        sql::ParameterList params(demo::demoCatalog()->parameters(u"stoksearch"_s));
        params.set(u"@carigrupid", 1);
        params.set(u"@SFIELD", u"FREN BALATASI"_s);
        const sql::ExecResult result = db.callProcedure(u"stoksearch"_s, params);
        // Only the first result set's rows are counted, and a call with no result set counts zero;
        // the last iteration's count becomes the rows counter.
        rows = result.resultSets.isEmpty() ? 0 : result.resultSets.front().rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void stoksearchEmbedded(benchmark::State &state)
{
    search(*g_embedded, state);
}

void stoksearchThroughSimulator(benchmark::State &state)
{
    search(*g_remote, state);
}

BENCHMARK(stoksearchEmbedded)->Unit(benchmark::kMillisecond);
BENCHMARK(stoksearchThroughSimulator)->Unit(benchmark::kMillisecond);

// Keeps the mean time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The console output stays as it is; the times are only noted besides.
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregate runs are left out. GetAdjustedRealTime gives the time per iteration in the
            // benchmark's unit, milliseconds for both here, so the ratio main prints has no unit.
            if (run.run_type == Run::RT_Iteration)
                m_seconds[QString::fromStdString(run.benchmark_name())] = run.GetAdjustedRealTime();
        }
    }
    // Zero for a name never reported, which main takes as a missing time.
    double time(const QString &name) const { return m_seconds.value(name); }

private:
    QMap<QString, double> m_seconds;
};

// Reads the log as one JSON object per line with a kind field. Lines before skipLines belong to
// earlier work and are passed over, and "closed" entries are not counted as requests. A log that
// cannot be opened gives an empty map.
QMap<QString, int> requestKinds(const QString &logPath, qsizetype skipLines)
{
    QMap<QString, int> kinds;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return kinds;
    qsizetype line = 0;
    while (!file.atEnd()) {
        const QByteArray text = file.readLine();
        if (line++ < skipLines)
            continue;
        const QString kind = QJsonDocument::fromJson(text).object().value(u"kind").toString();
        if (kind != u"closed")
            ++kinds[kind];
    }
    return kinds;
}

qsizetype lineCount(const QString &path)
{
    QFile file(path);
    // Lines are counted as newline characters; a log not yet written counts zero, so everything
    // logged afterwards is counted.
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

void printKinds(const char *what, const QMap<QString, int> &kinds)
{
    // The total is the sum over the kinds, listed in QMap's key order: kinds a:2 and b:1 print "3
    // requests (a 2, b 1)".
    int total = 0;
    QStringList parts;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        total += it.value();
        parts.append(u"%1 %2"_s.arg(it.key()).arg(it.value()));
    }
    std::printf("%s: %d requests (%s)\n", what, total, qPrintable(parts.join(u", ")));
}

// Opens the dealer's account the way the login does (customer, user slot,
// basket, balance), then searches once, counting the requests of each part.
void countLoginRequests(quint16 port, const QString &logPath)
{
    // The log's length now marks where this sequence's requests begin.
    const qsizetype before = lineCount(logPath);
    // A data module of its own, opened here, so its connect is counted among this sequence's
    // requests.
    data::TDM dm(&data::createBackend);
    dm.ByteData.setOptions(plainLink());
    dm.ByteData.setProfile({u"127.0.0.1,%1"_s.arg(port), u"ERP"_s, kUser, kPassword});
    dm.ByteData.open();
    dm.Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
    dm.Cari.setParam(u"CODE", demo::kDemoDealerCode.toString());
    dm.Cari.open();
    dm.UserLogin.setSql(
        u"SELECT * FROM AKS_B2BUSERS WHERE CARIID=:PAR AND SIRANO=:SR AND DURUM=1"_s);
    // UserLogin and CariAylik bind the customer's ID from the Cari row just opened, so Cari must
    // be open first.
    dm.UserLogin.setParam(u"PAR", dm.Cari.fieldByName(u"ID"));
    dm.UserLogin.setParam(u"SR", 1);
    dm.UserLogin.open();
    data::openBasket(dm, data::BasketDiscountGroup::OzelGrup1);
    dm.CariAylik.setSql(u"SELECT * FROM CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:CARIID"_s);
    dm.CariAylik.setParam(u"CARIID", dm.Cari.fieldByName(u"ID"));
    dm.CariAylik.open();
    printKinds("login-like sequence (connect, Cari, UserLogin, BasketGet, CariAylik)",
               requestKinds(logPath, before));

    // The search goes through g_remote, the benchmarks' connection, not through the data module's.
    const qsizetype beforeSearch = lineCount(logPath);
    sql::ParameterList params(demo::demoCatalog()->parameters(u"stoksearch"_s));
    params.set(u"@carigrupid", 1);
    params.set(u"@SFIELD", u"FREN BALATASI"_s);
    g_remote->callProcedure(u"stoksearch"_s, params);
    printKinds("one search", requestKinds(logPath, beforeSearch));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"demo.sqlite"_s);
    const QString logPath = dir.filePath(u"requests.log"_s);
    demo::createDemoDatabase(path);

    erpsim::ServerConfig config;
    config.databasePath = path;
    config.user = kUser;
    config.password = kPassword;
    config.logPath = logPath;
    erpsim::Server server(config);
    server.listen();
    server.start();

    // Both backends read the same demo database file: the embedded one directly, the remote one
    // through the simulator serving it.
    sqlite::SqliteBackend embedded(path, demo::demoCatalog());
    embedded.open();
    tds::TdsBackend remote({u"127.0.0.1,%1"_s.arg(server.port()), u"ERP"_s, kUser, kPassword},
                           plainLink());
    remote.open();
    g_embedded = &embedded;
    g_remote = &remote;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double local = reporter.time(u"stoksearchEmbedded"_s);
    const double viaServer = reporter.time(u"stoksearchThroughSimulator"_s);
    // Without both times, for example when a filter left one benchmark out, no ratio is printed.
    if (local > 0 && viaServer > 0)
        std::printf("stoksearch through the simulator / embedded: %.2f\n", viaServer / local);

    // Run after the benchmarks, so their requests lie before the line counts taken inside.
    countLoginRequests(server.port(), logPath);
    remote.close();
    server.stop();
    return 0;
}
