// Key hints beside the on-screen controls follow the hands: the keys' names after a key, the pad's
// after a pad button or a stick, nothing after a touch, in the device's language. The tutorial
// names the keys on a machine without a touch screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "player/player_controller.h"
#include "shell/tutorial_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

constexpr const char* kCamera = "Shell/Controls/Panel/ButtonCamera/KeyHint/Cap";
constexpr const char* kPause = "Shell/PauseButton/ButtonPause/KeyHint/Cap";
constexpr const char* kJump = "Shell/Canvas/Buttons/ButtonJump/KeyHint/Cap";
constexpr const char* kRoll = "Shell/Canvas/Buttons/ButtonRoll/KeyHint/Cap";
constexpr const char* kAction = "Shell/Canvas/Buttons/ButtonAction/KeyHint/Cap";
constexpr const char* kMove = "Shell/Canvas/Buttons/KeyHintMove/Cap";

TEST(KeyHint, NamesTheKeysThePadOrNothingAfterWhatWasUsedLast) {
    TestEngine t;
    t.prefs.setInt("Tutorial_Classic", 1);
    // A match of no minutes would end at once, under the game-over panel.
    t.prefs.setInt("Time_length", 4);
    ASSERT_TRUE(t.engine.start("Classic"));
    t.frames(2);
    EXPECT_TRUE(t.shown(kCamera)) << "a desktop starts on the keys";
    EXPECT_EQ(t.label(kCamera), "C");
    EXPECT_EQ(t.label(kPause), "Esc");

    t.input.setPadButton(PadButton::DpadUp, true);
    t.frames();
    EXPECT_EQ(t.label(kCamera), "RB");
    EXPECT_EQ(t.label(kPause), "Start");
    t.input.setPadButton(PadButton::DpadUp, false);

    t.input.noteSource(InputSource::Touch);
    t.frames();
    EXPECT_FALSE(t.shown(kCamera));
    EXPECT_FALSE(t.shown(kPause));

    t.tap(Key::Up);
    EXPECT_TRUE(t.shown(kCamera));
    EXPECT_EQ(t.label(kCamera), "C");
}

// The hints of one Endless run, in each state a panel can put it in.
std::vector<std::string> hintsShown(TestEngine& t) {
    std::vector<std::string> shown;
    for (const char* hint : {kCamera, kPause, kJump, kRoll, kAction, kMove})
        if (t.shown(hint)) shown.push_back(t.scene().tryFindAny(hint)->parent()->parent()->name());
    return shown;
}

// A key named beside a control acts there; under an open panel the control answers no key, so
// its hint goes, and comes back with the run.
TEST(KeyHint, OnlyKeysThatActWhereThePlayerIsAreNamed) {
    TestEngine t;
    t.prefs.setInt("Tutorial_Endless", 1);
    ASSERT_TRUE(t.engine.start("Endless"));
    t.frames(2);
    const std::vector<std::string> all = {"ButtonCamera", "ButtonPause",  "ButtonJump",
                                          "ButtonRoll",   "ButtonAction", "Buttons"};
    EXPECT_EQ(hintsShown(t), all) << "running";

    t.tap(Key::Escape);
    t.frames();
    EXPECT_EQ(hintsShown(t), std::vector<std::string>{}) << "paused";
    EXPECT_TRUE(t.shown("Paused/Info/ButtonResume/KeyHint/Cap")) << "Escape resumes";
    t.tap(Key::Escape);
    t.frames(10);
    EXPECT_EQ(hintsShown(t), all) << "resumed";

    PlayerController& player = t.scene().find("Player").get<PlayerController>();
    player.life_total = 1;
    player.Hit();
    t.frames(40);
    ASSERT_TRUE(t.shown("Gameover/Info"));
    t.tap(Key::Down);
    EXPECT_EQ(hintsShown(t), std::vector<std::string>{}) << "game over";

    t.scene().find("ButtonRestart").get<Button>().press();
    t.frames(120);
    ASSERT_FALSE(t.shown("Gameover/Info"));
    EXPECT_EQ(hintsShown(t), all) << "after the restart";

    t.scene().find("TutorialController").get<TutorialController>().Show(false);
    t.frames();
    EXPECT_EQ(hintsShown(t), std::vector<std::string>{}) << "tutorial";
}

TEST(KeyHint, SpeaksTheDeviceLanguage) {
    TestEngine t;
    t.device.setLanguage(SystemLanguage::Spanish);
    t.prefs.setInt("Tutorial_Endless", 1);
    ASSERT_TRUE(t.engine.start("Endless"));
    t.frames(2);
    EXPECT_EQ(t.label(kJump), "Espacio");
    t.device.setLanguage(SystemLanguage::English);
    t.frames();
    EXPECT_EQ(t.label(kJump), "Space");
}

TEST(KeyHint, TheTutorialNamesTheKeysWithoutATouchScreen) {
    const char* page = "TutorialController/Info/Steps/Page1/Text";
    for (bool touch : {false, true}) {
        TestEngine t;
        t.device.setTouchScreen(touch);
        ASSERT_TRUE(t.engine.start("Classic"));
        t.frames();
        t.scene().find("TutorialController").get<TutorialController>().Next();
        const std::string text = t.label(page);
        EXPECT_EQ(text.find("Press E to aim") != std::string::npos, !touch) << text;
        EXPECT_EQ(text.find("ball button") != std::string::npos, touch) << text;
    }
}

}  // namespace
}  // namespace golazor::test
