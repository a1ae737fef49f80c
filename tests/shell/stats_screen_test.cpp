// The stats screen on the game's real "Stats" scene: the time text, the table per mode and
// language, the buttons removed per mode, and every control reached by keys.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ui_control.h"
#include "platform/ui/ui_system.h"
#include "shell/stats_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

TEST(StatsTimeTest, SecondsRoundHalfToEvenAndSixtyCarriesIntoTheMinutes) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {{59.6f, "01:00"},  {125.4f, "02:05"}, {2.5f, "00:02"}, {3.5f, "00:04"},
                          {119.5f, "02:00"}, {240.0f, "04:00"}, {0.0f, "00:00"}, {3600.0f, "60:00"}};
    for (const Case& c : cases) EXPECT_EQ(statsTimeText(c.seconds), c.text) << c.seconds;
}

struct StatsScreen : TestEngine {
    void start() {
        ASSERT_TRUE(engine.start("Stats"));
        frames(2);
    }
    bool exists(const std::string& name) { return scene().tryFindAny(name) != nullptr; }
    float x(const std::string& name) { return scene().tryFindAny(name)->localPosition().x; }
};

// A Classic match shows its stored length, not the run timer, and loses the menu button.
TEST(StatsScreenTest, ClassicShowsTheStoredMatchLengthAndDropsTheMenuButton) {
    for (int minutes : {4, 5}) {
        StatsScreen t;
        t.prefs.setString("Mode", "Classic");
        t.prefs.setInt("Time_length", minutes);
        t.prefs.setFloat("Timer", 37.3f);
        t.prefs.setInt("Goals", 3);
        t.prefs.setInt("Shoots", 7);
        t.prefs.setInt("Shoots_perfect", 1);
        t.start();
        EXPECT_EQ(t.label("TextLabels"), "Time\nGoals\nShoots\nPerfects");
        EXPECT_EQ(t.label("TextValues"), "0" + std::to_string(minutes) + ":00\n3\n7\n1");
        EXPECT_FALSE(t.exists("ButtonExitMain"));
        EXPECT_TRUE(t.exists("ButtonShare"));
        // The three left close up around the middle.
        EXPECT_FLOAT_EQ(t.x("ButtonTryAgain"), -420.0f);
        EXPECT_FLOAT_EQ(t.x("ButtonRanking"), 0.0f);
        EXPECT_FLOAT_EQ(t.x("ButtonShare"), 420.0f);
    }
}

TEST(StatsScreenTest, EndlessAndInfernoTablesInSpanishWithTheRunTimer) {
    StatsScreen endless;
    endless.device.setLanguage(SystemLanguage::Spanish);
    endless.prefs.setString("Mode", "Endless");
    endless.prefs.setFloat("Timer", 125.4f);
    endless.prefs.setInt("Time_length", 4);
    endless.prefs.setInt("Shoots", 9);
    endless.prefs.setInt("Distance", 12);
    endless.start();
    EXPECT_EQ(endless.label("TextLabels"), "Tiempo\nDisparos\nKm");
    EXPECT_EQ(endless.label("TextValues"), "02:05\n9\n12");
    EXPECT_TRUE(endless.exists("ButtonExitMain"));
    EXPECT_TRUE(endless.exists("ButtonShare"));

    StatsScreen inferno;
    inferno.prefs.setString("Mode", "Inferno");
    inferno.prefs.setFloat("Timer", 59.6f);
    inferno.prefs.setInt("Shoots", -2);
    inferno.start();
    EXPECT_EQ(inferno.label("TextLabels"), "Time\nShoots");
    EXPECT_EQ(inferno.label("TextValues"), "01:00\n-2");
    EXPECT_FALSE(inferno.exists("ButtonShare"));
    EXPECT_TRUE(inferno.exists("ButtonExitMain"));
    EXPECT_FLOAT_EQ(inferno.x("ButtonRanking"), 0.0f);
    EXPECT_FLOAT_EQ(inferno.x("ButtonExitMain"), 420.0f);
    // With every button kept, they stay where the scene puts them.
    EXPECT_FLOAT_EQ(endless.x("ButtonTryAgain"), -630.0f);
    EXPECT_FLOAT_EQ(endless.x("ButtonExitMain"), 630.0f);
}

TEST(StatsScreenTest, WithoutAStoredModeTheTableIsEmptyAndEveryButtonStays) {
    for (const char* mode : {"", "Menu"}) {
        StatsScreen t;
        t.prefs.setString("Mode", mode);
        t.prefs.setInt("Goals", 3);
        t.start();
        EXPECT_EQ(t.label("TextLabels"), "") << mode;
        EXPECT_EQ(t.label("TextValues"), "") << mode;
        EXPECT_TRUE(t.exists("ButtonExitMain")) << mode;
        EXPECT_TRUE(t.exists("ButtonShare")) << mode;
    }
}

// The screen opens on its first button, so Return plays the mode again with no arrow first,
// whichever buttons the mode keeps.
TEST(StatsScreenTest, ReturnAtOncePlaysTheModeAgain) {
    for (const char* mode : {"Classic", "Endless", "Inferno"}) {
        StatsScreen t;
        t.prefs.setString("Mode", mode);
        t.prefs.setInt("Time_length", 4);
        t.start();
        const Selectable* focus = focusedControl(t.scene());
        ASSERT_NE(focus, nullptr) << mode;
        EXPECT_EQ(focus->object().name(), "ButtonTryAgain") << mode;
        t.input.setKey(Key::Return, true);
        t.frames(2);
        EXPECT_EQ(t.scene().name(), mode);
    }
}

// Keys alone reach every button and press it: the arrows move the focus, Enter presses.
TEST(StatsScreenTest, EveryButtonIsReachedByTheArrowsAndPressedWithEnter) {
    StatsScreen t;
    t.prefs.setString("Mode", "Endless");
    t.start();
    auto tap = [&](Key key) {
        t.input.setKey(key, true);
        t.frames();
        t.input.setKey(key, false);
    };
    auto focus = [&] {
        Selectable* s = focusedControl(t.scene());
        return s ? s->object().name() : std::string();
    };
    tap(Key::Down);
    std::string visited = focus();
    for (int i = 0; i < 3; ++i) {
        tap(Key::Right);
        visited += " " + focus();
    }
    EXPECT_EQ(visited, "ButtonTryAgain ButtonRanking ButtonShare ButtonExitMain");
    tap(Key::Return);
    t.frames();
    EXPECT_EQ(t.scene().name(), "Menu");
}

}  // namespace
}  // namespace golazor::test
