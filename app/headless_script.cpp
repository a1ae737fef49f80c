/*
 * Checks everything a headless run is given from outside and turns a script's JSON into a list of
 * events. The table in kinds() says which fields an event may have; readEvent finds the event's
 * kind, tests its fields against the table and keeps the JSON, and readScript adds the event's
 * index to any refusal. Failures are thrown as std::runtime_error with a text meant for the user.
 * The code that later applies the events reads them without checking again, so a looser rule here
 * must be matched there.
 */
#include "app/headless_script.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "platform/input/input.h"
#include "platform/prefs/preference_store.h"

namespace golazor {
namespace {

using nlohmann::json;

// What a field of an event holds.
enum class FieldType {
    Text,
    Bool,
    // This type, NumberOrNull and Whole use the field's min and max; the other types ignore them.
    Number,
    NumberOrNull,
    Whole,
    Any,
    KeyName,
    PadName,
    Phase,
    Locale,
    DumpName
};

// One row of the table: a key an event may have and what it must hold. Both limits are inclusive.
struct Field {
    const char* name;
    FieldType type;
    // An optional field may be left out, and whoever applies the event then supplies the default.
    bool required;
    double min = 0.0;
    double max = 0.0;
};

// name must equal the key of the first field, since kindOf looks for name and readEvent looks the
// same key up among the fields. No other field may bear a kind's name, or kindOf would see two
// kinds in one event.
struct Kind {
    const char* name;
    std::vector<Field> fields;  // the first one is the kind's own key
};

// Touch points are pixels of a 1280 x 720 window; far outside it is still a finger, not a fault.
constexpr double kFar = 100000.0;

// Built once and kept for the whole program, so references to its entries stay valid. A new kind
// needs a row here, a branch where events are applied and a mention in kindOf's message.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> list = {
        {"key", {{"key", FieldType::KeyName, true}, {"down", FieldType::Bool, false}}},
        {"pad", {{"pad", FieldType::PadName, true}, {"down", FieldType::Bool, false}}},
        {"axis", {{"axis", FieldType::Text, true}, {"value", FieldType::NumberOrNull, false, -1.0, 1.0}}},
        {"joystick",
         {{"joystick", FieldType::Text, true},
          {"horizontal", FieldType::Number, false, -1.0, 1.0},
          {"vertical", FieldType::Number, false, -1.0, 1.0}}},
        {"press", {{"press", FieldType::Text, true}}},
        {"slider", {{"slider", FieldType::Text, true}, {"value", FieldType::Number, true, -kFar, kFar}}},
        {"call",
         {{"call", FieldType::Text, true},
          {"type", FieldType::Text, false},
          {"action", FieldType::Text, true},
          {"arg", FieldType::Any, false}}},
        {"touch",
         {{"touch", FieldType::Whole, true, -1.0, 1000.0},
          {"phase", FieldType::Phase, true},
          {"x", FieldType::Number, true, -kFar, kFar},
          {"y", FieldType::Number, true, -kFar, kFar}}},
        {"text", {{"text", FieldType::Text, true}}},
        {"language", {{"language", FieldType::Locale, true}}},
        {"dump", {{"dump", FieldType::DumpName, true}}},
    };
    return list;
}

std::string range(double min, double max) {
    auto text = [](double v) {
        // Whole limits go through an integer so that they print as "from -1 to 1" and not "from
        // -1.0 to 1.0"; 0.5 stays 0.5.
        json j = v == std::floor(v) ? json(static_cast<int64_t>(v)) : json(v);
        return j.dump();
    };
    return "from " + text(min) + " to " + text(max);
}

// The value must already be known to be a number, as get throws on other types.
bool inRange(const json& v, double min, double max) {
    const double d = v.get<double>();
    return std::isfinite(d) && d >= min && d <= max;
}

bool wholeInRange(const json& v, double min, double max) {
    // 3.0 is refused although its value is whole, because JSON reads it as a floating-point
    // number.
    if (!v.is_number_integer()) return false;
    // Large unsigned values need their own branch: 18446744073709551615 read as a signed number
    // would become -1, which a touch id allows.
    const double d = v.is_number_unsigned() ? static_cast<double>(v.get<uint64_t>())
                                            : static_cast<double>(v.get<int64_t>());
    return d >= min && d <= max;
}

// A locale name as a system gives it: two letters of language, then optionally a country or
// more after '_', '-', '.' or '@' ("es", "en", "fr", "es_AR", "es-419", "en_US.UTF-8").
bool isLocaleName(const json& v) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.size() < 2 || !letter(s[0]) || !letter(s[1])) return false;
    // What follows the separator is not looked at: "es_AR" passes and "esp" does not.
    return s.size() == 2 || std::string("_-.@").find(s[2]) != std::string::npos;
}

// An action's argument goes through the action's own check when it runs; here only numbers a
// float or an int cannot hold are refused, as no action could take them.
bool argFits(const json& v) {
    // The way the number is written decides the rule: 3000000000 is refused as too big for an int,
    // while 3000000000.0 goes to the float test and passes.
    if (v.is_number_integer()) return wholeInRange(v, INT_MIN, INT_MAX);
    // The limit lies a little below the largest float, about 3.4e38.
    if (v.is_number_float()) return inRange(v, -3.0e38, 3.0e38);
    // Arrays and objects end up here and are refused.
    return v.is_null() || v.is_boolean() || v.is_string();
}

// Why the value is wrong for the field, or empty when it is right.
std::string checkField(const Field& f, const json& v) {
    switch (f.type) {
        case FieldType::Text:
            return v.is_string() ? "" : "must be a string";
        case FieldType::Bool:
            return v.is_boolean() ? "" : "must be true or false";
        case FieldType::Number:
            // The type test comes first, since inRange cannot read a value that is no number.
            return v.is_number() && inRange(v, f.min, f.max) ? "" : "must be a number " + range(f.min, f.max);
        case FieldType::NumberOrNull:
            return v.is_null() || (v.is_number() && inRange(v, f.min, f.max))
                       ? ""
                       : "must be null or a number " + range(f.min, f.max);
        case FieldType::Whole:
            return wholeInRange(v, f.min, f.max) ? "" : "must be a whole number " + range(f.min, f.max);
        case FieldType::Any:
            return argFits(v) ? "" : "must be null, true, false, a string or a number an int or float holds";
        case FieldType::KeyName:
            return v.is_string() && keyFromName(v.get<std::string>()) ? "" : "is no known key name";
        case FieldType::PadName:
            return v.is_string() && padButtonFromName(v.get<std::string>()) ? ""
                                                                            : "is no known gamepad button";
        case FieldType::Phase:
            // Comparing JSON with a text is simply false for other types, so no string test is
            // needed.
            return v == "down" || v == "move" || v == "up" ? "" : "must be \"down\", \"move\" or \"up\"";
        case FieldType::Locale:
            return isLocaleName(v) ? "" : "must be a locale name such as \"es\", \"en\" or \"fr_FR\"";
        case FieldType::DumpName:
            return v.is_string() && isSafeDumpName(v.get<std::string>())
                       ? ""
                       : "must be a plain file name: letters, digits, '_', '-' and '.', not starting "
                         "with '.', at most 100 characters";
    }
    return "";
}

// Goes through the whole table instead of stopping at the first match, so an event with "key" and
// "text" is refused as ambiguous and not applied as one of them.
const Kind& kindOf(const json& e) {
    const Kind* found = nullptr;
    for (const Kind& k : kinds()) {
        if (!e.contains(k.name)) continue;
        if (found)
            throw std::runtime_error(std::string("has both \"") + found->name + "\" and \"" + k.name + "\"");
        found = &k;
    }
    if (!found)
        throw std::runtime_error(
            "is of no known kind (key, pad, axis, joystick, press, slider, call, touch, text, language "
            "or dump)");
    return *found;
}

// When the event happens; the frame is a whole number from 1, the second from 0.
void readWhen(const json& e, ScriptEvent& ev) {
    // The two tests are equal when both keys are there or neither is, so one comparison refuses
    // both cases.
    if (e.contains("frame") == e.contains("at"))
        throw std::runtime_error("needs exactly one of \"frame\" and \"at\"");
    if (e.contains("frame")) {
        if (!wholeInRange(e["frame"], 1.0, INT_MAX))
            throw std::runtime_error("\"frame\" must be a whole number " + range(1.0, INT_MAX));
        ev.frame = e["frame"].get<int>();
    } else {
        if (!e["at"].is_number() || !inRange(e["at"], 0.0, kMaxRunSeconds))
            throw std::runtime_error("\"at\" must be a number of seconds " + range(0.0, kMaxRunSeconds));
        ev.at = e["at"].get<double>();
    }
}

// The first loop refuses wrong or unknown keys that are present; the second finds required ones
// that are absent, which the first cannot see.
ScriptEvent readEvent(const json& e) {
    if (!e.is_object()) throw std::runtime_error("must be an object");
    ScriptEvent ev;
    readWhen(e, ev);
    const Kind& kind = kindOf(e);
    ev.kind = kind.name;
    for (const auto& [key, value] : e.items()) {
        if (key == "frame" || key == "at") continue;
        const Field* field = nullptr;
        for (const Field& f : kind.fields)
            if (key == f.name) field = &f;
        // Without this a misspelt "donw": false would be dropped and the key pressed instead of
        // released.
        if (!field) throw std::runtime_error("has an unknown key \"" + key + "\" for a " + kind.name);
        const std::string why = checkField(*field, value);
        if (!why.empty()) throw std::runtime_error("\"" + key + "\" " + why);
    }
    for (const Field& f : kind.fields)
        if (f.required && !e.contains(f.name))
            throw std::runtime_error(std::string("a ") + kind.name + " needs \"" + f.name + "\"");
    // The whole event is kept as written, so defaults for absent fields are chosen when it is
    // applied.
    ev.desc = e;
    return ev;
}

// The event as the message shows it, cut short when long.
std::string shown(const json& e) {
    // Bytes that are not valid UTF-8 are replaced, as a throw from here would hide the message
    // being built.
    std::string text = e.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 200) text = text.substr(0, 200) + "...";
    return text;
}

}  // namespace

// The name becomes a file name inside the dump folder. Without slashes and a leading dot it cannot
// lead out of it: "goal-2.a" passes, "a/b" and ".." do not.
bool isSafeDumpName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::vector<ScriptEvent> readScript(const json& script) {
    std::vector<ScriptEvent> events;
    // No script at all is fine: null and {}, the default of the options, both give an empty list.
    if (script.is_null() || (script.is_object() && script.empty())) return events;
    // The size test refuses any key beside "events".
    if (!script.is_object() || !script.contains("events") || !script["events"].is_array() ||
        script.size() != 1)
        throw std::runtime_error("a script is {\"events\": [...]}");
    // "final" is the last dump of every run; a name taken twice would overwrite the first file.
    std::set<std::string> dump_names = {"final"};
    const json& list = script["events"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "script events[" + std::to_string(i) + "] ";
        try {
            events.push_back(readEvent(list[i]));
        } catch (const std::runtime_error& err) {
            throw std::runtime_error(where + err.what() + ": " + shown(list[i]));
        }
        const ScriptEvent& ev = events.back();
        // insert reports false when the name is already in the set, so the second "goal" is
        // refused, and so is a first "final".
        if (ev.kind == "dump" && !dump_names.insert(ev.desc["dump"].get<std::string>()).second)
            throw std::runtime_error(where +
                                     "takes a dump name already used (or \"final\"): " + shown(list[i]));
    }
    return events;
}

void checkPrefs(const json& prefs) {
    // A throwaway store in memory takes the preferences the same way the real one will, so a
    // refusal comes before the real store is touched.
    PreferenceStore scratch(":memory:");
    scratch.loadJson(prefs);
}

void checkRunLength(double seconds, double frame_time) {
    // Written as the negation of what is allowed. A value that is not finite shows as null in the
    // message, since JSON has no form for it.
    if (!(std::isfinite(seconds) && seconds >= 0.0 && seconds <= kMaxRunSeconds))
        throw std::runtime_error("a run's seconds must be " + range(0.0, kMaxRunSeconds) + ", not " +
                                 json(seconds).dump());
    if (!(std::isfinite(frame_time) && frame_time >= kMinFrameTime && frame_time <= kMaxFrameTime))
        throw std::runtime_error("a frame time must be " + range(kMinFrameTime, kMaxFrameTime) +
                                 " seconds, not " + json(frame_time).dump());
}

// Accepts the text only if all of it is one finite number within the limits, both ends included.
double numberArg(const std::string& option, const std::string& text, double min, double max) {
    // strtod sets errno on failure but does not clear it on success, so an old error would
    // otherwise look like a new one.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // For "12x" end stops at the x. Empty text needs its own test, because there end equals the
    // end of the text too. ERANGE catches "1e999".
    const bool whole_text = !text.empty() && end == text.c_str() + text.size() && errno != ERANGE;
    // strtod also reads "inf" and "nan", hence the test for a finite value.
    if (!whole_text || !std::isfinite(v) || v < min || v > max)
        throw std::runtime_error(option + " \"" + text + "\": must be a number " + range(min, max));
    return v;
}

int64_t wholeArg(const std::string& option, const std::string& text, int64_t min, int64_t max) {
    errno = 0;
    char* end = nullptr;
    // Base 10 reads "010" as 10 and stops at the x of "0x10" and the point of "1.5", so both are
    // refused below.
    const long long v = std::strtoll(text.c_str(), &end, 10);
    const bool whole_text = !text.empty() && end == text.c_str() + text.size() && errno != ERANGE;
    if (!whole_text || v < min || v > max)
        throw std::runtime_error(option + " \"" + text + "\": must be a whole number " +
                                 range(static_cast<double>(min), static_cast<double>(max)));
    return v;
}

}  // namespace golazor
