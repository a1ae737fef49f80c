// The match clock of a Classic match: the label's rounding, the end of the match with its result
// text, and the extra time, on the player's playing scene with the clock's objects added.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "ads/spotreel_interstitial_controller.h"
#include "ads/spotreel_rewarded_controller.h"
#include "classic/countdown_controller.h"
#include "classic/enemy_row_controller.h"
#include "classic/share_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;
using player_scene::named;

struct ClockOptions {
    /// Stored as "Time_length" before the scene starts; none stores nothing.
    std::optional<int> time_length = 4;
    float fixed_step = 0.02f;
    SystemLanguage language = SystemLanguage::English;
};

json clockScene() {
    PlayerSceneOptions options;
    options.mode = "Classic";
    json scene = player_scene::playerScene(options);
    // The game's clock, result grid and bar, with a row of defenders standing still: the
    // teammate and corridors are only there for its start-up.
    json added = json::array({named("Enem_row", {{{"type", "EnemyRowController"}, {"active", false}}}),
                              named("Friend_hit"), named("Pasillos"),
                              named("Enem1", {{{"type", "SingleEnemyRowController"}}})});
    for (const char* name :
         {"Hud", "ShareController", "Sound_finish", "Sound_failed", "Sound_error", "CountdownController"})
        added.push_back(player_scene::realObject("Classic", name));
    // Before "Player", whose onCreated looks the grid up.
    player_scene::insertBeforePlayer(scene, added);
    return scene;
}

EngineConfig clockConfig(const ClockOptions& o) {
    EngineConfig config;
    config.fixed_step = o.fixed_step;
    config.max_frame_time = std::max(config.max_frame_time, o.fixed_step);
    return config;
}

struct ClockRig : EngineHarness {
    explicit ClockRig(const ClockOptions& o = {}) : EngineHarness(clockConfig(o)), step(o.fixed_step) {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, "Classic");
        if (o.time_length) prefs.setInt("Time_length", *o.time_length);
        device.setLanguage(o.language);
        start("Classic", clockScene());
    }

    /// Runs `n` frames of one physics step each.
    void steps(int n) { frames(n, step); }
    /// Runs steps until the match has ended; returns how many ran, or -1 after `limit`.
    int stepsToEnd(int limit) {
        int before = audio.count("Sound_finish");
        for (int i = 1; i <= limit; ++i) {
            steps(1);
            if (audio.count("Sound_finish") > before) return i;
        }
        return -1;
    }

    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    CountdownController& clock() { return object("CountdownController").get<CountdownController>(); }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
    ShareController& grid() { return object("ShareController").get<ShareController>(); }
    std::string label(const std::string& name) { return object(name).get<Label>().text; }
    bool focused(const std::string& name) { return object(name).get<Button>().focused(); }
    bool gameoverOpen() { return object("Gameover").child(0).activeSelf(); }
    bool offerShown() { return object("OneLife").child(0).activeSelf(); }
    float timeScale() { return engine.time().timeScale(); }

    float step;
};

TEST(CountdownClock, StartsTheRowAndShowsFourMinutes) {
    ClockRig rig;
    rig.steps(1);
    EXPECT_EQ(rig.object("Enem_row").get<EnemyRowController>().speed, 2.0f);
    // 239.98 s left: 59.98 s rounds up to a whole minute.
    EXPECT_EQ(rig.label("TextTime"), "04:00");
    // 239.52 s left still shows a whole four minutes; 239.48 s shows 03:59.
    rig.steps(23);
    EXPECT_EQ(rig.label("TextTime"), "04:00");
    rig.steps(2);
    EXPECT_EQ(rig.label("TextTime"), "03:59");
    EXPECT_TRUE(rig.logLines("CountdownController").empty());
}

TEST(CountdownClock, HalfSecondsRoundToTheEvenSecond) {
    // Steps of half a second hit the ties exactly: 119.5 s left reads 02:00, never 01:60.
    ClockRig rig({.time_length = 2, .fixed_step = 0.5f});
    const std::vector<std::string> expected = {"02:00", "01:59", "01:58", "01:58", "01:58",
                                               "01:57", "01:56", "01:56", "01:56", "01:55"};
    std::vector<std::string> shown;
    for (size_t i = 0; i < expected.size(); ++i) {
        rig.steps(1);
        shown.push_back(rig.label("TextTime"));
    }
    EXPECT_EQ(shown, expected);
}

TEST(CountdownClock, AFourMinuteMatchEndsAfterTheLastSecondShown) {
    ClockRig rig;
    int steps = rig.stepsToEnd(12100);
    // The first step with 1 s or less left ends it: 239 s of play.
    EXPECT_GE(steps, 11940);
    EXPECT_LE(steps, 11960);
    EXPECT_EQ(rig.label("TextTime"), "00:00");
    EXPECT_EQ(rig.timeScale(), 0.0f);
}

TEST(CountdownClock, TheLastLabelBeforeTheEndIs0001) {
    ClockRig rig({.time_length = 1});
    std::string last;
    for (int i = 0; i < 3100 && rig.audio.count("Sound_finish") == 0; ++i) {
        last = rig.label("TextTime");
        rig.steps(1);
    }
    EXPECT_EQ(last, "00:01");
    EXPECT_EQ(rig.label("TextTime"), "00:00");
}

TEST(CountdownClock, TheEndOfTheMatchStoresOpensAndStops) {
    ClockRig rig({.time_length = 0});
    // Start-up without a physics step, so the record can be filled before the first one.
    rig.engine.time().setTimeScale(0.0f);
    rig.steps(1);
    rig.player().score = 2.0f;
    rig.player().shoots_perfect = 3;
    rig.grid().AddValue("pass");
    rig.engine.time().setTimeScale(1.0f);
    // A zero length ends the match at the first step.
    rig.steps(1);
    EXPECT_EQ(rig.prefs.getInt("end_classic"), 1);
    EXPECT_EQ(rig.prefs.getInt("Goals"), 2);
    EXPECT_EQ(rig.prefs.getInt("Shoots_perfect"), 3);
    EXPECT_EQ(rig.prefs.getString("tweet"), "2/1\n+");
    EXPECT_TRUE(rig.gameoverOpen());
    EXPECT_FALSE(rig.object("SpotreelRewarded").get<SpotreelRewardedController>().inactive);
    EXPECT_FALSE(rig.object("SpotreelInterstitial").get<SpotreelInterstitialController>().inactive);
    EXPECT_EQ(rig.label("TextResult"), "Time's up\n2 goals");
    EXPECT_EQ(rig.label("TextTime"), "00:00");
    EXPECT_EQ(rig.audio.count("Sound_finish"), 1);
    EXPECT_FALSE(rig.object("Music").get<SoundSource>().isPlaying());
    EXPECT_EQ(rig.timeScale(), 0.0f);
    EXPECT_TRUE(rig.focused("ButtonOneLife"));
    EXPECT_FALSE(rig.focused("ButtonRestart"));
    EXPECT_TRUE(rig.logLines("CountdownController").empty());

    // Ended once: even with the time running again nothing ends a second time.
    rig.engine.time().setTimeScale(1.0f);
    rig.prefs.setInt("end_classic", 0);
    rig.steps(5);
    EXPECT_EQ(rig.audio.count("Sound_finish"), 1);
    EXPECT_EQ(rig.prefs.getInt("end_classic"), 0);
}

TEST(CountdownClock, AMissingLengthEndsAtOnce) {
    ClockRig rig({.time_length = std::nullopt});
    rig.steps(1);
    EXPECT_EQ(rig.audio.count("Sound_finish"), 1);
}

// Any int may be stored: the clock runs at most 99 minutes and never less than none, and says
// when it changed the stored length.
TEST(CountdownClock, StoredLengthsOutOfRangeAreBroughtIntoRange) {
    struct Case {
        int stored;
        const char* shown;  // after the first step; "00:00" when the match ends at once
        bool logged;
    };
    const Case cases[] = {
        {99, "99:00", false}, {100, "99:00", true},       {35791395, "99:00", true}, {INT_MAX, "99:00", true},
        {-1, "00:00", true},  {-35791395, "00:00", true}, {INT_MIN, "00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ClockRig rig({.time_length = c.stored});
        rig.steps(1);
        EXPECT_EQ(rig.label("TextTime"), c.shown);
        EXPECT_EQ(rig.audio.count("Sound_finish"), std::string(c.shown) == "00:00" ? 1 : 0);
        EXPECT_EQ(rig.logLines("Time_length " + std::to_string(c.stored) + " is out of range").size(),
                  c.logged ? 1u : 0u);
        EXPECT_EQ(rig.prefs.getInt("Time_length"), c.stored);
    }
}

TEST(CountdownClock, TheResultTextFollowsLanguageAndScore) {
    struct Case {
        SystemLanguage language;
        float score;
        const char* text;
    };
    const Case cases[] = {
        {SystemLanguage::English, 0.0f, "Time's up\n0 goals"},
        {SystemLanguage::English, 1.0f, "Time's up\n1 goal"},
        {SystemLanguage::English, 2.0f, "Time's up\n2 goals"},
        {SystemLanguage::Spanish, 0.0f, "Tiempo agotado\n0 goles"},
        {SystemLanguage::Spanish, 1.0f, "Tiempo agotado\n1 gol"},
        {SystemLanguage::Spanish, 12.0f, "Tiempo agotado\n12 goles"},
    };
    for (const Case& c : cases) {
        ClockRig rig({.time_length = 0, .language = c.language});
        rig.player().score = c.score;
        rig.steps(1);
        EXPECT_EQ(rig.label("TextResult"), c.text);
    }
}

TEST(CountdownClock, WithoutTheOfferTheRestartButtonTakesFocus) {
    ClockRig rig({.time_length = 0});
    rig.object("OneLife").child(0).setActive(false);
    rig.steps(1);
    EXPECT_TRUE(rig.focused("ButtonRestart"));
    EXPECT_FALSE(rig.focused("ButtonOneLife"));
}

TEST(CountdownClock, TheRewardedMinuteReopensTheMatchOnce) {
    ClockRig rig({.time_length = 1});
    ASSERT_GT(rig.stepsToEnd(3100), 0);
    rig.clock().AddTime(60);
    EXPECT_FALSE(rig.gameoverOpen());
    EXPECT_FALSE(rig.offerShown());
    EXPECT_EQ(rig.prefs.getInt("Time_length"), 5);
    EXPECT_EQ(rig.timeScale(), 1.0f);
    EXPECT_TRUE(rig.object("Music").get<SoundSource>().isPlaying());
    // What was left at the end, just under a second, plus the minute.
    rig.steps(1);
    EXPECT_EQ(rig.label("TextTime"), "01:01");

    // The second end stores everything again with the grid so far.
    rig.grid().AddValue("perfect");
    int steps = rig.stepsToEnd(3100);
    EXPECT_GE(steps, 2990);
    EXPECT_LE(steps, 3010);
    EXPECT_EQ(rig.audio.count("Sound_finish"), 2);
    EXPECT_EQ(rig.prefs.getString("tweet"), "0/1\n*");
    EXPECT_TRUE(rig.gameoverOpen());
    EXPECT_FALSE(rig.offerShown());
    EXPECT_TRUE(rig.focused("ButtonRestart"));
    EXPECT_EQ(rig.prefs.getInt("Time_length"), 5);
}

TEST(CountdownClock, OtherExtraTimeCountsAFailAndOffersTheMinuteAgain) {
    ClockRig rig({.time_length = 0});
    rig.steps(1);
    rig.object("OneLife").child(0).setActive(false);
    rig.prefs.setInt("Time_length", 5);
    rig.clock().AddTime(30);
    EXPECT_EQ(rig.prefs.getInt("Time_length"), 4);
    EXPECT_TRUE(rig.offerShown());
    EXPECT_FALSE(rig.gameoverOpen());
    EXPECT_EQ(rig.timeScale(), 1.0f);
    // A fail of the current pass, without the error sound.
    EXPECT_EQ(rig.player().total_failed, 1);
    EXPECT_TRUE(rig.player().classic_failed);
    EXPECT_EQ(rig.grid().text, "-");
    EXPECT_EQ(rig.audio.count("Sound_error"), 0);
    rig.steps(1);
    EXPECT_EQ(rig.label("TextTime"), "00:30");
}

}  // namespace
}  // namespace golazor::test
