// The settings screen with keys and a pad: the ways back to the menu, moving within a row, and
// the sensitivity chosen last marked when the screen opens again.

#include <gtest/gtest.h>

#include "app/headless_runner.h"
#include "platform/audio/headless_audio.h"
#include "platform/audio/sound_source.h"
#include "platform/ui/button.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

TEST(ConfigScreen, EscapeBackspaceAndPadBGoBackToTheMenu) {
    for (Key key : {Key::Escape, Key::Backspace}) {
        TestEngine t;
        ASSERT_TRUE(t.engine.start("Config"));
        t.frames();
        t.tap(key);
        t.frames(2);
        EXPECT_EQ(t.scene().name(), "Menu");
    }
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Config"));
    t.frames();
    t.input.setPadButton(PadButton::B, true);
    t.frames(3);
    EXPECT_EQ(t.scene().name(), "Menu");
}

// Through the runner, which brings keys to the screen's controls as the game does: Down focuses
// the first row's OFF, Right moves to its ON, Return chooses it; Left and Return go back to OFF.
TEST(ConfigScreen, LeftAndRightMoveWithinARow) {
    using nlohmann::json;
    json events = json::array();
    int frame = 5;
    auto tap = [&](const char* key) {
        events.push_back({{"frame", frame}, {"key", key}, {"down", true}});
        events.push_back({{"frame", frame + 1}, {"key", key}, {"down", false}});
        frame += 3;
    };
    for (const char* key : {"Down", "Right", "Return"}) tap(key);
    events.push_back({{"frame", frame}, {"dump", "on"}});
    for (const char* key : {"Left", "Return"}) tap(key);
    events.push_back({{"frame", frame}, {"dump", "off"}});
    HeadlessOptions options;
    options.scene = "Config";
    options.seconds = (frame + 2) / 60.0;
    options.script = {{"events", events}};
    const HeadlessResult r = runHeadless(options);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_EQ(r.dumps[0].second["prefs"]["ints"]["RTX"], 1);
    EXPECT_EQ(r.dumps[1].second["prefs"]["ints"]["RTX"], 0);
}

TEST(ConfigScreen, TheStoredSensitivityIsMarkedWhenTheScreenOpens) {
    TestEngine fresh;
    ASSERT_TRUE(fresh.engine.start("Config"));
    fresh.frames();
    EXPECT_EQ(fresh.label("ButtonSensitivity0/Text"), "\u2738MIN\u2738") << "never chosen reads as MIN";
    EXPECT_EQ(fresh.label("ButtonSensitivity1/Text"), "MAX");
    EXPECT_FALSE(fresh.prefs.hasKey("JoystickSensitivity")) << "nothing chosen yet";

    TestEngine t;
    t.prefs.setInt("JoystickSensitivity", 1);
    ASSERT_TRUE(t.engine.start("Config"));
    t.frames();
    EXPECT_EQ(t.label("ButtonSensitivity1/Text"), "\u2738MAX\u2738");
    EXPECT_EQ(t.label("ButtonSensitivity0/Text"), "MIN");
}

TEST(ConfigScreen, SoundAndMusicAreOnUntilSwitchedOffAndStoredPlainly) {
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Config"));
    t.frames();
    EXPECT_EQ(t.label("ButtonSound1/Text"), "\u2738ON\u2738");
    EXPECT_EQ(t.label("ButtonMusic1/Text"), "\u2738ON\u2738");
    t.scene().find("ButtonMusic0").get<Button>().press();
    EXPECT_EQ(t.prefs.getInt("Music"), 0);
    EXPECT_EQ(t.prefs.getInt("Sound"), 1);
    EXPECT_EQ(t.label("ButtonMusic0/Text"), "\u2738OFF\u2738");
    EXPECT_EQ(t.label("ButtonMusic1/Text"), "ON");
}

// The switches reach what is heard: each source of its kind starts silent, the other kind not.
TEST(ConfigScreen, TheAudioObeysTheSoundAndMusicSwitches) {
    struct Case {
        int sound, music;
        bool click_heard, music_heard;
    };
    for (const Case c : {Case{1, 1, true, true}, Case{0, 1, false, true}, Case{1, 0, true, false}}) {
        TestEngine t;
        t.prefs.setInt("Tutorial_Classic", 1);
        t.prefs.setInt("Sound", c.sound);
        t.prefs.setInt("Music", c.music);
        ASSERT_TRUE(t.engine.start("Classic"));
        t.frames(2);
        t.scene().find("Sound_click").get<SoundSource>().play();
        float click = -1.0f, music = -1.0f;
        for (const HeadlessAudio::Played& p : t.audio.played()) {
            if (p.clip == "Sound_click") click = p.volume;
            if (p.object.ends_with("Music")) music = p.volume;
        }
        ASSERT_GE(click, 0.0f) << "the click was played";
        ASSERT_GE(music, 0.0f) << "the music was played";
        EXPECT_EQ(click > 0.0f, c.click_heard) << c.sound << c.music;
        EXPECT_EQ(music > 0.0f, c.music_heard) << c.sound << c.music;
    }
}

}  // namespace
}  // namespace golazor::test
