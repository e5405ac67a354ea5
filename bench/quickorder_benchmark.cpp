// Times a quick order of 500 pasted lines through the ERP simulator (the
// client's SQL Server backend, FreeTDS over loopback TCP) on the demo
// database with 100,000 products: the list read into a filled preview
// (matching and product rows) and the add to the basket, on a link without
// delay and on one with 40 ms before every answer, with the requests each
// step sends.

#include "core/dialogs/dialogservice.h"
#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoseed.h"
#include "data/sqlite/sqlitebackend.h"
#include "orders/quickorder.h"
#include "simulatedlinks.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

constexpr int kProducts = 100000;
constexpr int kLines = 500;

struct Bench {
    QTemporaryDir dir;
    QString path;
    QString list;
    std::unique_ptr<sqlite::SqliteBackend> db;
    std::unique_ptr<bench::SimulatedLinks> links;
    dialogs::ScriptedDialogService dialogs;
};
Bench *g_bench = nullptr;

// 500 lines as dealers write them: codes and OEM numbers of random products,
// in lower case or without their separators, with tab, semicolon or blank
// before the quantity.
QString pastedList(sqlite::SqliteBackend &db)
{
    const sql::ExecResult products =
        db.exec(u"SELECT KOD, OZELALAN1 FROM STOK WHERE OZELALAN1 IS NOT NULL ORDER BY ID"_s, {});
    const QList<QVariantList> &rows = products.resultSets.constFirst().rows;
    QRandomGenerator random(15);
    QStringList lines;
    for (int i = 0; i < kLines; ++i) {
        const QVariantList &row = rows.at(random.bounded(static_cast<int>(rows.size())));
        const int quantity = 1 + random.bounded(20);
        switch (i % 4) {
        case 0:
            lines.append(row.at(0).toString().toLower() + u'\t' + QString::number(quantity));
            break;
        case 1:
            lines.append(row.at(0).toString().remove(u'-') + u';' + QString::number(quantity));
            break;
        case 2:
            lines.append(row.at(1).toString() + u' ' + QString::number(quantity));
            break;
        default:
            lines.append(row.at(0).toString());
            break;
        }
    }
    return lines.join(u'\n');
}

// The order's requests as the screen runs them, waited for with the event
// loop running; the session thread does the work.
template <typename Answer, typename Start> void waitFor(Start start)
{
    QEventLoop loop;
    QObject context;
    start(&context, [&loop](Answer &answer) {
        if (!answer.isCancelled())
            answer.value();
        loop.quit();
    });
    loop.exec();
}

void load(orders::QuickOrder &order)
{
    waitFor<data::Answer<data::NoValue>>([&](QObject *context, auto done) {
        order.load(orders::readQuickList(g_bench->list), context, done);
    });
}

int add(orders::QuickOrder &order)
{
    int added = 0;
    waitFor<data::Answer<orders::QuickAddSummary>>([&](QObject *context, auto done) {
        order.addToBasket(
            context, [](const QString &) { return true; },
            [&added, done](data::Answer<orders::QuickAddSummary> &answer) {
                if (!answer.isCancelled())
                    added = answer.value().added;
                done(answer);
            });
    });
    return added;
}

std::unique_ptr<data::TDM> dealer(int latency)
{
    auto dm = std::make_unique<data::TDM>(&data::createBackend);
    dm->ByteData.setOptions(g_bench->links->options());
    dm->ByteData.setProfile(g_bench->links->profile(latency));
    dm->ByteData.open();
    dm->Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
    dm->Cari.setParam(u"CODE", demo::kDemoDealerCode.toString());
    dm->Cari.open();
    return dm;
}

void readListToPreview(benchmark::State &state)
{
    const int latency = int(state.range(0));
    erpsim::Server &simulator = g_bench->links->server(latency);
    const std::unique_ptr<data::TDM> dm = dealer(latency);
    int requests = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        const int before = simulator.requestCount();
        orders::QuickOrder order(*dm);
        load(order);
        state.PauseTiming();
        requests = simulator.requestCount() - before;
        found = std::count_if(order.lines().cbegin(), order.lines().cend(),
                              [](const orders::QuickOrderLine &line) {
                                  return line.state == orders::QuickLineState::Found;
                              });
        state.ResumeTiming();
    }
    state.counters["requests"] = requests;
    state.counters["found"] = static_cast<double>(found);
}

void addToBasket(benchmark::State &state)
{
    const int latency = int(state.range(0));
    erpsim::Server &simulator = g_bench->links->server(latency);
    const std::unique_ptr<data::TDM> dm = dealer(latency);
    int requests = 0;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_bench->db->exec(u"DELETE FROM AKS_BASKET"_s, {});
        orders::QuickOrder order(*dm);
        load(order);
        const int before = simulator.requestCount();
        state.ResumeTiming();

        added = add(order);

        state.PauseTiming();
        requests = simulator.requestCount() - before;
        state.ResumeTiming();
    }
    state.counters["requests"] = requests;
    state.counters["added"] = added;
}

BENCHMARK(readListToPreview)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(40)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(addToBasket)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(40)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    // Seeding draws product pictures, which needs a GUI application.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Bench bench;
    bench.path = bench.dir.filePath(u"quickorder.sqlite"_s);
    demo::SeedOptions options;
    options.products = kProducts;
    demo::createDemoDatabase(bench.path, options);
    bench.db = std::make_unique<sqlite::SqliteBackend>(bench.path, demo::demoCatalog());
    bench.db->open();
    bench.list = pastedList(*bench.db);
    bench.links = std::make_unique<b2b::bench::SimulatedLinks>(bench.path);
    // The basket is emptied before every add, so no question comes.
    dialogs::ScopedDialogService scope(bench.dialogs);
    g_bench = &bench;

    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
