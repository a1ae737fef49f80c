// The course modes in the headless runner: the last
// heart lost, the one-heart revive bought with a rewarded house advertisement watched to the end,
// and a second game over without the offer. (The restart in place needs the courses themselves:
// the section picker's distance slider and the boss.)

#include <gtest/gtest.h>

#include <string>

#include "app/headless_runner.h"
#include "tests/support/dumps.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;

json key(double at, const std::string& name, bool down) {
    return {{"at", at}, {"key", name}, {"down", down}};
}
json enter(double at) {
    return json::array({key(at, "Return", true), key(at + 0.1, "Return", false)});
}
json hit(double at) {
    return {{"at", at}, {"call", "Player"}, {"type", "PlayerController"}, {"action", "Hit"}};
}
json dump(double at, const std::string& name) {
    return {{"at", at}, {"dump", name}};
}

int lifeIn(const json& dump) {
    for (const json& c : objectAt(dump, "Player")["controllers"])
        if (c["type"] == "PlayerController") return c["values"]["life_total"].get<int>();
    return -1;
}

class CourseRevive : public ::testing::TestWithParam<const char*> {};

TEST_P(CourseRevive, ARewardedAdvertisementWatchedToTheEndRevivesWithOneHeartOnce) {
    const std::string mode = GetParam();
    json events = json::array({hit(2.0), hit(2.6), hit(3.2), dump(4.5, "over")});
    for (const json& e : enter(5.0)) events.push_back(e);
    events.push_back(dump(5.5, "advert"));
    for (const json& e : enter(15.5)) events.push_back(e);
    // Soon after the close: in Endless the course runs on at once, and its obstacles may take
    // the one heart again a few seconds later.
    events.push_back(dump(15.8, "revived"));
    events.push_back(hit(19.0));
    events.push_back(dump(20.5, "second_over"));
    HeadlessOptions o;
    o.scene = mode;
    o.seconds = 21.0;
    o.prefs = {{"ints", {{"Tutorial_" + mode, 1}}}};
    o.script = {{"events", events}};
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);

    const json& over = dumpNamed(r, "over");
    EXPECT_EQ(over["focused"], "Shell/Gameover/Info/OneLife/Info/ButtonOneLife");
    EXPECT_EQ(over["time_scale"].get<float>(), 0.0f);
    EXPECT_TRUE(shownIn(dumpNamed(r, "advert"), "HouseAd/Info"));
    const json& revived = dumpNamed(r, "revived");
    EXPECT_FALSE(shownIn(revived, "Shell/Gameover/Info"));
    EXPECT_EQ(lifeIn(revived), 1);
    EXPECT_EQ(revived["time_scale"].get<float>(), 1.0f);

    const json& second = dumpNamed(r, "second_over");
    EXPECT_TRUE(shownIn(second, "Shell/Gameover/Info"));
    EXPECT_FALSE(shownIn(second, "Shell/Gameover/Info/OneLife/Info")) << "the offer is used";
    EXPECT_EQ(second["focused"], "Shell/Gameover/Info/ButtonRestart");
    expectNoLookupFailures(r.log);
}

INSTANTIATE_TEST_SUITE_P(Modes, CourseRevive, ::testing::Values("Endless", "Inferno"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace golazor::test
