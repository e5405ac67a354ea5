// Times the catalogue's word searches ("stoksearch" with the whole text,
// "stoksearchALL" with the words) as the client calls them, through the
// SQLite backend and the demo ERP's procedures, on a demo database of
// 100,000 products that is built once per run in a temporary folder.

#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedures.h"
#include "data/sql/databaseerror.h"
#include "data/sqlite/sqlitebackend.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace b2b;

namespace {

constexpr int kProducts = 100000;

sqlite::SqliteBackend *g_db = nullptr;
qint64 g_dealerId = 0;

// The procedure's parameters as the client declares them, with the dealer's
// key in @carigrupid and the words in @SFIELD / @SFIELD1..@SFIELD10 (unused
// words empty, never NULL).
sql::ParameterList searchParameters(const QString &procedure, const QStringList &words)
{
    sql::ParameterList params(demo::demoCatalog()->parameters(procedure));
    params.set(u"@carigrupid", g_dealerId);
    if (procedure == u"stoksearch") {
        params.set(u"@SFIELD", words.join(u' '));
    } else {
        for (int i = 1; i <= 10; ++i)
            params.set(QStringLiteral("@SFIELD%1").arg(i), words.value(i - 1));
    }
    return params;
}

void runSearch(benchmark::State &state, const QString &procedure, const QStringList &words)
{
    qint64 rows = 0;
    for (auto _ : state) {
        sql::ParameterList params = searchParameters(procedure, words);
        const sql::ExecResult result = g_db->callProcedure(procedure, params);
        rows = result.resultSets.isEmpty() ? 0 : result.resultSets.front().rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void oneWord(benchmark::State &state)
{
    runSearch(state, QStringLiteral("stoksearch"), {QStringLiteral("AMORTİSÖR")});
}

// The same word as dealers type it on a keyboard without Turkish letters:
// it must find the same rows at the same cost.
void oneWordTypedPlain(benchmark::State &state)
{
    runSearch(state, QStringLiteral("stoksearch"), {QStringLiteral("AMORTISOR")});
}

void codePrefix(benchmark::State &state)
{
    runSearch(state, QStringLiteral("stoksearch"), {QStringLiteral("TRW-10")});
}

void oemNumber(benchmark::State &state)
{
    // An OEM number of the catalogue, read from the database (it is random).
    const QString oem = g_db->exec(QStringLiteral("SELECT OZELALAN1 FROM STOK WHERE ID = 4242"))
                            .resultSets.front()
                            .rows.value(0)
                            .value(0)
                            .toString();
    runSearch(state, QStringLiteral("stoksearch"), {oem});
}

void twoWords(benchmark::State &state)
{
    runSearch(state, QStringLiteral("stoksearchALL"),
              {QStringLiteral("BALATASI"), QStringLiteral("DOBLO")});
}

void threeWords(benchmark::State &state)
{
    runSearch(state, QStringLiteral("stoksearchALL"),
              {QStringLiteral("FREN"), QStringLiteral("DİSKİ"), QStringLiteral("CLIO")});
}

} // namespace

BENCHMARK(oneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(oneWordTypedPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(codePrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(oemNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(twoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(threeWords)->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    // The demo's product pictures are drawn with fonts, which need a GUI
    // application; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    demo::SeedOptions options;
    options.products = kProducts;
    try {
        QElapsedTimer timer;
        timer.start();
        demo::createDemoDatabase(path, options);
        std::fprintf(stderr, "demo database: %d products, %.1f s, %.1f MB\n", kProducts,
                     timer.elapsed() / 1000.0, QFileInfo(path).size() / (1024.0 * 1024.0));

        sqlite::SqliteBackend db(path, demo::demoCatalog());
        db.open();
        g_db = &db;
        g_dealerId = db.exec(QStringLiteral("SELECT ID FROM CARI WHERE KOD = :KOD"),
                             [] {
                                 sql::ParameterList p;
                                 p.bind(u"KOD", demo::kDemoDealerCode.toString());
                                 return p;
                             }())
                         .resultSets.front()
                         .rows.value(0)
                         .value(0)
                         .toLongLong();
        benchmark::RunSpecifiedBenchmarks();
        g_db = nullptr;
    } catch (const sql::DatabaseError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
