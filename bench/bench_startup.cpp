// From starting the program to its login window painted, against a bare Qt program that
// shows a main window and then a modal dialog (startwatch/bare_qt.cpp). Both run as programs
// of their own on an X server of the benchmark's own (Xvfb), as on a desktop: the offscreen
// platform shows no modal dialog. The generic plugin startwatch (startwatch/startwatch.cpp,
// loaded through QT_QPA_GENERIC_PLUGINS) ends each at the first paint of its window t_login,
// so the time from the start to the exit is the time to the login window on screen. The two
// start in turn; the last line prints the program's median as a multiple of the bare
// program's.
#include "gen/shopgen.h"
#include "gen/yardstick.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string g_benchDir;
std::string g_display;  // ":n" of the benchmark's X server

// Starts program on the benchmark's X server with the start watch and returns the seconds until it ended; a
// program still running after 30 seconds is killed (and reported as -1).
double startUntilExit(const std::string& program)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("QT_PLUGIN_PATH=", 0) != 0 &&
            v.rfind("QT_QPA_GENERIC_PLUGINS=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("DISPLAY=" + g_display);
    env.push_back("QT_PLUGIN_PATH=" + g_benchDir + "/plugins");
    env.push_back("QT_QPA_GENERIC_PLUGINS=startwatch:t_login");
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    std::atomic<bool> killed{false};
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return ended; })) {
            killed = true;
            ::kill(pid, SIGKILL);
        }
    });
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    {
        std::lock_guard lock(m);
        ended = true;
    }
    cv.notify_one();
    watchdog.join();
    if (killed || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds;
}

void BM_StartToLoginWindow(benchmark::State& state)
{
    const std::string program = SYT_PROGRAM;
    const std::string bare = g_benchDir + "/bare_qt";
    std::vector<double> times[2];  // the program, the bare Qt program (ms)
    int turn = 0;
    for (auto _ : state) {
        double programSeconds = 0;
        for (int i = 0; i < 2; ++i) {
            const int side = (turn + i) % 2;
            const double s = startUntilExit(side == 0 ? program : bare);
            if (s < 0) {
                state.SkipWithError(side == 0 ? "the program did not reach its login window"
                                              : "the bare Qt program did not reach its dialog");
                return;
            }
            times[side].push_back(s * 1000);
            if (side == 0)
                programSeconds = s;
        }
        ++turn;
        state.SetIterationTime(programSeconds);
    }
    const double p = syt::bench::Median(times[0]), b = syt::bench::Median(times[1]);
    state.counters["program_ms"] = p;
    state.counters["bare_ms"] = b;
    state.counters["ratio"] = b > 0 ? p / b : 0;
    std::printf("start to the login window, medians of %d: program / bare Qt program: %.1f ms / %.1f ms = %.2fx "
                "(bar: 1.5x)\n",
                int(times[0].size()), p, b, b > 0 ? p / b : 0);
}

BENCHMARK(BM_StartToLoginWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(syt::bench::Runs(30));

// Starts Xvfb on a free display; returns its pid (0 when it could not start).
pid_t startXServer()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 0;
    const std::string fd = std::to_string(fds[1]);
    std::string xvfb = "Xvfb", displayFd = "-displayfd", screen = "-screen", zero = "0", size = "1366x768x24",
                nolisten = "-nolisten", tcp = "tcp";
    std::string fdText = fd;
    char* argv[] = {xvfb.data(), displayFd.data(), fdText.data(), screen.data(), zero.data(), size.data(),
                    nolisten.data(), tcp.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return 0;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return 0;
    }
    g_display = ":" + number;
    return pid;
}

}  // namespace

int main(int argc, char** argv)
{
    g_benchDir = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString();
    benchmark::Initialize(&argc, argv);
    const pid_t x = startXServer();
    if (!x) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 77;  // nothing measured: a smoke run counts it as skipped
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::kill(x, SIGTERM);
    ::waitpid(x, nullptr, 0);
    return 0;
}
