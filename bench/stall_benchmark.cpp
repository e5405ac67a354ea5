// The longest stall of the window's event loop while the dealer waits on
// the ERP: a 5 ms timer ticks on the GUI thread, and the largest gap
// between two ticks is what the dealer sees as a frozen window. The ERP
// simulator answers every request after 500 ms, as over a slow internet
// link. Each action runs as the screen runs it, and, for comparison, as it
// ran before it moved to the session thread (the GUI thread waiting for the
// answer). The reconnect case loses the session under a search and waits
// out the reconnect's pause with the main window's status shown. Goal:
// 50 ms at most for every moved action. The counter
// longest_stall_ms is the longest gap of an iteration, averaged.

#include "account/extreform.h"
#include "app/shell/b2bmain.h"
#include "app/shell/contenthost.h"
#include "app/shell/reconnectstatus.h"
#include "catalogue/cataloguewindows.h"
#include "catalogue/searchform.h"
#include "catalogue/uppercaseedit.h"
#include "core/dialogs/dialogservice.h"
#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoseed.h"
#include "data/sqlite/sqlitebackend.h"
#include "orders/basketform.h"
#include "platform/capslock.h"
#include "tools/erp-sim/server.h"
#include "widgets/busystate.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

constexpr int kLatencyMs = 500;

// The largest gap between two ticks of a 5 ms timer on the GUI thread.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Lets the loop run until `done`, then stops; the longest gap in ms.
    double runUntil(const std::function<bool()> &done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Bench {
    QTemporaryDir dir;
    QString path; // the simulator's database
    std::unique_ptr<erpsim::Server> simulator;
    std::unique_ptr<data::TDM> dm;
    dialogs::ScriptedDialogService dialogs;
};
Bench *g_bench = nullptr;

void reportStall(benchmark::State &state, double longest)
{
    state.counters["longest_stall_ms"] =
        benchmark::Counter(longest, benchmark::Counter::kAvgIterations);
}

// The screen's search: the request on the session thread, the rows shown
// when the answer comes.
void search(benchmark::State &state)
{
    QWidget host;
    catalogue::CatalogueWindows::Links windowLinks;
    windowLinks.userSlot = [] { return 1; };
    catalogue::CatalogueWindows windows(*g_bench->dm, windowLinks, &host);
    catalogue::TSearchForm form(*g_bench->dm, windows, {}, &host);
    form.searchBox()->setText(u"FREN"_s);
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        form.runWordSearch();
        longest += meter.runUntil([&] { return !form.isSearching(); });
    }
    reportStall(state, longest);
}

// The search's session is lost on the way (the simulator drops it): the
// connection opens a new one, which costs a login, and asks again.
void searchThroughAReconnect(benchmark::State &state)
{
    QWidget host;
    catalogue::CatalogueWindows::Links windowLinks;
    windowLinks.userSlot = [] { return 1; };
    catalogue::CatalogueWindows windows(*g_bench->dm, windowLinks, &host);
    catalogue::TSearchForm form(*g_bench->dm, windows, {}, &host);
    form.searchBox()->setText(u"FREN"_s);
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        erpsim::FaultPlan faults;
        faults.drops.insert(g_bench->simulator->requestCount() + 1);
        g_bench->simulator->addFaults(faults);
        meter.start();
        form.runWordSearch();
        longest += meter.runUntil([&] { return !form.isSearching(); });
    }
    reportStall(state, longest);
}

class NoCapsLock final : public platform::CapsLock {
public:
    std::optional<bool> isOn() const override { return std::nullopt; }
    bool setOn(bool) override { return false; }
};

// The reconnect as the dealer meets it: the simulator drops the session
// under the search, and the first attempt to open a new one as well, so the
// connection pauses as its policy says (three attempts, 500 ms apart) before
// the second attempt logs in and the search goes again. Meanwhile the main
// window's status bar says so, over the search screen embedded in it.
void reconnect(benchmark::State &state)
{
    NoCapsLock caps;
    shell::TB2BMain window(settings::ProgramFolders(g_bench->dir.filePath(u"folders"_s),
                                                    g_bench->dir.filePath(u"user"_s)),
                           caps);
    const shell::ReconnectStatus status(g_bench->dm->ByteData, window);
    catalogue::CatalogueWindows::Links windowLinks;
    windowLinks.userSlot = [] { return 1; };
    catalogue::CatalogueWindows windows(*g_bench->dm, windowLinks, &window);
    catalogue::TSearchForm::Links links;
    links.adBackendFactory = &data::createBackend;
    catalogue::TSearchForm form(*g_bench->dm, windows, links, window.contentHost());
    form.setGeometry(window.contentHost()->rect());
    window.show();
    // The ads strip reads its pictures once, on a connection of its own:
    // the faults below are meant for the search's session.
    while (form.adStrip().isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form.searchBox()->setText(u"FREN"_s);
    bool reconnected = false;
    QObject::connect(&g_bench->dm->ByteData, &data::Connection::reconnectEnded, &form,
                     [&reconnected](bool reopened) { reconnected = reopened; });
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        erpsim::FaultPlan faults;
        const int next = g_bench->simulator->requestCount() + 1;
        faults.drops.insert(next);     // the search
        faults.drops.insert(next + 1); // the first attempt's prelogin
        g_bench->simulator->addFaults(faults);
        reconnected = false;
        meter.start();
        form.runWordSearch();
        longest += meter.runUntil([&] { return !form.isSearching(); });
        if (!reconnected)
            state.SkipWithError("the session was not opened again");
    }
    reportStall(state, longest);
}

// The same search as it ran before: the GUI thread waits for the answer.
void searchWaitingOnTheGuiThread(benchmark::State &state)
{
    catalogue::ProductSearch search(*g_bench->dm);
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        QTimer::singleShot(0, [&] { search.wordSearch(u"FREN"_s); });
        bool done = false;
        QTimer::singleShot(1, [&] { done = true; });
        longest += meter.runUntil([&] { return done; });
    }
    reportStall(state, longest);
}

// "Sorgula" on the account statement: four reads in one request (the
// probe, the carry-over date, the rows, the year's invoice total).
void statementQuery(benchmark::State &state)
{
    account::TExtreForm form(*g_bench->dm);
    form.resize(1024, 605);
    form.startDate()->setDate(QDate(QDate::currentDate().year(), 1, 1));
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        form.runQuery();
        longest += meter.runUntil([&] { return !form.isQuerying(); });
    }
    reportStall(state, longest);
}

// The same reads as they ran before: the GUI thread waits for each answer.
void statementQueryWaitingOnTheGuiThread(benchmark::State &state)
{
    account::Statement statement(*g_bench->dm);
    const int year = QDate::currentDate().year();
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        QTimer::singleShot(0,
                           [&] { statement.query(QDate(year, 1, 1), QDate(year, 12, 31), false); });
        bool done = false;
        QTimer::singleShot(1, [&] { done = true; });
        longest += meter.runUntil([&] { return done; });
    }
    reportStall(state, longest);
}

constexpr int kOrderLines = 50;

// The dealer's basket with `lines` marked lines, written straight into the
// simulator's database.
void fillBasket(int lines)
{
    sqlite::SqliteBackend db(g_bench->path, demo::demoCatalog());
    db.open();
    const QString customer = g_bench->dm->Cari.fieldByName(u"ID").toString();
    db.exec(u"DELETE FROM AKS_BASKET WHERE CARIID=%1"_s.arg(customer));
    db.exec(u"INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, FIYAT, TUTAR, ONAY, BEKLET) "
            "SELECT ID, %1, 2, 12.5, 25, 1, 0 FROM STOK ORDER BY ID LIMIT %2"_s.arg(customer)
                .arg(lines));
}

bool orderCompleted()
{
    return g_bench->dialogs.messages().value(0) == u"Sipariş Tamamlandı";
}

// The basket screen, shown: it has read the basket and the delivery
// methods, and the first one is chosen.
struct BasketScreen {
    BasketScreen()
        : windows(*g_bench->dm, windowLinks(), &host)
        , form(*g_bench->dm, windows, {})
    {
        form.show();
        // The screen reads the basket and the delivery methods on the
        // session thread; an order needs the first method chosen.
        while (!form.deliveryGroupId().isValid() || form.busyState()->isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    static catalogue::CatalogueWindows::Links windowLinks()
    {
        catalogue::CatalogueWindows::Links links;
        links.userSlot = [] { return 1; };
        return links;
    }

    QWidget host;
    catalogue::CatalogueWindows windows;
    orders::TBasketForm form;
};

// "Sipariş Gönder" on the basket screen, 50 lines: the whole order (its
// reads, header, lines and commit, and the basket read again) in one
// request.
void sendOrder(benchmark::State &state)
{
    BasketScreen screen;
    orders::TBasketForm &form = screen.form;
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillBasket(kOrderLines);
        g_bench->dialogs.clear();
        state.ResumeTiming();
        meter.start();
        form.sendOrder();
        longest += meter.runUntil([&] { return !form.isSubmitting(); });
        if (!orderCompleted())
            state.SkipWithError("the order was not completed");
    }
    reportStall(state, longest);
}

// The same order as it ran before: the GUI thread waits for the answer.
void sendOrderWaitingOnTheGuiThread(benchmark::State &state)
{
    const BasketScreen screen;
    const QVariant deliveryMethod = screen.form.deliveryGroupId();
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillBasket(kOrderLines);
        state.ResumeTiming();
        meter.start();
        orders::SubmissionOutcome outcome = orders::SubmissionOutcome::NotSaved;
        QTimer::singleShot(0, [&] {
            outcome =
                orders::OrderSubmission(*g_bench->dm).submit({deliveryMethod, QString()}).outcome;
        });
        bool done = false;
        QTimer::singleShot(1, [&] { done = true; });
        longest += meter.runUntil([&] { return done; });
        if (outcome != orders::SubmissionOutcome::Completed)
            state.SkipWithError("the order was not completed");
    }
    reportStall(state, longest);
}

BENCHMARK(search)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(searchThroughAReconnect)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(reconnect)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(searchWaitingOnTheGuiThread)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(statementQuery)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(statementQueryWaitingOnTheGuiThread)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sendOrder)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(sendOrderWaitingOnTheGuiThread)
    ->Iterations(3)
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
    bench.path = bench.dir.filePath(u"stall.sqlite"_s);
    const QString &path = bench.path;
    demo::createDemoDatabase(path, demo::SeedOptions());
    erpsim::ServerConfig config;
    config.databasePath = path;
    config.latencyMs = kLatencyMs;
    bench.simulator = std::make_unique<erpsim::Server>(config);
    bench.simulator->listen();
    bench.simulator->start();

    bench.dm = std::make_unique<data::TDM>(&data::createBackend);
    sql::BackendOptions options;
    options.encryption.mode = sql::EncryptionOptions::Mode::Off;
    bench.dm->ByteData.setOptions(options);
    bench.dm->ByteData.setProfile(
        {u"127.0.0.1,%1"_s.arg(bench.simulator->port()), u"ERP"_s, u"b2b"_s, u"stall"_s});
    bench.dm->ByteData.open();
    bench.dm->Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
    bench.dm->Cari.setParam(u"CODE", demo::kDemoDealerCode.toString());
    bench.dm->Cari.open();
    dialogs::ScopedDialogService scope(bench.dialogs);
    g_bench = &bench;

    benchmark::RunSpecifiedBenchmarks();
    g_bench->dm.reset();
    bench.simulator->stop();
    return 0;
}
