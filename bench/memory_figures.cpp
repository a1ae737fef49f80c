// golazor_memory_figures: peak resident memory of the desktop game while the scripted player plays
// Classic, Endless and Inferno, next to a window drawing one triangle (the driver's floor) and, when
// it is installed, Neverball playing a level, launched in interleaved rounds in one run. For each
// program it also prints where its memory lies at its fullest moment: the heap and anonymous
// mappings, the window's shared picture, the graphics driver's code, its own code and the other
// libraries, so a difference from the triangle can be traced to its kind.
// Run under a display (Xvfb for the software renderer), pinned as the figures should be:
//   taskset -c 3,4 golazor_memory_figures [rounds] [seconds]
// LP_NUM_THREADS is set to the number of cores given unless it is set already.

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNeverball = "/usr/games/neverball";
constexpr int kFrameRate = 60;

enum Kind { kHeap, kWindow, kDriver, kOwnCode, kLibraries, kKinds };
constexpr const char* kKindNames[kKinds] = {"heap+anon", "window shm", "driver code", "own code",
                                            "other libs"};

using Split = std::array<double, kKinds>;  // MiB of each kind

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> environment;
    // Frames the game shows before it quits by itself; 0 for a program that is stopped after the
    // run's seconds.
    long frames = 0;
};

struct Sample {
    double peak_mib = -1.0;
    Split split{};
};

Kind kindOf(const std::string& path, const std::string& own) {
    if (path.empty() || path[0] == '[') return kHeap;
    if (path.rfind("/SYSV", 0) == 0) return kWindow;
    if (path.find("libLLVM") != std::string::npos || path.find("/dri/") != std::string::npos ||
        path.find("mesa") != std::string::npos || path.find("libglapi") != std::string::npos)
        return kDriver;
    if (path == own) return kOwnCode;
    return kLibraries;
}

// Resident memory of each kind, from the process's map of its memory.
Split splitOf(pid_t pid, const std::string& own) {
    Split split{};
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, path;
    while (std::getline(smaps, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            split[kindOf(path, own)] += std::strtod(line.c_str() + 4, nullptr) / 1024.0;
        } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                   line.find('-') < line.find(' ')) {
            // "start-end perms offset dev inode   path": the path is what follows the fifth field.
            std::istringstream fields(line);
            std::string skip;
            for (int i = 0; i < 5; ++i) fields >> skip;
            path.clear();
            std::getline(fields >> std::ws, path);
        }
    }
    return split;
}

double sum(const Split& s) {
    double total = 0.0;
    for (double v : s) total += v;
    return total;
}

// Starts the program, looks at its memory every quarter second while it runs and keeps the
// fullest look; the peak itself comes from the kernel once it has exited.
Sample launch(const Program& program, double seconds) {
    Sample result;
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        for (const auto& [name, value] : program.environment) setenv(name.c_str(), value.c_str(), 1);
        if (program.frames > 0)
            setenv("GOLAZOR_QUIT_AFTER_FRAMES", std::to_string(program.frames).c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : program.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const std::string own = fs::canonical(program.argv[0]).string();
    const auto start = std::chrono::steady_clock::now();
    // A game that quits by itself gets twice its frames' time before it is stopped.
    const double limit = program.frames > 0 ? 2.0 * seconds + 30.0 : seconds;
    int status = 0;
    rusage usage{};
    for (;;) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > limit) {
            kill(pid, SIGTERM);
            wait4(pid, &status, 0, &usage);
            break;
        }
        const Split now = splitOf(pid, own);
        if (sum(now) > sum(result.split)) result.split = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const bool quit_itself = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (program.frames == 0 || quit_itself) result.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<Program> programs(const fs::path& data, double seconds) {
    const long frames = std::lround(seconds * kFrameRate);
    std::vector<Program> list = {{"one triangle", {GOLAZOR_EMPTY_WINDOW_BIN, "--triangle"}, {}, frames}};
    const std::pair<const char*, const char*> modes[] = {
        {"Classic", "classic"}, {"Endless", "endless"}, {"Inferno", "inferno"}};
    for (const auto& [scene, bot] : modes) {
        // Each mode with its tutorial seen, so play starts at once; a four-minute match.
        const fs::path prefs = data / (std::string(scene) + ".json");
        std::ofstream(prefs) << R"({"ints": {"Time_length": 4, "Tutorial_)" << scene << R"(": 1}})";
        list.push_back({std::string("game ") + scene,
                        {GOLAZOR_GAME_BIN},
                        {{"GOLAZOR_FIRST_SCENE", scene},
                         {"GOLAZOR_START_PREFS", prefs.string()},
                         {"GOLAZOR_BOT", bot},
                         {"GOLAZOR_SEED", "2"}},
                        frames});
    }
    // Classic once more with every surface flat and unshadowed: the fewest shader programs and
    // pictures a match can be drawn with.
    Program flat = list[1];
    flat.name = "Classic, flat";
    flat.environment.emplace_back("GOLAZOR_FLAT_SURFACES", "1");
    list.push_back(flat);
    if (access(kNeverball, X_OK) == 0) {
        // Its own settings in a home of the run's own: a 1280 x 720 window, as the game's.
        const fs::path home = data / "neverball";
        fs::create_directories(home / ".neverball");
        std::ofstream(home / ".neverball" / "neverballrc") << "fullscreen 0\nwidth 1280\nheight 720\n";
        list.push_back(
            {"Neverball level", {kNeverball, "-l", "map-easy/easy.sol"}, {{"HOME", home.string()}}, 0});
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display SDL falls back to drawing off screen, where the driver's memory is another
    // story (Neverball alone grows past a gigabyte there).
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "golazor_memory_figures: no DISPLAY (start Xvfb :99 and set DISPLAY=:99)\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const double seconds = argc > 2 ? std::max(5.0, std::atof(argv[2])) : 25.0;
    cpu_set_t cores;
    const int core_count = sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 2;
    setenv("LP_NUM_THREADS", std::to_string(core_count).c_str(), 0);
    const fs::path data = fs::temp_directory_path() / ("golazor_memory_" + std::to_string(getpid()));
    fs::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::vector<Program> list = programs(data, seconds);
    std::vector<std::vector<double>> peaks(list.size());
    std::vector<Split> fullest(list.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t p = 0; p < list.size(); ++p) {
            const Sample s = launch(list[p], seconds);
            if (s.peak_mib < 0.0) {
                std::fprintf(stderr, "golazor_memory_figures: %s did not run to its end\n",
                             list[p].name.c_str());
                continue;
            }
            peaks[p].push_back(s.peak_mib);
            if (sum(s.split) > sum(fullest[p])) fullest[p] = s.split;
        }
    fs::remove_all(data);
    std::printf("peak resident memory, MiB (median of %d rounds, %.0f s each, %s cores, LP_NUM_THREADS=%s)\n",
                rounds, seconds, std::to_string(core_count).c_str(), std::getenv("LP_NUM_THREADS"));
    std::printf("%-16s %8s %8s", "", "peak", "÷ peer");
    for (const char* k : kKindNames) std::printf(" %11s", k);
    std::printf("\n");
    const double peer = list.back().name == "Neverball level" ? median(peaks.back()) : 0.0;
    for (size_t p = 0; p < list.size(); ++p) {
        std::printf("%-16s %8.1f", list[p].name.c_str(), median(peaks[p]));
        if (peer > 0.0)
            std::printf(" %8.2f", median(peaks[p]) / peer);
        else
            std::printf(" %8s", "-");
        for (double v : fullest[p]) std::printf(" %11.1f", v);
        std::printf("\n");
    }
    // The floor: the triangle's window with the libraries a match loads on top, before any heap,
    // picture or shader program of the game's own.
    const auto code = [&](size_t p) { return fullest[p][kOwnCode] + fullest[p][kLibraries]; };
    const double floor = median(peaks[0]) + code(1) - code(0);
    std::printf("%-16s %8.1f", "floor", floor);
    if (peer > 0.0) std::printf(" %8.2f", floor / peer);
    std::printf("  (one triangle and the libraries of game Classic, nothing of the game's own)\n");
    if (peer > 0.0) std::printf("target: each mode at most 0.90 of the Neverball level\n");
    return 0;
}
