// Every scene started as a player meets it, on a fresh install (the tutorials showing) and with
// the tutorials seen, then paused and resumed with Escape: no look-up may fail on the way, apart
// from the ones each case names.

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

struct StartCase {
    const char* scene;
    // Failed look-ups the game is known to make there.
    std::vector<std::string_view> expected;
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
        expectNoLookupFailures(r.log, GetParam().expected);
    }
}

// Escape in "Stats" pauses as in a playing scene, and the screen has none of the pause's
// objects. The distance counter that the section picker of "Endless" reads is not in the scene yet.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneStart,
                         ::testing::Values(StartCase{"Menu", {}}, StartCase{"Config", {}},
                                           StartCase{"Ranking", {}}, StartCase{"Classic", {}},
                                           StartCase{"Endless", {"'KMController'"}}, StartCase{"Inferno", {}},
                                           StartCase{"Stats", {"'Sound_pause'", "'Music'"}}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace golazor::test
