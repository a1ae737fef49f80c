#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/device.h"

namespace golazor {

class RenderHook;

/// One run of a scene with no window and no sound device.
struct HeadlessOptions {
    std::string scene;
    /// Seconds of simulated real time to run, from 0 to kMaxRunSeconds.
    double seconds = 1.0;
    /// Seconds of real time per frame, from kMinFrameTime to kMaxFrameTime.
    float frame_time = 1.0f / 60.0f;
    uint32_t seed = 0;
    /// Typed keys loaded into the fresh store before the start: {"ints": {}, "floats": {}, "strings": {}}.
    nlohmann::json prefs = nlohmann::json::object();
    /// The timeline of inputs and dumps: {"events": [...]} (see docs/headless-runner.md).
    nlohmann::json script = nlohmann::json::object();
    /// Where dumps are written as <name>.json, each as it is taken; nothing is written when empty.
    std::string out_dir;
    /// Whether the result holds every dump too (tests); a long run with many dumps does not.
    bool keep_dumps = true;
    /// Folder of the scene files; the built-in one when empty.
    std::string scene_dir;
    /// Where the preference store lives; in memory only by default.
    std::string store_path = ":memory:";
    SystemLanguage language = SystemLanguage::English;
    /// "classic", "endless" or "inferno" lets that scripted player play; empty for none.
    std::string bot;
    /// The scripted player starts another match, run or fight each time one is over.
    bool bot_again = false;
    /// Endless: from frame 2 on, this child of "Obstacles" is the section under way instead of the
    /// first pick (pictures of one section); -1 for the game's own picks.
    int section = -1;
    /// The ranking service's address ("http://127.0.0.1:8080"); when empty the run is offline and
    /// the ranking client logs that it has no service.
    std::string ranking_url;
    /// Draws every frame when set (the screenshot tool); the run stays windowless otherwise.
    RenderHook* render = nullptr;
};

struct HeadlessResult {
    /// False when the first scene did not load.
    bool ok = false;
    int frames = 0;
    /// Every dump in the order taken, the last one named "final"; empty unless keep_dumps.
    std::vector<std::pair<std::string, nlohmann::json>> dumps;
    std::vector<std::string> log;
};

/// Runs the scene as the options say. Throws std::runtime_error, before the first frame, for a
/// malformed script, malformed preferences, a run length or frame time out of range or a dump
/// folder that cannot be made, and when a dump cannot be written.
HeadlessResult runHeadless(const HeadlessOptions& options);

/// A JSON file given on a command line or in a variable (preferences, scripts). Throws
/// std::runtime_error naming the path when it is no readable file or not valid JSON.
nlohmann::json readJsonFile(const std::string& path);

/// The files of --prefs and --script, read and checked before anything runs; a refusal names
/// the option and the path.
nlohmann::json readPrefsArg(const std::string& path);
nlohmann::json readScriptArg(const std::string& path);

/// One option of a tool's command line: its name, the value it takes ("" for a switch with none),
/// as the usage line shows it, and what it does with that value.
struct CommandOption {
    const char* name;
    const char* value_name;
    std::function<void(const std::string& value)> apply;
};

/// The options of a headless run that the runner and the screenshot tool share, writing into
/// `run`: --seconds, --seed, --prefs, --script, --scenes, --bot, --section, --language, --ranking.
std::vector<CommandOption> runOptions(HeadlessOptions& run);
/// Applies each option of argv with `table`. Throws std::runtime_error for an unknown option, a
/// missing value or a value the option refuses.
void parseCommandLine(int argc, char** argv, const std::vector<CommandOption>& table);
/// "[--seconds N] [--seed N] ...", wrapped to lines of about 90 characters below `lead`.
std::string usageLine(const std::string& lead, const std::vector<CommandOption>& table);

/// The command line of golazor_headless; returns the exit status.
int headlessMain(int argc, char** argv);

}  // namespace golazor
