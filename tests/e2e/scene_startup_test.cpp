// Every scene started as a player meets it, on a fresh install (the tutorials showing) and with
// the tutorials seen, then paused and resumed with Escape: no look-up may fail on the way, apart
// from the ones the game's rules make fail there, each named with its reason. A named failure
// that no longer happens fails the test too, so the list never hides more than it must.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_runner.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// A failed look-up the game's rules make, and why.
struct Allowed {
    std::string_view line;
    const char* reason;
};

struct StartCase {
    const char* scene;
    std::vector<Allowed> allowed;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.scene;
}

HeadlessResult startAndPause(const char* scene, bool tutorials_seen) {
    HeadlessOptions o;
    o.scene = scene;
    o.seconds = 3.0;
    o.prefs = {{"ints", {{"Time_length", 1}}}, {"strings", {{"Mode", "Classic"}}}};
    if (tutorials_seen)
        for (const char* mode : {"Classic", "Endless", "Inferno"})
            o.prefs["ints"][std::string("Tutorial_") + mode] = 1;
    json events = json::array();
    for (double at : {1.0, 2.0}) {
        events.push_back({{"at", at}, {"key", "Escape"}, {"down", true}});
        events.push_back({{"at", at + 0.1}, {"key", "Escape"}, {"down", false}});
    }
    o.script = {{"events", events}};
    return runHeadless(o);
}

class SceneStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SceneStart, NoLookUpFailsThatIsNotNamed) {
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "tutorials seen" : "fresh install");
        const HeadlessResult r = startAndPause(GetParam().scene, seen);
        ASSERT_TRUE(r.ok);
        std::vector<std::string_view> lines;
        for (const Allowed& a : GetParam().allowed) {
            lines.push_back(a.line);
            bool happened = false;
            for (const std::string& l : r.log) happened = happened || l.find(a.line) != std::string::npos;
            EXPECT_TRUE(happened) << "named but no longer failing (" << a.reason << "): " << a.line;
        }
        expectNoLookupFailures(r.log, lines);
    }
}

// Escape pauses "Stats" as it pauses a playing scene, and the screen holds none of the pause's
// objects: pausing stops at its first step, resuming at its first missing object.
const std::vector<Allowed> kStatsPause = {
    {"'Sound_pause' not found in scene 'Stats'", "pausing plays the pause sound first"},
    {"'Music' not found in scene 'Stats'", "resuming plays the scene's music after the time scale"},
};

INSTANTIATE_TEST_SUITE_P(Scenes, SceneStart,
                         ::testing::Values(StartCase{"Menu", {}}, StartCase{"Config", {}},
                                           StartCase{"Ranking", {}}, StartCase{"Classic", {}},
                                           StartCase{"Endless", {}}, StartCase{"Inferno", {}},
                                           StartCase{"Stats", kStatsPause}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace golazor::test
