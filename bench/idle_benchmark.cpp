// The processor use of the idle main window: the window as the dealer sees
// it after login (ticker running, button bar, content host with the
// background picture and the ads column, status bar), left alone for a
// while, once with an empty ads column, once with three ads scrolling and
// once with three ads and another window covering the whole screen.
// A bare 20 ms timer in an otherwise empty program is the floor both are
// compared with. Beside the processor use, the window's repaints a second:
// everything that moves does so on one frame clock, so that is the frame
// rate (25) while something moves and nothing when nothing does.
//
// The figure is the program's own processor time (all its threads, from
// getrusage) over the wall time, in per cent of one core. It means
// something only on a real display connection, so run it under X (for
// example Xvfb and QT_QPA_PLATFORM=xcb), on cores nothing else is busy
// with: other work there inflates the figure. B2B_IDLE_SECONDS sets the
// length of each run (20 s by default).

#include "app/promotions/adscolumn.h"
#include "app/shell/b2bmain.h"
#include "app/shell/tickerpanel.h"
#include "app/timers/mainwindowtimers.h"
#include "core/settings/programfolders.h"
#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demodatabase.h"
#include "data/demo/demoseed.h"
#include "platform/capslock.h"
#include "tests/app/paintrecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <optional>
#include <sys/resource.h>

using namespace b2b;

namespace {

constexpr int kAdsScrollMilliseconds = 20;
constexpr int kWarmUpMilliseconds = 2000;

int runSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("B2B_IDLE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 20;
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) {
        return double(time.tv_sec) + double(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for the measuring time and reports the processor
// use over it, and the repaints a second of `window` when there is one.
void measureIdle(benchmark::State &state, QWidget *window = nullptr)
{
    std::optional<testing::RepaintCounter> repaints;
    if (window)
        repaints.emplace(*window);
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setInterval(runSeconds() * 1000);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);

    QElapsedTimer wall;
    const double processorBefore = processorSeconds();
    wall.start();
    end.start();
    loop.exec();
    const double processor = processorSeconds() - processorBefore;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    state.SetIterationTime(elapsed);
    state.counters["cpu_percent"] = 100.0 * processor / elapsed;
    if (repaints)
        state.counters["repaints_per_second"] = repaints->count() / elapsed;
}

// A demo ERP whose ads column has `adCount` ads, made once per count from
// one seed.
QString databaseWithAds(int adCount)
{
    static QTemporaryDir dir;
    static const QString seeded = [] {
        QString file = dir.filePath(QStringLiteral("demo.sqlite"));
        demo::SeedOptions options;
        options.products = 60;
        options.picturedProducts = 12;
        demo::createDemoDatabase(file, options);
        return file;
    }();
    QString file = dir.filePath(QStringLiteral("reklam-%1.sqlite").arg(adCount));
    if (QFile::exists(file))
        return file;
    QFile::copy(seeded, file);
    data::TDM dm(&data::createBackend);
    dm.ByteData.setProfile({sql::ConnectionProfile::embeddedScheme() + file, {}, {}, {}});
    dm.ByteData.open();
    dm.ByteData.execute(QStringLiteral("DELETE FROM AKS_PARAMETRE WHERE START IS NULL AND FINISH "
                                       "IS NULL AND ID NOT IN (SELECT ID FROM AKS_PARAMETRE WHERE "
                                       "START IS NULL AND FINISH IS NULL ORDER BY ID LIMIT %1)")
                            .arg(adCount),
                        {});
    return file;
}

class NoCapsLock final : public platform::CapsLock {
public:
    std::optional<bool> isOn() const override { return std::nullopt; }
    bool setOn(bool) override { return false; }
};

void bareTimer(benchmark::State &state)
{
    QTimer tick;
    tick.setInterval(kAdsScrollMilliseconds);
    tick.start();
    QTest::qWait(kWarmUpMilliseconds);
    for (auto _ : state)
        measureIdle(state);
}

// The main window after login as the program wires it: its timers, the ads
// column with `state.range(0)` ads (none: only the ticker moves) and the
// ticker with the demo's text; with `state.range(1)` set, covered whole by
// another window.
void idleMainWindow(benchmark::State &state)
{
    const int adCount = int(state.range(0));
    const bool covered = state.range(1) != 0;
    QTemporaryDir programDir;
    const settings::ProgramFolders folders(programDir.path(), programDir.path());
    NoCapsLock capsLock;

    data::TDM dm(&data::createBackend);
    dm.ByteData.setProfile(
        {sql::ConnectionProfile::embeddedScheme() + databaseWithAds(adCount), {}, {}, {}});
    dm.ByteData.open();
    dm.Cari.setSql(QStringLiteral("Select * from CARI where KOD=:CODE"));
    dm.Cari.setParam(u"CODE", demo::kDemoDealerCode.toString());
    dm.Cari.open();

    shell::TB2BMain window(folders, capsLock);
    window.setStatusPanel(0, dm.Cari.fieldByName(u"KOD").toString());
    window.setStatusPanel(1, dm.Cari.fieldByName(u"ADI").toString());
    timers::MainWindowTimers timers(dm, window);
    promotions::AdsColumn ads(window.adsColumn(),
                              promotions::AdSource(dm, folders.pictureCacheDir()),
                              window.frameClock(), [] {});
    QObject::connect(&timers, &timers::MainWindowTimers::adsRebuildDue, &ads,
                     &promotions::AdsColumn::rebuild);

    // Maximised, as after login; placed by hand too, since a bare X server
    // has no window manager to do it.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    // The panels start below the column: measured is the column with an ad
    // in sight and the ticker's text running.
    const bool ready = QTest::qWaitFor(
        [&] {
            return window.frameClock().isRunning() && !window.ticker()->html().isEmpty()
                   && (adCount == 0
                       || (ads.panels().size() == adCount
                           && ads.panels().first()->y() < window.adsColumn()->height()));
        },
        30000);
    if (!ready) {
        state.SkipWithError("the ads and the ticker never got going");
        return;
    }
    QWidget cover;
    if (covered) {
        cover.setGeometry(window.screen()->geometry());
        cover.show();
        cover.raise();
        if (!QTest::qWaitForWindowExposed(&cover)) {
            state.SkipWithError("the covering window was never shown");
            return;
        }
        // Where the platform cannot tell, the clock goes on: the counter
        // below says so.
        [[maybe_unused]] const bool stopped =
            QTest::qWaitFor([&] { return !window.frameClock().isRunning(); }, 5000);
    }
    QTest::qWait(kWarmUpMilliseconds);
    for (auto _ : state)
        measureIdle(state, &window);
    state.counters["column_height"] = window.adsColumn()->height();
    state.counters["frame_clock_running"] = window.frameClock().isRunning() ? 1 : 0;
}

} // namespace

BENCHMARK(bareTimer)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(idleMainWindow)
    ->ArgNames({"ads", "covered"})
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({3, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    databaseWithAds(0); // the seed is not part of any measurement
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
