// golazor_memory_figures: peak resident memory of the desktop game while the scripted player plays
// a whole Classic match, a ten-minute Endless run (a new run after each game over) and three
// Inferno fights in a row (the restart after each death), next to a window drawing one triangle
// (the driver's floor) and, when it is installed, Neverball in a level for as long as a match,
// launched in interleaved rounds in one run. It prints each program's peak every 10 s, the
// growth from 60 s in to the end (which stays under 1 MiB when nothing piles up), and where its
// memory lies at its fullest moment: the heap and anonymous mappings, the window's shared
// picture, the graphics driver's code, its own code and the other libraries, so a difference from
// the triangle can be traced to its kind.
// Run under a display (Xvfb for the software renderer), pinned as the figures should be:
//   taskset -c 3,4 golazor_memory_figures [rounds] [most seconds of each run] [runs]
// "runs" names the runs to make, parts of their names split by commas ("Classic,Inferno"): the
// triangle always runs, as the floor is read from it. GOLAZOR_MEMORY_GAME=PATH measures another
// build of the game (a copy kept from before a change) in place of this one's.
// LP_NUM_THREADS is set to the number of cores given unless it is set already.

#include <sched.h>
#include <signal.h>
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
// A four-minute match takes about 320 s with the bot's aiming; Endless ten minutes; an Inferno
// fight about 150 s.
constexpr double kMatchSeconds = 330.0;
constexpr double kEndlessSeconds = 600.0;
constexpr double kInfernoSeconds = 450.0;
constexpr double kTriangleSeconds = 20.0;
constexpr double kCurveStep = 10.0;

enum Kind { kHeap, kWindow, kDriver, kOwnCode, kLibraries, kKinds };
constexpr const char* kKindNames[kKinds] = {"heap+anon", "window shm", "driver code", "own code",
                                            "other libs"};

using Split = std::array<double, kKinds>;  // MiB of each kind

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> environment;
    // Seconds it runs before it is stopped.
    double seconds = 0.0;
};

struct Sample {
    double peak_mib = -1.0;
    Split split{};
    // The peak so far at every kCurveStep seconds.
    std::vector<double> curve;
};

// The kernel's high-water mark of the process's resident memory, in MiB; -1 once it is gone.
double peakSoFar(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1.0;
}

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

// Asks the program to quit, and makes it after three seconds (a window that reads no events
// never hears the request).
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 30; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Starts the program, looks at its memory every quarter second while it runs and keeps the
// fullest look and the peak at every step; the last peak is read just before it is stopped.
Sample launch(const Program& program, double most_seconds) {
    Sample result;
    const double seconds = std::min(program.seconds, most_seconds);
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        for (const auto& [name, value] : program.environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : program.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const std::string own = fs::canonical(program.argv[0]).string();
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return result;  // ended before its time
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double peak = peakSoFar(pid);
        while (kCurveStep * static_cast<double>(result.curve.size() + 1) <= elapsed)
            result.curve.push_back(peak);
        if (elapsed >= seconds) {
            result.peak_mib = peak;
            stop(pid);
            return result;
        }
        const Split now = splitOf(pid, own);
        if (sum(now) > sum(result.split)) result.split = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

// Every run when none is named; otherwise those whose name holds one of the names.
bool isChosen(const std::string& name, const std::vector<std::string>& chosen) {
    if (chosen.empty()) return true;
    return std::any_of(chosen.begin(), chosen.end(),
                       [&name](const std::string& c) { return name.find(c) != std::string::npos; });
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<Program> programs(const fs::path& data) {
    std::vector<Program> list = {{"one triangle",
                                  {GOLAZOR_EMPTY_WINDOW_BIN, "--triangle"},
                                  // More frames than it is given time for: it is stopped.
                                  {{"GOLAZOR_QUIT_AFTER_FRAMES", "100000"}},
                                  kTriangleSeconds}};
    struct Mode {
        const char* scene;
        const char* bot;
        const char* seed;
        double seconds;
    };
    const char* other = std::getenv("GOLAZOR_MEMORY_GAME");
    const std::string game = other && *other ? other : GOLAZOR_GAME_BIN;
    // Inferno's seed 14 brings the heart; its bot takes the restart after a death by itself.
    const Mode modes[] = {{"Classic", "classic", "2", kMatchSeconds},
                          {"Endless", "endless", "2", kEndlessSeconds},
                          {"Inferno", "inferno", "14", kInfernoSeconds}};
    for (const Mode& mode : modes) {
        // Each mode with its tutorial seen, so play starts at once; a four-minute match. The
        // scene is held at the window's size: the size a slow frame brings it down to changes
        // with the machine's load, and the pictures' memory with it.
        const fs::path prefs = data / (std::string(mode.scene) + ".json");
        std::ofstream(prefs) << R"({"ints": {"Time_length": 4, "Tutorial_)" << mode.scene << R"(": 1}})";
        list.push_back({std::string("game ") + mode.scene,
                        {game},
                        {{"GOLAZOR_FIRST_SCENE", mode.scene},
                         {"GOLAZOR_START_PREFS", prefs.string()},
                         {"GOLAZOR_BOT", mode.bot},
                         {"GOLAZOR_BOT_AGAIN", "1"},
                         {"GOLAZOR_RENDER_SCALE", "1"},
                         {"GOLAZOR_SEED", mode.seed}},
                        mode.seconds});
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
        list.push_back({"Neverball level",
                        {kNeverball, "-l", "map-easy/easy.sol"},
                        {{"HOME", home.string()}},
                        kMatchSeconds});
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    // Shorter runs for a quick look; by default each runs its whole length.
    const double most_seconds = argc > 2 ? std::max(5.0, std::atof(argv[2])) : 1e9;
    const std::vector<std::string> chosen = argc > 3 ? splitNames(argv[3]) : std::vector<std::string>{};
    cpu_set_t cores;
    const int core_count = sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 2;
    setenv("LP_NUM_THREADS", std::to_string(core_count).c_str(), 0);
    const fs::path data = fs::temp_directory_path() / ("golazor_memory_" + std::to_string(getpid()));
    fs::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::vector<Program> list = programs(data);
    std::vector<std::vector<double>> peaks(list.size());
    std::vector<Split> fullest(list.size());
    std::vector<std::vector<double>> curves(list.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t p = 0; p < list.size(); ++p) {
            if (p > 0 && !isChosen(list[p].name, chosen)) continue;
            const Sample s = launch(list[p], most_seconds);
            if (s.peak_mib < 0.0) {
                std::fprintf(stderr, "golazor_memory_figures: %s did not run to its end\n",
                             list[p].name.c_str());
                continue;
            }
            peaks[p].push_back(s.peak_mib);
            if (sum(s.split) > sum(fullest[p])) fullest[p] = s.split;
            if (s.peak_mib >= median(peaks[p])) curves[p] = s.curve;
        }
    fs::remove_all(data);
    std::printf(
        "peak resident memory over each whole run, MiB (median of %d rounds, %s cores, LP_NUM_THREADS=%s)\n",
        rounds, std::to_string(core_count).c_str(), std::getenv("LP_NUM_THREADS"));
    std::printf("%-16s %8s %8s %8s", "", "peak", "÷ peer", "60s→end");
    for (const char* k : kKindNames) std::printf(" %11s", k);
    std::printf("\n");
    const double peer = list.back().name == "Neverball level" ? median(peaks.back()) : 0.0;
    for (size_t p = 0; p < list.size(); ++p) {
        if (peaks[p].empty()) continue;
        std::printf("%-16s %8.1f", list[p].name.c_str(), median(peaks[p]));
        const std::vector<double>& c = curves[p];
        const double growth = c.size() > 6 ? median(peaks[p]) - c[5] : 0.0;
        if (peer > 0.0)
            std::printf(" %8.2f", median(peaks[p]) / peer);
        else
            std::printf(" %8s", "-");
        std::printf(" %8.1f", growth);
        for (double v : fullest[p]) std::printf(" %11.1f", v);
        std::printf("\n");
    }
    std::printf("\npeak so far every %.0f s (the round at the median)\n", kCurveStep);
    for (size_t p = 0; p < list.size(); ++p) {
        if (peaks[p].empty()) continue;
        std::printf("%-16s", list[p].name.c_str());
        for (double v : curves[p]) std::printf(" %.1f", v);
        std::printf("\n");
    }
    // The floor: the triangle's window with the libraries a match loads on top, before any heap,
    // picture or shader program of the game's own.
    const auto code = [&](size_t p) { return fullest[p][kOwnCode] + fullest[p][kLibraries]; };
    const double floor = median(peaks[0]) + code(1) - code(0);
    if (peaks[1].empty()) return 0;
    std::printf("%-16s %8.1f", "floor", floor);
    if (peer > 0.0) std::printf(" %8.2f", floor / peer);
    std::printf("  (one triangle and the libraries of game Classic, nothing of the game's own)\n");
    if (peer > 0.0) std::printf("target: each mode at most 0.90 of the Neverball level\n");
    std::printf("target: each mode's peak grows by under 1 MiB from 60 s in to its end\n");
    return 0;
}
