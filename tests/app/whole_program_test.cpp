// The whole program in one run, as a person goes through it: from "Menu" into a Classic match,
// through the tutorial, a pause, the end of the match, the stats screen, a second match, the
// settings and a third match. The scripted player plays the matches.

#include <gtest/gtest.h>

#include <string>

#include "app/headless_runner.h"
#include "tests/support/dumps.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// The nested braces become a JSON object, not an array, because each inner pair starts with a
// string key; key() and dump() build their events the same way.
json press(double at, const std::string& path) {
    return {{"at", at}, {"press", path}};
}

// A stroke takes two events, one with down true and one with it false; the script below sends the
// release 0.1 s after the press.
json key(double at, const std::string& name, bool down) {
    return {{"at", at}, {"key", name}, {"down", down}};
}

// The name given here is what a test later passes to at() to read this moment of the run.
json dump(double at, const std::string& name) {
    return {{"at", at}, {"dump", name}};
}

// One run serves every test here: the script plays once and the tests read its dumps. Moving an
// event therefore shifts what several tests see, and a new check needs its dump added to the
// shared script.
class WholeProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The match ends by its clock somewhere before 440 s (aiming slows the clock); every step
        // after it waits until then.
        constexpr double kOver = 440.0;
        // Event times must go on counting while the game's time scale is 0, or the presses that
        // close the tutorial and the second Escape that ends the pause would not come.
        json events = json::array({
            dump(0.5, "menu"),
            press(1.0, "ButtonClassic"),
            dump(2.0, "tutorial"),
            press(2.2, "Info/Buttons/ButtonNext"),
            press(2.4, "Info/Buttons/ButtonNext"),
            press(2.6, "Info/Buttons/ButtonNext"),
            press(2.8, "Info/Buttons/ButtonDone"),
            dump(3.0, "playing"),
            key(20.0, "Escape", true),
            key(20.1, "Escape", false),
            dump(20.5, "paused"),
            key(22.0, "Escape", true),
            key(22.1, "Escape", false),
            dump(22.5, "resumed"),
            dump(kOver, "over"),
            // The panel focuses the extra-minute offer; "Again" is below it, "Stats" left of that.
            key(kOver + 0.3, "Down", true),
            key(kOver + 0.4, "Down", false),
            key(kOver + 0.5, "Left", true),
            key(kOver + 0.6, "Left", false),
            key(kOver + 0.7, "Return", true),
            key(kOver + 0.8, "Return", false),
            dump(kOver + 1.5, "stats"),
            press(kOver + 2.0, "ButtonTryAgain"),
            dump(kOver + 4.0, "again"),
            key(kOver + 5.0, "Escape", true),
            key(kOver + 5.1, "Escape", false),
            press(kOver + 6.0, "Shell/Paused/Info/ButtonHome"),
            press(kOver + 7.0, "ButtonConfig"),
            press(kOver + 8.0, "ButtonFixed1"),
            dump(kOver + 8.5, "config"),
            press(kOver + 9.0, "ButtonBack"),
            press(kOver + 10.0, "ButtonClassic"),
            dump(kOver + 12.0, "fixed"),
        });
        HeadlessOptions o;
        o.scene = "Menu";
        // The last dump is at kOver + 12.0, that is 452.0 s, so the run goes on half a second past
        // it; a later event needs a longer run.
        o.seconds = kOver + 12.5;
        o.seed = 2;
        o.bot = "classic";
        o.script = {{"events", events}};
        result_ = new HeadlessResult(runHeadless(o));
    }
    // References handed out by at() must not outlive this, as they point into the result.
    static void TearDownTestSuite() {
        delete result_;
        result_ = nullptr;
    }

    static const json& at(const std::string& name) { return dumpNamed(*result_, name); }

    static HeadlessResult* result_;
};

// Null until SetUpTestSuite fills it, so nothing may call at() before then.
HeadlessResult* WholeProgram::result_ = nullptr;

TEST_F(WholeProgram, NoLookUpFailsOnTheWay) {
    ASSERT_TRUE(result_->ok);
    expectNoLookupFailures(result_->log);
}

TEST_F(WholeProgram, StartsAtTheMenuAndShowsTheTutorialOnTheFirstMatch) {
    ASSERT_TRUE(result_->ok);
    EXPECT_EQ(at("menu")["scene"], "Menu");
    const json& tutorial = at("tutorial");
    EXPECT_EQ(tutorial["scene"], "Classic");
    EXPECT_TRUE(shownIn(tutorial, "TutorialController/Info"));
    EXPECT_EQ(tutorial["time_scale"].get<float>(), 0.0f) << "the game waits while the tutorial shows";
    // A missing key reads as 0 here and fails the comparison. The 4 is the match length in
    // minutes, which the stats show as "04:00".
    EXPECT_EQ(tutorial["prefs"]["ints"].value("Time_length", 0), 4);

    const json& playing = at("playing");
    EXPECT_FALSE(shownIn(playing, "TutorialController/Info"));
    EXPECT_GT(playing["time_scale"].get<float>(), 0.0f) << "the match runs";
    EXPECT_EQ(playing["prefs"]["ints"].value("Tutorial_Classic", 0), 1);
}

TEST_F(WholeProgram, PausesAndResumes) {
    const json& paused = at("paused");
    EXPECT_EQ(paused["time_scale"].get<float>(), 0.0f);
    EXPECT_TRUE(shownIn(paused, "Shell/Paused/Info"));
    EXPECT_FALSE(shownIn(paused, "Shell/Controls/Panel"));
    const json& resumed = at("resumed");
    EXPECT_FALSE(shownIn(resumed, "Shell/Paused/Info"));
    EXPECT_TRUE(shownIn(resumed, "Shell/Controls/Panel"));
}

TEST_F(WholeProgram, TheMatchEndsAndTheStatsShowIt) {
    const json& over = at("over");
    ASSERT_EQ(over["scene"], "Classic");
    EXPECT_TRUE(shownIn(over, "Shell/Gameover/Info"));
    // rfind with position 0 can match at the very start only, so this is a prefix test; whatever
    // follows the first line is left open.
    EXPECT_EQ(labelIn(over, "Shell/Gameover/Info/TextResult").rfind("Time's up\n", 0), 0u);

    const json& stats = at("stats");
    ASSERT_EQ(stats["scene"], "Stats");
    const json& ints = stats["prefs"]["ints"];
    // The stats are dumped before the second match starts, so the scripted player has to score in
    // the first one. Another seed or bot could change that.
    EXPECT_GE(ints.value("Goals", 0), 1);
    EXPECT_EQ(labelIn(stats, "TextLabels"), "Time\nGoals\nShoots\nPerfects");
    // The fallback is -1 so that a missing count cannot pass for a displayed 0. With 3 goals, 7
    // shoots and 2 perfects the label must read 04:00, 3, 7 and 2 on four lines.
    EXPECT_EQ(labelIn(stats, "TextValues"), "04:00\n" + std::to_string(ints.value("Goals", -1)) + "\n" +
                                                std::to_string(ints.value("Shoots", -1)) + "\n" +
                                                std::to_string(ints.value("Shoots_perfect", -1)));
}

TEST_F(WholeProgram, TryingAgainSkipsTheTutorial) {
    const json& again = at("again");
    ASSERT_EQ(again["scene"], "Classic");
    EXPECT_FALSE(shownIn(again, "TutorialController/Info"));
    EXPECT_EQ(again["time_scale"].get<float>(), 1.0f);
    // The dump comes 2 s after the press at 442.0, so a clock started from 04:00 has just dropped
    // below it.
    EXPECT_EQ(labelIn(again, "Hud/TextTime").substr(0, 3), "03:") << "a fresh four-minute match";
}

// The setting is changed at 448.0 on the settings screen and the next match starts at 450.0, so
// this covers both the stored value and its use in another scene.
TEST_F(WholeProgram, TheFixedJoystickSettingReachesTheNextMatch) {
    const json& config = at("config");
    ASSERT_EQ(config["scene"], "Config");
    EXPECT_EQ(config["prefs"]["ints"].value("FixedJoystick", 0), 1);
    EXPECT_EQ(labelIn(config, "ButtonFixed1/Text"), "\u2738ON\u2738");

    const json& fixed = at("fixed");
    ASSERT_EQ(fixed["scene"], "Classic");
    EXPECT_TRUE(shownIn(fixed, "Shell/Canvas/FixedJoystick"));
    EXPECT_FALSE(shownIn(fixed, "Shell/Canvas/FloatingJoystick"));
}

}  // namespace
}  // namespace golazor::test
