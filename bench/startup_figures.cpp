// golazor_startup_figures: how long the desktop game takes from process start to its first
// frame of "Menu" on screen, and its peak resident memory there, next to an empty SDL window
// with the same OpenGL context (golazor_empty_window), both launched in turn in one run.
// Run under a display (Xvfb for the software renderer): golazor_startup_figures [runs]

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kShown = "golazor: frame 1 shown";
constexpr int kTimeoutMs = 30000;

struct Launch {
    double first_frame_ms = -1.0;
    double peak_mib = -1.0;
};

// Runs `program` with GOLAZOR_QUIT_AFTER_FRAMES=1 and times it from fork to the line saying its
// first frame is shown; its peak resident memory comes from the kernel once it has exited.
Launch launch(const std::string& program) {
    Launch result;
    int out[2];
    if (pipe(out) != 0) return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("GOLAZOR_QUIT_AFTER_FRAMES", "1", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    char buffer[4096];
    pollfd wait_for{out[0], POLLIN, 0};
    while (poll(&wait_for, 1, kTimeoutMs) > 0) {
        const ssize_t got = read(out[0], buffer, sizeof(buffer));
        if (got <= 0) break;
        seen.append(buffer, static_cast<size_t>(got));
        if (result.first_frame_ms < 0.0 && seen.find(kShown) != std::string::npos)
            result.first_frame_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    if (result.first_frame_ms < 0.0) kill(pid, SIGKILL);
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
    // The game keeps its preferences in a folder of its own for the run, away from the player's.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("golazor_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string programs[2] = {GOLAZOR_EMPTY_WINDOW_BIN, GOLAZOR_GAME_BIN};
    std::vector<double> times[2], peaks[2];
    // One launch of each first warms the file cache; it is not counted.
    for (const std::string& p : programs) launch(p);
    for (int r = 0; r < runs; ++r)
        for (int p = 0; p < 2; ++p) {
            const Launch l = launch(programs[p]);
            if (l.first_frame_ms < 0.0) {
                std::fprintf(stderr, "golazor_startup_figures: %s showed no frame\n", programs[p].c_str());
                std::filesystem::remove_all(data);
                return 1;
            }
            times[p].push_back(l.first_frame_ms);
            peaks[p].push_back(l.peak_mib);
        }
    std::filesystem::remove_all(data);
    const char* names[2] = {"empty window", "game (Menu)"};
    std::printf("%-14s %18s %16s   (median of %d runs)\n", "", "first frame (ms)", "peak RSS (MiB)", runs);
    for (int p = 0; p < 2; ++p)
        std::printf("%-14s %18.1f %16.1f\n", names[p], median(times[p]), median(peaks[p]));
    std::printf("%-14s %+18.1f %+16.1f   (targets: at most +50 ms, +10 MiB)\n", "game - empty",
                median(times[1]) - median(times[0]), median(peaks[1]) - median(peaks[0]));
    return 0;
}
