// golazor_startup_figures: how long the desktop game takes from process start to its first
// frame of "Menu" on screen, and its peak resident memory there and during a Classic match the
// scripted player plays, next to an empty SDL window with the same OpenGL context
// (golazor_empty_window), all launched in turn in one run. The same window drawing one triangle
// shows how much of the difference the driver takes as soon as anything is drawn.
// Run under a display (Xvfb for the software renderer): golazor_startup_figures [runs] [match seconds]

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kShown = "golazor: frame ";
constexpr int kTimeoutMs = 30000;
constexpr int kFrameRate = 60;

struct Launch {
    // Milliseconds from start to the frame it quits on; -1 when it never said so.
    double shown_ms = -1.0;
    double peak_mib = -1.0;
};

// How one program is started: the frames it shows before it quits and the environment it gets
// on top of this one's.
struct Run {
    std::string program;
    std::string argument;
    long frames = 1;
    std::vector<std::pair<std::string, std::string>> environment;
};

// Runs the program with GOLAZOR_QUIT_AFTER_FRAMES and times it from fork to the line saying its
// last frame is shown; its peak resident memory comes from the kernel once it has exited.
Launch launch(const Run& run) {
    const std::string& program = run.program;
    Launch result;
    int out[2];
    if (pipe(out) != 0) return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("GOLAZOR_QUIT_AFTER_FRAMES", std::to_string(run.frames).c_str(), 1);
        for (const auto& [name, value] : run.environment) setenv(name.c_str(), value.c_str(), 1);
        if (run.argument.empty())
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        else
            execl(program.c_str(), program.c_str(), run.argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    char buffer[4096];
    pollfd wait_for{out[0], POLLIN, 0};
    const int timeout_ms = kTimeoutMs + static_cast<int>(run.frames * 2000 / kFrameRate);
    while (poll(&wait_for, 1, timeout_ms) > 0) {
        const ssize_t got = read(out[0], buffer, sizeof(buffer));
        if (got <= 0) break;
        seen.append(buffer, static_cast<size_t>(got));
        if (result.shown_ms < 0.0 && seen.find(kShown) != std::string::npos)
            result.shown_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    if (result.shown_ms < 0.0) kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const double match_seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 25.0;
    // The game keeps its preferences in a folder of its own for the run, away from the player's.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("golazor_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // A four-minute match with its tutorial already seen, so play starts at once.
    const std::string prefs = (data / "match_prefs.json").string();
    std::ofstream(prefs) << R"({"ints": {"Time_length": 4, "Tutorial_Classic": 1}})";
    constexpr int kLaunches = 4;
    const Run launches[kLaunches] = {{GOLAZOR_EMPTY_WINDOW_BIN, "", 1, {}},
                                     {GOLAZOR_GAME_BIN, "", 1, {}},
                                     {GOLAZOR_GAME_BIN,
                                      "",
                                      std::lround(match_seconds * kFrameRate),
                                      {{"GOLAZOR_FIRST_SCENE", "Classic"},
                                       {"GOLAZOR_START_PREFS", prefs},
                                       {"GOLAZOR_BOT", "classic"},
                                       {"GOLAZOR_SEED", "2"}}},
                                     {GOLAZOR_EMPTY_WINDOW_BIN, "--triangle", 1, {}}};
    std::vector<double> times[kLaunches], peaks[kLaunches];
    // One launch of each first warms the file cache and the driver's shader cache; it is not
    // counted.
    for (const Run& run : launches) launch(run);
    for (int r = 0; r < runs; ++r)
        for (int p = 0; p < kLaunches; ++p) {
            const Launch l = launch(launches[p]);
            if (l.shown_ms < 0.0) {
                std::fprintf(stderr, "golazor_startup_figures: %s showed no frame\n",
                             launches[p].program.c_str());
                std::filesystem::remove_all(data);
                return 1;
            }
            times[p].push_back(l.shown_ms);
            peaks[p].push_back(l.peak_mib);
        }
    std::filesystem::remove_all(data);
    const char* names[3] = {"empty window", "game (Menu)", "game (Classic)"};
    std::printf("%-16s %18s %16s   (median of %d runs; the match for %.0f s)\n", "", "first frame (ms)",
                "peak RSS (MiB)", runs, match_seconds);
    for (int p = 0; p < 2; ++p)
        std::printf("%-16s %18.1f %16.1f\n", names[p], median(times[p]), median(peaks[p]));
    std::printf("%-16s %18s %16.1f\n", names[2], "", median(peaks[2]));
    std::printf("%-16s %18s %16.1f\n", "one triangle", "", median(peaks[3]));
    std::printf("%-16s %+18.1f %+16.1f   (targets: at most +50 ms, +10 MiB)\n", "Menu - empty",
                median(times[1]) - median(times[0]), median(peaks[1]) - median(peaks[0]));
    std::printf("%-16s %18s %+16.1f   (target: at most +20 MiB)\n", "Classic - empty", "",
                median(peaks[2]) - median(peaks[0]));
    std::printf("%-16s %18s %+16.1f   (what the driver takes for a first draw)\n", "triangle - empty", "",
                median(peaks[3]) - median(peaks[0]));
    return 0;
}
