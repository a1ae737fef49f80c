// golazor_fuzz: a bounded mutation pass over everything the game reads from outside. It starts
// from the real scene files, templates and test fixtures, and from scripts and preference files
// of the shapes docs/headless-runner.md shows, changes them a few places at a time from a fixed
// seed, and feeds each one through the real code: the scene library loading a scene or a
// template, the headless runner checking a script or preferences, and a few frames of the loaded
// scene.
// Refusals are what bad input should get; a crash, a sanitizer report, a library exception that
// escapes or an input that runs longer than the watchdog allows fails the pass. The input being
// tried is always in <work>/current.json, so a failure leaves its reproduction behind.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/headless_script.h"
#include "platform/core/log.h"

namespace golazor::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// splitmix64: the same numbers on every machine and library, unlike the standard distributions.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }

  private:
    uint64_t state_;
};

// Values that have broken parsers before: wrong types, edges of int and float, odd names.
json interesting(Rng& rng) {
    static const json values = json::parse(R"([
        null, true, false, 0, -1, 1, 2, 255, 65536, 2147483647, -2147483648, 4294967295,
        4294967301, 9223372036854775807, -9223372036854775808, 18446744073709551615,
        0.5, -0.5, 1.5, 1e-30, 1e10, 1e38, 3.5e38, -3.5e38, 1e300, -1e300,
        "", ".", "..", "../x", "/", "/tmp/x", "a/b", "\\", "x\u0000y", "Menu", "Classic", "Heart",
        "Main Camera", "Canvas", ".", "/Canvas", "Player_rig", "Character_Player", "MenuController",
        [], [0], [0, 0], [0, 0, 0], [1e300, -1e300, 0], [0, 0, 0, 0, 0], {}, {"a": 1}
    ])");
    return values[rng.below(values.size())];
}

// Every node of a document, so a mutation can reach any depth.
void collect(json& node, std::vector<json*>& nodes) {
    nodes.push_back(&node);
    if (node.is_structured())
        for (auto& child : node) collect(child, nodes);
}

void collectStrings(const json& node, std::vector<std::string>& out) {
    if (node.is_string()) out.push_back(node.get<std::string>());
    if (node.is_object())
        for (const auto& [key, child] : node.items()) {
            out.push_back(key);
            collectStrings(child, out);
        }
    if (node.is_array())
        for (const auto& child : node) collectStrings(child, out);
}

void mutateNumber(json& n, Rng& rng) {
    const double v = n.get<double>();
    switch (rng.below(6)) {
        case 0:
            n = -v;
            break;
        case 1:
            n = v * 1e6;
            break;
        case 2:
            n = v + 1;
            break;
        case 3:
            n = 0;
            break;
        case 4:
            n = static_cast<int64_t>(rng.next() >> rng.below(64));
            break;
        default:
            n = v / 3.0;
            break;
    }
}

void mutateString(json& s, Rng& rng, const std::vector<std::string>& pool) {
    std::string text = s.get<std::string>();
    switch (rng.below(5)) {
        case 0:
            s = pool.empty() ? "" : pool[rng.below(pool.size())];
            break;
        case 1:
            s = text.substr(0, rng.below(text.size() + 1));
            break;
        case 2:
            s = text + (rng.chance(50) ? "/.." : "/x");
            break;
        case 3:
            s = text + text;
            break;
        default:
            s = "../" + text;
            break;
    }
}

// One change at one place of the document.
void mutateOnce(json& doc, Rng& rng, const std::vector<std::string>& pool) {
    std::vector<json*> nodes;
    collect(doc, nodes);
    json& node = *nodes[rng.below(nodes.size())];
    const size_t op = rng.below(10);
    if (op == 0) {
        node = interesting(rng);
    } else if (op == 1) {
        node = *nodes[rng.below(nodes.size())];  // a copy of another part, even of a parent
    } else if (node.is_number() && op < 6) {
        mutateNumber(node, rng);
    } else if (node.is_string() && op < 7) {
        mutateString(node, rng, pool);
    } else if (node.is_object() && !node.empty()) {
        auto it = node.begin();
        std::advance(it, static_cast<long>(rng.below(node.size())));
        if (rng.chance(50))
            node.erase(it);
        else
            *it = interesting(rng);
    } else if (node.is_array() && !node.empty()) {
        const size_t i = rng.below(node.size());
        if (rng.chance(40))
            node.erase(i);
        else if (rng.chance(50))
            node.push_back(node[i]);
        else
            std::swap(node[i], node[rng.below(node.size())]);
    } else {
        node = interesting(rng);
    }
}

// Byte changes to the text: most make it no JSON at all, which the readers must refuse cleanly.
std::string mutateText(std::string text, Rng& rng) {
    static const char* const pieces[] = {"{", "}", "[",     "]",       "\"",   ",",
                                         ":", "-", "1e999", "\\u0000", "\xff", "\xc3"};
    for (size_t n = 1 + rng.below(3); n > 0 && !text.empty(); --n) {
        const size_t at = rng.below(text.size());
        switch (rng.below(3)) {
            case 0:
                text.erase(at, 1 + rng.below(8));
                break;
            case 1:
                text.insert(at, pieces[rng.below(std::size(pieces))]);
                break;
            default:
                text[at] = static_cast<char>(rng.next());
                break;
        }
    }
    return text;
}

struct Seed {
    std::string name;  // the scene or template name: the file name without ".json"
    std::string text;
    json doc;
};

// The text of a mutated seed: a few changes to the document, now and then to its bytes.
std::string mutated(const Seed& seed, Rng& rng) {
    json doc = seed.doc;
    std::vector<std::string> pool;
    collectStrings(doc, pool);
    // Mostly one change: the loaders refuse most documents with more, and stop at the first.
    const size_t changes = rng.chance(60) ? 1 : 2 + rng.below(3);
    for (size_t n = changes; n > 0; --n) mutateOnce(doc, rng, pool);
    std::string text = doc.dump(rng.chance(50) ? -1 : 2, ' ', false, json::error_handler_t::replace);
    return rng.chance(15) ? mutateText(text, rng) : text;
}

std::vector<Seed> readSeeds(const fs::path& dir) {
    std::vector<Seed> seeds;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the order of a folder listing is the file system's
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        seeds.push_back({file.stem().string(), text.str(), json::parse(text.str())});
    }
    return seeds;
}

// Writes over the file in place: emptying a file first makes some file systems flush it to the
// disk, thousands of times a pass.
void writeFile(const fs::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    const bool ok = fd >= 0 &&
                    ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
                    ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) throw std::runtime_error("fuzz: cannot write " + path.string());
}

const char* g_current = nullptr;  // the path of current.json, for the watchdog

void onHang(int) {
    static const char message[] = "golazor_fuzz: an input ran past the watchdog; it is in ";
    ssize_t ignored = ::write(2, message, sizeof message - 1);
    if (g_current) ignored = ::write(2, g_current, std::strlen(g_current));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
    std::_Exit(3);
}

struct Tally {
    int tried = 0;
    int refused = 0;
};

class Fuzzer {
  public:
    Fuzzer(const fs::path& source, const fs::path& work, uint64_t seed, unsigned watchdog)
        : work_(work), rng_(seed), watchdog_(watchdog) {
        fs::remove_all(work_);
        fs::create_directories(work_ / "scenes");
        fs::copy(source / "scenes", work_ / "scenes", fs::copy_options::recursive);
        for (const Seed& s : readSeeds(source / "tests/fixtures/scenes")) {
            writeFile(work_ / "scenes" / (s.name + ".json"), s.text);
        }
        scenes_ = readSeeds(work_ / "scenes");
        std::erase_if(scenes_, [](const Seed& s) { return s.name == "materials"; });
        templates_ = readSeeds(work_ / "scenes/templates");
        current_ = (work_ / "current.json").string();
        g_current = current_.c_str();
        std::signal(SIGALRM, onHang);
    }

    // A scene file changed, then loaded and run for a few frames.
    void scene() {
        const Seed& seed = scenes_[rng_.below(scenes_.size())];
        const fs::path file = work_ / "scenes" / (seed.name + ".json");
        tryFile(
            file, mutated(seed, rng_), seed.text, [&] { run(seed.name, json::object(), json::object()); },
            scene_tally_);
    }

    // A template changed, then a scene that uses it loaded and run for a few frames.
    void templ() {
        const Seed& seed = templates_[rng_.below(templates_.size())];
        std::vector<const Seed*> users;
        for (const Seed& s : scenes_)
            if (s.text.find("\"" + seed.name + "\"") != std::string::npos) users.push_back(&s);
        const std::string scene = users.empty() ? "Menu" : users[rng_.below(users.size())]->name;
        const fs::path file = work_ / "scenes/templates" / (seed.name + ".json");
        tryFile(
            file, mutated(seed, rng_), seed.text, [&] { run(scene, json::object(), json::object()); },
            template_tally_);
    }

    // A script changed and checked; one in a few that pass is run on a scene, with its dumps.
    void script() {
        static const Seed seed = {"script", "", json::parse(R"({"events": [
            {"frame": 1, "key": "Escape", "down": true}, {"frame": 2, "key": "Escape", "down": false},
            {"at": 0.02, "pad": "Start", "down": true}, {"frame": 2, "axis": "Horizontal", "value": 1.0},
            {"frame": 3, "axis": "Horizontal", "value": null},
            {"frame": 2, "joystick": "Canvas/FloatingJoystick", "horizontal": 0.5, "vertical": 0},
            {"frame": 3, "press": "ButtonConfig"}, {"frame": 1, "touch": 0, "phase": "down", "x": 640, "y": 600},
            {"frame": 2, "touch": 0, "phase": "up", "x": 700, "y": 600}, {"frame": 2, "text": "Pel\u00e9"},
            {"frame": 2, "language": "es_AR"},
            {"frame": 3, "slider": "Paused/Info/Slider", "value": 0.6},
            {"frame": 3, "call": "MenuController", "type": "MenuController", "action": "SelectScene", "arg": "Stats"},
            {"frame": 4, "call": "MenuController", "action": "ButtonRTX", "arg": 1},
            {"frame": 4, "dump": "after_start"}, {"at": 0.05, "dump": "later.x"}]})")};
        tryDocument(mutated(seed, rng_), script_tally_, [&](const json& doc) {
            readScript(doc);
            if (rng_.chance(10)) run(rng_.chance(50) ? "Menu" : "Endless", doc, json::object());
        });
    }

    // Starting preferences changed and checked; one in a few that pass starts a scene.
    void prefs() {
        static const Seed seed = {"prefs", "", json::parse(R"({
            "ints": {"FixedJoystick": 1, "Time_length": 4, "Tutorial_Classic": 1, "Tutorial_Endless": 1,
                     "RTX": 1, "Level": 3, "Coins": 100},
            "floats": {"SliderSensitivity": 1.0, "Volume": 0.5},
            "strings": {"Mode": "Classic", "Language": "es", "Name": "Pel\u00e9"}})")};
        tryDocument(mutated(seed, rng_), prefs_tally_, [&](const json& doc) {
            checkPrefs(doc);
            if (rng_.chance(10)) {
                static const char* const scenes[] = {"Menu",   "Classic", "Endless",
                                                     "Config", "Stats",   "Ranking"};
                run(scenes[rng_.below(std::size(scenes))], json::object(), doc);
            }
        });
    }

    void report(double seconds) const {
        auto line = [](const char* what, const Tally& t) {
            std::printf("  %-10s %5d tried, %5d refused\n", what, t.tried, t.refused);
        };
        std::printf("golazor_fuzz: %.1f s\n", seconds);
        line("scenes", scene_tally_);
        line("templates", template_tally_);
        line("scripts", script_tally_);
        line("prefs", prefs_tally_);
        std::printf("  slowest input %.3f s: %s\n", slowest_, slowest_text_.c_str());
    }

  private:
    // Throws, as a refusal, when the scene did not load.
    void run(const std::string& scene, const json& script, const json& prefs) {
        HeadlessOptions o;
        o.scene = scene;
        o.scene_dir = (work_ / "scenes").string();
        o.seconds = 4.0 / 60.0;
        o.seed = static_cast<uint32_t>(rng_.next());
        o.script = script;
        o.prefs = prefs;
        o.out_dir = (work_ / "out").string();
        o.keep_dumps = false;
        if (!runHeadless(o).ok) throw std::runtime_error("the scene did not load");
    }

    // Runs one input; refusals (std::runtime_error and what derives from it) are counted, any
    // other exception escapes and fails the pass.
    void attempt(const std::string& text, Tally& tally, const std::function<void()>& body) {
        writeFile(current_, text);
        ++tally.tried;
        ::alarm(watchdog_);
        const auto start = std::chrono::steady_clock::now();
        try {
            body();
        } catch (const std::runtime_error&) {
            ++tally.refused;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took > slowest_) {
            slowest_ = took;
            slowest_text_ = text.substr(0, 200);
            std::replace(slowest_text_.begin(), slowest_text_.end(), '\n', ' ');
        }
        ::alarm(0);
    }

    void tryFile(const fs::path& file, const std::string& text, const std::string& original,
                 const std::function<void()>& body, Tally& tally) {
        writeFile(file, text);
        attempt(text, tally, body);
        writeFile(file, original);
    }

    void tryDocument(const std::string& text, Tally& tally, const std::function<void(const json&)>& body) {
        attempt(text, tally, [&] {
            json doc;
            try {
                doc = json::parse(text);
            } catch (const json::exception& e) {
                throw std::runtime_error(e.what());  // not JSON (or a number past a double): refused
            }
            body(doc);
        });
    }

    fs::path work_;
    Rng rng_;
    unsigned watchdog_;
    std::string current_;
    std::vector<Seed> scenes_;
    std::vector<Seed> templates_;
    double slowest_ = 0.0;
    std::string slowest_text_;
    Tally scene_tally_, template_tally_, script_tally_, prefs_tally_;
};

int fuzzMain(int argc, char** argv) {
    std::string source = ".", work = "fuzz-work";
    uint64_t seed = 1;
    int rounds = 100;
    unsigned watchdog = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--source")
            source = value;
        else if (arg == "--work")
            work = value;
        else if (arg == "--seed")
            seed = static_cast<uint64_t>(wholeArg(arg, value, 0, INT64_MAX));
        else if (arg == "--rounds")
            rounds = static_cast<int>(wholeArg(arg, value, 1, 1000000));
        else if (arg == "--watchdog")
            watchdog = static_cast<unsigned>(wholeArg(arg, value, 1, 3600));
        else
            throw std::runtime_error("unknown option " + arg);
    }
    Log::setEchoToStderr(false);
    const auto start = std::chrono::steady_clock::now();
    Fuzzer fuzzer(source, work, seed, watchdog);
    // A round: one scene, one template, and many scripts and preference files, which are quick
    // to check.
    for (int round = 0; round < rounds; ++round) {
        fuzzer.scene();
        fuzzer.templ();
        for (int i = 0; i < 8; ++i) {
            fuzzer.script();
            fuzzer.prefs();
        }
    }
    fuzzer.report(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    fs::remove_all(work);
    return 0;
}

}  // namespace
}  // namespace golazor::test

int main(int argc, char** argv) {
    try {
        return golazor::test::fuzzMain(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "golazor_fuzz: %s\n", e.what());
        return 1;
    }
}
