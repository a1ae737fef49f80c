// Key hints beside the on-screen controls follow the hands: the keys' names after a key, the pad's
// after a pad button or a stick, nothing after a touch, in the device's language. The tutorial
// names the keys on a machine without a touch screen.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/ui/label.h"
#include "shell/tutorial_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

constexpr const char* kCamera = "Shell/Controls/Panel/ButtonCamera/KeyHint/Cap";
constexpr const char* kPause = "Shell/PauseButton/ButtonPause/KeyHint/Cap";
constexpr const char* kJump = "Shell/Canvas/Buttons/ButtonJump/KeyHint/Cap";

TEST(KeyHint, NamesTheKeysThePadOrNothingAfterWhatWasUsedLast) {
    TestEngine t;
    t.prefs.setInt("Tutorial_Classic", 1);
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
