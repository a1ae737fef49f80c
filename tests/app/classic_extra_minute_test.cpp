// A one-minute Classic match in the headless runner, extended once with the keys as a person
// does it: Return on the extra-minute offer when the clock runs out, the rewarded house
// advertisement watched to the end, Return on its close control, and a second end a minute of play later.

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

json dump(double at, const std::string& name) {
    return {{"at", at}, {"dump", name}};
}

TEST(ClassicExtraMinute, AWatchedRewardedAdvertisementGivesTheMatchOneMoreMinuteOnce) {
    // Nobody plays, so the clock runs at full speed: the first end comes just after 60 s.
    json events = json::array({dump(62.0, "over"), key(62.5, "Return", true), key(62.6, "Return", false),
                               dump(63.0, "advert"), key(73.5, "Return", true), key(73.6, "Return", false),
                               dump(73.8, "extended"), dump(137.0, "second_end")});
    HeadlessOptions o;
    o.scene = "Classic";
    o.seconds = 137.5;
    o.prefs = {{"ints", {{"Time_length", 1}, {"Tutorial_Classic", 1}}}};
    o.script = {{"events", events}};
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);
    expectNoLookupFailures(r.log);

    const json& over = dumpNamed(r, "over");
    EXPECT_EQ(over["focused"], "Shell/Gameover/Info/OneLife/Info/ButtonOneLife");
    const json& advert = dumpNamed(r, "advert");
    EXPECT_TRUE(shownIn(advert, "HouseAd/Info"));
    EXPECT_EQ(advert["focused"], "HouseAd/Info/ButtonClose");
    const json& extended = dumpNamed(r, "extended");
    for (const json& object : extended["objects"])
        EXPECT_NE(object["path"].get<std::string>().rfind("HouseAd", 0), 0u) << "the advertisement is gone";
    EXPECT_FALSE(shownIn(extended, "Shell/Gameover/Info"));
    EXPECT_EQ(extended["time_scale"].get<float>(), 1.0f);
    EXPECT_EQ(labelIn(extended, "Hud/TextTime"), "01:01");
    EXPECT_EQ(extended["prefs"]["ints"]["Time_length"], 5);

    const json& second = dumpNamed(r, "second_end");
    EXPECT_TRUE(shownIn(second, "Shell/Gameover/Info"));
    EXPECT_FALSE(shownIn(second, "Shell/Gameover/Info/OneLife/Info")) << "the offer is used for this match";
    EXPECT_EQ(second["focused"], "Shell/Gameover/Info/ButtonRestart");
    EXPECT_EQ(second["time_scale"].get<float>(), 0.0f);
}

}  // namespace
}  // namespace golazor::test
