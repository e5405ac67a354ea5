// Times "Sipariş Gönder" through the ERP simulator (the client's SQL Server
// backend, FreeTDS over loopback TCP) for orders of 1, 10, 50 and 200 lines,
// on a link without delay and on one with 40 ms before every answer, and
// counts the requests each submission sends beside the 3n + 10 round trips
// of sending every statement and call on its own. A 50-line order, a
// catalogue search and the opening of a session run on encrypted links too,
// beside the plain ones; a 50-line order and a search also through the B2B
// gateway in front of the simulator (client -> gateway -> simulator, the
// latency the simulator's), beside the client straight to the simulator.
// The client, the simulator and the gateway all run in this process, so the
// searches' and the orders' CPU time is the process's: what the gateway adds
// to it is its own work, however loaded the machine.

#include "core/dialogs/dialogservice.h"
#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demoprocedures.h"
#include "data/sqlite/sqlitebackend.h"
#include "data/tds/tdsbackend.h"
#include "dealerdatabase.h"
#include "gateway/gatewayserver.h"
#include "orders/ordersubmission.h"
#include "simulatedlinks.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

constexpr int kProducts = 200;
using bench::kCargo;

void fillBasket(sqlite::SqliteBackend &db, int lines)
{
    db.exec(u"DELETE FROM AKS_BASKET"_s);
    for (int id = 1; id <= lines; ++id) {
        db.exec(u"INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, FIYAT, TUTAR, ONAY, BEKLET) "
                "VALUES (%1, 1, 2, 12.5, 25, 1, 0)"_s.arg(id));
    }
}

struct Bench {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<sqlite::SqliteBackend> db;
    std::unique_ptr<bench::SimulatedLinks> links;
    // In front of the plain links without and with delay.
    std::unique_ptr<gateway::GatewayServer> gateways[2];
    dialogs::ScriptedDialogService dialogs;
};
Bench *g_bench = nullptr;

std::unique_ptr<gateway::GatewayServer> startGateway(const sql::ConnectionProfile &erp,
                                                     const sql::BackendOptions &options)
{
    gateway::GatewayConfig config;
    config.loopbackOnly = true;
    config.erp = erp;
    config.erpOptions.encryption = options.encryption;
    config.clientUser = u"b2b-istemci"_s;
    config.clientPassword = u"kurulum"_s;
    config.encrypt = false;
    auto server =
        std::make_unique<gateway::GatewayServer>(config, [erp, erpOptions = config.erpOptions] {
            return std::make_unique<tds::TdsBackend>(erp, erpOptions);
        });
    server->listen();
    server->start();
    return server;
}

// The client's connection: straight to the simulator's link, or through
// the gateway in front of it, logged in as the dealer (who has no password).
sql::ConnectionProfile clientProfile(int latency, bool encrypted, bool throughGateway)
{
    if (!throughGateway)
        return g_bench->links->profile(latency, encrypted);
    return {u"127.0.0.1,%1"_s.arg(g_bench->gateways[latency == 0 ? 0 : 1]->port()),
            {},
            u"120.01"_s,
            QString()};
}

void submitOrder(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const int latency = int(state.range(1));
    const bool encrypted = state.range(2) != 0;
    const bool throughGateway = state.range(3) != 0;
    erpsim::Server &server = g_bench->links->server(latency, encrypted);

    data::TDM dm(&data::createBackend);
    dm.ByteData.setOptions(g_bench->links->options(encrypted));
    dm.ByteData.setProfile(clientProfile(latency, encrypted, throughGateway));
    dm.ByteData.open();
    dm.Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
    dm.Cari.setParam(u"CODE", u"120.01"_s);
    dm.Cari.open();

    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillBasket(*g_bench->db, lines);
        g_bench->dialogs.clear();
        const int before = server.requestCount();
        state.ResumeTiming();

        const orders::SubmissionResult result =
            orders::OrderSubmission(dm).submit({kCargo, QString()});

        state.PauseTiming();
        requests = server.requestCount() - before;
        if (result.outcome != orders::SubmissionOutcome::Completed)
            state.SkipWithError("the order was not completed");
        state.ResumeTiming();
    }
    state.counters["requests"] = requests;
    state.counters["3n+10"] = 3 * lines + 10;
}

// Opening a session and closing it: the login's round trips, and on an
// encrypted link the TLS handshake's (carried in PRELOGIN packets).
void openSession(benchmark::State &state)
{
    const int latency = int(state.range(0));
    const bool encrypted = state.range(1) != 0;
    for (auto _ : state) {
        const std::unique_ptr<sql::Backend> session = data::createBackend(
            g_bench->links->profile(latency, encrypted), g_bench->links->options(encrypted));
        session->open();
        session->close();
    }
}

// One catalogue search ("stoksearch" for a product name) on an open session.
void searchCatalogue(benchmark::State &state)
{
    const int latency = int(state.range(0));
    const bool encrypted = state.range(1) != 0;
    const bool throughGateway = state.range(2) != 0;
    const std::unique_ptr<sql::Backend> session = data::createBackend(
        clientProfile(latency, encrypted, throughGateway), g_bench->links->options(encrypted));
    session->open();
    qsizetype rows = 0;
    for (auto _ : state) {
        sql::ParameterList params(demo::demoCatalog()->parameters(u"stoksearch"_s));
        params.set(u"@carigrupid", 1);
        params.set(u"@SFIELD", u"ÜRÜN 1"_s);
        rows = session->callProcedure(u"stoksearch"_s, params).resultSets.value(0).rows.size();
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK(openSession)
    ->ArgNames({"latency_ms", "tls"})
    ->ArgsProduct({{0, 40}, {0, 1}})
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(searchCatalogue)
    ->ArgNames({"latency_ms", "tls", "gateway"})
    ->ArgsProduct({{0, 40}, {0, 1}, {0}})
    ->Iterations(20)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same search through the gateway, beside the plain link straight.
BENCHMARK(searchCatalogue)
    ->ArgNames({"latency_ms", "tls", "gateway"})
    ->ArgsProduct({{0, 40}, {0}, {1}})
    ->Iterations(20)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same orders on the embedded backend: what the database work itself costs.
void submitOrderEmbedded(benchmark::State &state)
{
    const int lines = int(state.range(0));
    data::TDM dm(&data::createBackend);
    dm.ByteData.setProfile({sql::ConnectionProfile::embeddedScheme() + g_bench->path, {}, {}, {}});
    dm.ByteData.open();
    dm.Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
    dm.Cari.setParam(u"CODE", u"120.01"_s);
    dm.Cari.open();
    for (auto _ : state) {
        state.PauseTiming();
        fillBasket(*g_bench->db, lines);
        g_bench->dialogs.clear();
        state.ResumeTiming();
        if (orders::OrderSubmission(dm).submit({kCargo, QString()}).outcome
            != orders::SubmissionOutcome::Completed)
            state.SkipWithError("the order was not completed");
    }
}

BENCHMARK(submitOrderEmbedded)
    ->ArgName("lines")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(submitOrder)
    ->ArgNames({"lines", "latency_ms", "tls", "gateway"})
    ->ArgsProduct({{1, 10, 50, 200}, {0, 40}, {0}, {0}})
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A 50-line order on the encrypted links, beside the plain ones above.
BENCHMARK(submitOrder)
    ->ArgNames({"lines", "latency_ms", "tls", "gateway"})
    ->ArgsProduct({{50}, {0, 40}, {1}, {0}})
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A 50-line order through the gateway, beside the plain link straight:
// "requests" are then the gateway's to the simulator.
BENCHMARK(submitOrder)
    ->ArgNames({"lines", "latency_ms", "tls", "gateway"})
    ->ArgsProduct({{50}, {0, 40}, {0}, {1}})
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Bench bench;
    bench.path = bench.dir.filePath(u"orders.sqlite"_s);
    const QString &path = bench.path;
    sqlite::SqliteBackend::createEmpty(path);
    bench.db = std::make_unique<sqlite::SqliteBackend>(path, demo::demoCatalog());
    bench.db->open();
    bench::seedDealers(*bench.db, 1, kProducts);
    bench.links = std::make_unique<b2b::bench::SimulatedLinks>(path);
    for (const int latency : {0, 1})
        bench.gateways[latency] =
            startGateway(bench.links->profile(latency), bench.links->options());
    dialogs::ScopedDialogService scope(bench.dialogs);
    g_bench = &bench;

    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
