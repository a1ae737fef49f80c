#pragma once

// What the headless runner takes from outside: scripts, starting preferences and the numbers of
// its command line. Scripts are bug reports from other people, so everything is checked before
// the first frame and every refusal says which event or which option it is about.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace golazor {

/// The longest run, in seconds of simulated real time: a day.
inline constexpr double kMaxRunSeconds = 86400.0;
/// The shortest and the longest frame, in seconds.
inline constexpr double kMinFrameTime = 0.0001;
inline constexpr double kMaxFrameTime = 1.0;

/// One entry of a script's timeline, checked: every field has the type and range its kind needs.
struct ScriptEvent {
    /// Exactly one of the two is set: the frame it happens at (1 is the first) or the second.
    std::optional<int> frame;
    std::optional<double> at;
    /// "key", "pad", "axis", "joystick", "press", "slider", "call", "touch", "text", "language"
    /// or "dump".
    std::string kind;
    nlohmann::json desc;
};

/// Reads a whole script ({"events": [...]}; null or {} for none). Throws std::runtime_error
/// starting "script events[N]:" for the first event that is wrong.
std::vector<ScriptEvent> readScript(const nlohmann::json& script);

/// True for a dump name that is a plain file name: letters, digits, '_', '-' and '.', not
/// starting with '.', at most 100 characters. Dumps are written to <out>/<name>.json.
bool isSafeDumpName(const std::string& name);

/// Checks starting preferences ({"ints": {}, "floats": {}, "strings": {}}) as the store loads
/// them, without changing any store. Throws std::runtime_error saying what is wrong.
void checkPrefs(const nlohmann::json& prefs);

/// Checks the run's length and frame time against their ranges. Throws std::runtime_error.
void checkRunLength(double seconds, double frame_time);

/// A number given on a command line: the whole text must be one finite number from `min` to
/// `max`. Throws std::runtime_error naming the option and the text otherwise.
double numberArg(const std::string& option, const std::string& text, double min, double max);
/// As numberArg, for whole numbers.
int64_t wholeArg(const std::string& option, const std::string& text, int64_t min, int64_t max);

}  // namespace golazor
