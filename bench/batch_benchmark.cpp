// Calls one by one against the same calls in batches, through the ERP
// simulator (the client's SQL Server backend, FreeTDS over loopback TCP)
// with no added latency and with 40 ms per answer, the way an ERP reached
// over the internet answers. Counts the requests each way from the
// simulator's own count. Each call carries 51 parameters, as an order
// line's procedure call does.

#include "data/demo/demodatabase.h"
#include "data/tds/tdsbackend.h"
#include "tools/erp-sim/server.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

const QString kUser = QStringLiteral("b2b");
const QString kPassword = QStringLiteral("bench");
constexpr int kParametersPerCall = 51;

struct Simulated {
    std::unique_ptr<erpsim::Server> server;
    std::unique_ptr<tds::TdsBackend> client;
};
std::map<int, Simulated> g_byLatency; // answer latency in ms -> server and client

QList<sql::Call> calls(int count)
{
    QStringList terms;
    for (int i = 0; i < kParametersPerCall; ++i)
        terms.append(u":P%1"_s.arg(i));
    const QString statement = u"SELECT "_s + terms.join(u'+') + u" AS S"_s;
    QList<sql::Call> result;
    for (int call = 0; call < count; ++call) {
        sql::ParameterList params;
        for (int i = 0; i < kParametersPerCall; ++i)
            params.bind(u"P%1"_s.arg(i), call + i);
        result.append(sql::Call::statement(statement, params));
    }
    return result;
}

void run(benchmark::State &state, bool batched)
{
    const int count = int(state.range(0));
    Simulated &simulated = g_byLatency.at(int(state.range(1)));
    int requests = 0;
    for (auto _ : state) {
        QList<sql::Call> work = calls(count);
        const int before = simulated.server->requestCount();
        if (batched) {
            benchmark::DoNotOptimize(simulated.client->executeBatch(work));
        } else {
            for (sql::Call &call : work)
                benchmark::DoNotOptimize(simulated.client->execute(call.text, call.params));
        }
        requests = simulated.server->requestCount() - before;
    }
    state.counters["requests"] = requests;
}

void oneByOne(benchmark::State &state)
{
    run(state, false);
}

void batched(benchmark::State &state)
{
    run(state, true);
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    for (int latency : {0, 40}) {
        for (int count : {1, 10, 50, 200})
            benchmark->Args({count, latency});
    }
    benchmark->ArgNames({"calls", "latency_ms"})->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(oneByOne)->Apply(sizes);
BENCHMARK(batched)->Apply(sizes);

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"demo.sqlite"_s);
    demo::SeedOptions seed;
    seed.products = 10;
    seed.picturedProducts = 0;
    demo::createDemoDatabase(path, seed);

    for (int latency : {0, 40}) {
        erpsim::ServerConfig config;
        config.databasePath = path;
        config.user = kUser;
        config.password = kPassword;
        config.latencyMs = latency;
        Simulated simulated;
        simulated.server = std::make_unique<erpsim::Server>(config);
        simulated.server->listen();
        simulated.server->start();
        // A local test server in plain text: the client says Encrypt=off.
        sql::BackendOptions options;
        options.encryption.mode = sql::EncryptionOptions::Mode::Off;
        simulated.client = std::make_unique<tds::TdsBackend>(
            sql::ConnectionProfile{u"127.0.0.1,%1"_s.arg(simulated.server->port()), u"ERP"_s, kUser,
                                   kPassword},
            options);
        simulated.client->open();
        g_byLatency.emplace(latency, std::move(simulated));
    }
    benchmark::RunSpecifiedBenchmarks();
    for (auto &[latency, simulated] : g_byLatency) {
        simulated.client->close();
        simulated.server->stop();
    }
    return 0;
}
