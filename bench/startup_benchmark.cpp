// Start-up: from the moment the process is started to the login dialog
// painted and sent to the display, for the program beside a bare Qt program
// that shows one similar dialog (b2b-bench-bare-dialog), in alternating
// pairs; and the processor time each has used by then (from exec, its
// dynamic linking included), in all and on its main thread: the work in the
// way of the dialog, which a loaded machine's waits do not blur.
//
// Both programs write the moment and their processor time when asked by
// B2B_STARTUP_MARK (app/shell/startupmark.h) and end there. Run it on an X
// display, e.g. `xvfb-run -a -s "-screen 0 1280x1024x24" b2b-bench-startup`;
// B2B_STARTUP_PAIRS sets the number of pairs (7). The two programs are taken
// from the tool's own folder unless given as arguments. Both run with a
// fresh home folder of their own (one warm-up run each first), so that the
// program starts as on a new installation: the demo database, no
// remembered login.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double wallMs = 0;
    double processorMs = 0;
    double mainThreadMs = 0;
};

long long nowNs()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return (long long)time.tv_sec * 1000000000 + time.tv_nsec;
}

// Starts `program` with the mark asked for and waits for it to end (it ends
// at the mark; after 30 s it is stopped and the run fails).
std::optional<Run> runOnce(const std::string &program, const std::filesystem::path &home)
{
    const std::filesystem::path markFile = home / "startup-mark";
    std::filesystem::remove(markFile);
    std::vector<std::string> settings = {
        "B2B_STARTUP_MARK=" + markFile.string(),
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / ".config").string(),
        "XDG_DATA_HOME=" + (home / ".local/share").string(),
        "XDG_CACHE_HOME=" + (home / ".cache").string(),
    };
    std::vector<char *> environment;
    environment.reserve(settings.size());
    for (std::string &setting : settings)
        environment.push_back(setting.data());
    for (char **inherited = environ; *inherited; ++inherited) {
        const std::string name(*inherited, std::strcspn(*inherited, "="));
        if (name != "B2B_STARTUP_MARK" && name != "HOME" && name.rfind("XDG_", 0) != 0)
            environment.push_back(*inherited);
    }
    environment.push_back(nullptr);
    std::string path = program;
    char *arguments[] = {path.data(), nullptr};

    const long long started = nowNs();
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environment.data()) != 0) {
        std::fprintf(stderr, "%s could not be started: %s\n", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    int status = 0;
    const long long deadline = started + 30LL * 1000000000;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (nowNs() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            std::fprintf(stderr, "%s showed nothing within 30 s\n", path.c_str());
            return std::nullopt;
        }
        usleep(1000);
    }
    std::ifstream mark(markFile);
    long long shown = 0;
    long long processor = 0;
    long long mainThread = 0;
    if (!(mark >> shown >> processor >> mainThread)) {
        std::fprintf(stderr, "%s ended without the mark (status %d)\n", path.c_str(), status);
        return std::nullopt;
    }
    return Run{double(shown - started) / 1e6, double(processor) / 1e6, double(mainThread) / 1e6};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string siblingOf(const char *tool, const char *name)
{
    return (std::filesystem::absolute(tool).parent_path() / name).string();
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "No X display: run it under Xvfb (xvfb-run -a ...).\n");
        return 2;
    }
    const std::string program = argc > 1 ? argv[1] : siblingOf(argv[0], "b2b");
    const std::string bare = argc > 2 ? argv[2] : siblingOf(argv[0], "b2b-bench-bare-dialog");
    const char *pairsSetting = std::getenv("B2B_STARTUP_PAIRS");
    const int pairs = pairsSetting && std::atoi(pairsSetting) > 0 ? std::atoi(pairsSetting) : 7;

    char homeTemplate[] = "/tmp/b2b-startup-XXXXXX";
    if (!mkdtemp(homeTemplate)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path homes(homeTemplate);
    const std::filesystem::path programHome = homes / "program";
    const std::filesystem::path bareHome = homes / "bare";
    std::filesystem::create_directories(programHome);
    std::filesystem::create_directories(bareHome);

    // The first start of each makes its settings and caches: not measured.
    if (!runOnce(program, programHome) || !runOnce(bare, bareHome))
        return 1;

    std::vector<double> programWall, programProcessor, programMain, bareWall, bareProcessor,
        bareMain;
    std::printf("%-6s %-10s %10s %12s %14s\n", "pair", "program", "shown ms", "processor ms",
                "main thread ms");
    for (int pair = 1; pair <= pairs; ++pair) {
        // Alternating which goes first, so that neither always follows the other.
        const bool programFirst = pair % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isProgram = (turn == 0) == programFirst;
            // A start the display refused (a loaded machine's X server can)
            // is tried again, said on the error output; three in a row end
            // the measurement.
            std::optional<Run> run;
            for (int attempt = 0; attempt < 3 && !run; ++attempt)
                run = runOnce(isProgram ? program : bare, isProgram ? programHome : bareHome);
            if (!run)
                return 1;
            (isProgram ? programWall : bareWall).push_back(run->wallMs);
            (isProgram ? programProcessor : bareProcessor).push_back(run->processorMs);
            (isProgram ? programMain : bareMain).push_back(run->mainThreadMs);
            std::printf("%-6d %-10s %10.1f %12.1f %14.1f\n", pair, isProgram ? "b2b" : "bare",
                        run->wallMs, run->processorMs, run->mainThreadMs);
        }
    }
    std::filesystem::remove_all(homes);

    const double programShown = median(programWall);
    const double bareShown = median(bareWall);
    std::printf("\nmedian of %d: b2b %.1f ms (processor %.1f, main thread %.1f), bare dialog "
                "%.1f ms (processor %.1f, main thread %.1f); b2b / bare %.2f (processor %.2f, "
                "main thread %.2f)\n",
                pairs, programShown, median(programProcessor), median(programMain), bareShown,
                median(bareProcessor), median(bareMain), programShown / bareShown,
                median(programProcessor) / median(bareProcessor),
                median(programMain) / median(bareMain));
    return 0;
}
