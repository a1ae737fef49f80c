// The start-up every scene's MenuController runs, the pause key and the settings buttons, on
// the game's real scene files.

#include "shell/menu_controller.h"

#include <gtest/gtest.h>

#include "platform/audio/sound_source.h"
#include "platform/build_config.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"
#include "shell/game_controller.h"
#include "shell/modes.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

// The two odd names pin the direction of the match. "Class" is part of "Classic" and counts as a
// playing scene, while "Classic2" merely contains "Classic" and does not. A check turned round, or
// replaced by plain equality, fails here.
TEST(ModeTests, SubstringRulesOfTheSevenScenes) {
    struct Case {
        const char* scene;
        bool playing;
        bool menu;
    };
    // Stats is neither a playing nor a menu scene, and the pause key tests below rely on that:
    // Escape does nothing in menu scenes but toggles the flag in Stats.
    const Case cases[] = {{"Classic", true, false}, {"Endless", true, false}, {"Inferno", true, false},
                          {"Menu", false, true},    {"Ranking", false, true}, {"Config", false, true},
                          {"Stats", false, false},  {"Class", true, false},   {"Classic2", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isPlayingScene(c.scene), c.playing) << c.scene;
        EXPECT_EQ(isMenuScene(c.scene), c.menu) << c.scene;
    }
}

TEST(MenuStartTest, FreshInstallShowsBareIdAndVersion) {
    TestEngine t;
    // Time is stopped before the start, so the scale of 1 expected below can come from the
    // start-up alone and not from a default.
    t.engine.time().setTimeScale(0.0f);
    ASSERT_TRUE(t.engine.start("Menu"));
    t.frames();
    // With no "CloudRankId" stored the label keeps its prefix and trailing space with nothing
    // after them.
    EXPECT_EQ(t.label("TextID"), "ID: ");
    EXPECT_EQ(t.label("TextVersion"), "v" GOLAZOR_VERSION);
    EXPECT_EQ(t.engine.time().timeScale(), 1.0f);
    EXPECT_FALSE(t.engine.vsync());
    EXPECT_EQ(t.engine.targetFrameRate(), 60);
    EXPECT_FALSE(t.shown("Loading/Info"));
    EXPECT_EQ(t.scene().find("MenuController").get<MenuController>().mode, "Menu");
}

TEST(MenuStartTest, StoredIdFollowsThePrefixAndAPendingEndSoundWaits) {
    TestEngine t;
    t.prefs.setString("CloudRankId", "7F3A");
    // A value of 1 marks an end-of-match sound that is still owed; the scene that plays it sets
    // the mark back to 0.
    t.prefs.setInt("end_classic", 1);
    ASSERT_TRUE(t.engine.start("Menu"));
    t.frames();
    EXPECT_EQ(t.label("TextID"), "ID: 7F3A");
    // The menu branch comes first in the chain, so the end-of-match sound waits for the next scene.
    EXPECT_EQ(t.prefs.getInt("end_classic"), 1);
}

TEST(MenuStartTest, EndOfMatchSoundPlaysOnceInTheNextScene) {
    TestEngine t;
    t.prefs.setInt("end_classic", 1);
    ASSERT_TRUE(t.engine.start("Stats"));
    t.frames();
    EXPECT_EQ(t.prefs.getInt("end_classic"), 0);
    EXPECT_EQ(t.audio.count("Sound_end_game"), 1);
}

// Config has no "Sound_end_game" object. The mark must therefore be cleared before the sound is
// looked up, because the failed lookup logs the name and ends the rest of the start-up.
TEST(MenuStartTest, ConfigWithoutEndSoundClearsTheMarkAndSkipsTheSettings) {
    TestEngine t;
    t.prefs.setInt("end_classic", 1);
    t.prefs.setInt("RTX", 1);
    ASSERT_TRUE(t.engine.start("Config"));
    t.frames();
    EXPECT_EQ(t.prefs.getInt("end_classic"), 0);
    EXPECT_TRUE(t.log.contains("Sound_end_game"));
    // The chain stopped at the sound, so the settings labels are still those of the file.
    EXPECT_EQ(t.label("ButtonRTX1/Text"), "ON");
}

// The stored number picks the button by its suffix: "RTX" = 1 puts the stars on ButtonRTX1 (ON),
// and "Censured" = 0 puts them on ButtonCensured0 (OFF). The other button of the pair keeps its
// bare text.
TEST(MenuStartTest, ConfigShowsTheStoredSettings) {
    TestEngine t;
    t.prefs.setInt("RTX", 1);
    t.prefs.setInt("Censured", 0);
    t.prefs.setInt("FixedJoystick", 1);
    ASSERT_TRUE(t.engine.start("Config"));
    t.frames();
    EXPECT_EQ(t.label("ButtonRTX1/Text"), "\u2738ON\u2738");
    EXPECT_EQ(t.label("ButtonRTX0/Text"), "OFF");
    EXPECT_EQ(t.label("ButtonCensured0/Text"), "\u2738OFF\u2738");
    EXPECT_EQ(t.label("ButtonCensured1/Text"), "ON");
    EXPECT_EQ(t.label("ButtonFixed1/Text"), "\u2738ON\u2738");
    // Sensitivity is not refreshed at start.
    EXPECT_EQ(t.label("ButtonSensitivity1/Text"), "MAX");
}

TEST(MenuStartTest, AStoredValueOtherThanZeroOrOneStopsTheSettingsChain) {
    TestEngine t;
    // The label path is built from the stored number, so 2 asks for "ButtonRTX2/Text", which the
    // scene does not have. The value is neither clamped nor rewritten, and neither RTX button gets
    // its stars.
    t.prefs.setInt("RTX", 2);
    // This valid setting comes after RTX in the chain. Had the start-up gone on, ButtonCensured1
    // would read ON with stars, so its bare text shows where the chain ended.
    t.prefs.setInt("Censured", 1);
    ASSERT_TRUE(t.engine.start("Config"));
    t.frames();
    EXPECT_EQ(t.label("ButtonRTX1/Text"), "ON");
    EXPECT_EQ(t.label("ButtonRTX0/Text"), "OFF");
    EXPECT_EQ(t.prefs.getInt("RTX"), 2);
    EXPECT_EQ(t.label("ButtonCensured1/Text"), "ON") << "the start-up ended at the missing label";
    EXPECT_TRUE(t.log.contains("ButtonRTX2/Text"));
}

TEST(MenuSettingsTest, SettingButtonsMarkTheChoiceAndStoreIt) {
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Config"));
    t.frames();
    // No frame runs between the press and the checks: the handler moves the stars and stores the
    // preference within the call itself.
    t.scene().find("ButtonSensitivity1").get<Button>().press();
    EXPECT_EQ(t.label("ButtonSensitivity1/Text"), "\u2738MAX\u2738");
    EXPECT_EQ(t.label("ButtonSensitivity0/Text"), "MIN");
    EXPECT_EQ(t.prefs.getInt("JoystickSensitivity"), 1);
    t.scene().find("ButtonFixed0").get<Button>().press();
    EXPECT_EQ(t.label("ButtonFixed0/Text"), "\u2738OFF\u2738");
    EXPECT_EQ(t.prefs.getInt("FixedJoystick"), 0);
}

TEST(MenuNavigationTest, SceneButtonShowsLoadingAndLoadsAtTheEndOfTheFrame) {
    TestEngine t;
    t.device.setLanguage(SystemLanguage::Spanish);
    ASSERT_TRUE(t.engine.start("Menu"));
    t.frames();
    // A scale other than 1 shows that the button itself sets time back to normal before the load.
    t.engine.time().setTimeScale(0.5f);
    t.scene().find("ButtonConfig").get<Button>().press();
    EXPECT_EQ(t.label("Loading/Info/Text"), "Cargando");
    EXPECT_TRUE(t.shown("Loading/Info"));
    EXPECT_EQ(t.engine.time().timeScale(), 1.0f);
    // The press only asks for the load. The old scene stays in place, with its loading panel up,
    // until the next frame ends, so code after the press may still use its objects.
    EXPECT_EQ(t.scene().name(), "Menu");
    t.frames();
    EXPECT_EQ(t.scene().name(), "Config");
}

TEST(MenuNavigationTest, UnknownSceneNameKeepsTheCurrentScene) {
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Menu"));
    t.frames();
    t.scene().find("MenuController").get<MenuController>().SelectScene("Nowhere");
    t.frames();
    EXPECT_EQ(t.scene().name(), "Menu");
    EXPECT_TRUE(t.log.contains("Nowhere"));
    t.scene().find("MenuController").get<MenuController>().SelectScene("../Menu");
    t.frames();
    EXPECT_EQ(t.scene().name(), "Menu");
}

// A load that fails behind the loading panel takes the panel down again: the scene goes on as it
// was, and the log says what did not load.
TEST(MenuNavigationTest, AFailedLoadTakesTheLoadingPanelDownAndTheSceneGoesOn) {
    struct Case {
        const char* scene;
        const char* stored_mode;
        bool try_again;  // else SelectScene of the stored mode
    };
    // Both callers are covered: TryAgain takes its scene name from the stored "Mode", including an
    // empty one, and SelectScene is given the name directly.
    const Case cases[] = {{"Stats", "Nowhere", true}, {"Stats", "", true}, {"Menu", "Nowhere", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " '" + c.stored_mode + "'");
        TestEngine t;
        t.prefs.setString("Mode", c.stored_mode);
        ASSERT_TRUE(t.engine.start(c.scene));
        t.frames();
        // The address tells a scene that was kept from one loaded again under the same name, which
        // comparing names would miss in the Menu case.
        Scene* before = &t.scene();
        MenuController& menu = t.scene().find("MenuController").get<MenuController>();
        if (c.try_again)
            menu.TryAgain();
        else
            menu.SelectScene(c.stored_mode);
        EXPECT_TRUE(t.shown("Loading/Info"));
        // The panel is still up right after the call; these frames give the load time to fail and
        // the panel time to be taken down.
        t.frames(2);
        EXPECT_EQ(&t.scene(), before);
        EXPECT_FALSE(t.shown("Loading/Info"));
        EXPECT_TRUE(t.log.contains(std::string("Scene '") + c.stored_mode + "' couldn't be loaded"));
        EXPECT_TRUE(t.log.contains(std::string("Scene '") + c.stored_mode + "' did not load"));
        // Still usable: the next load goes through.
        menu.SelectScene("Config");
        t.frames();
        EXPECT_EQ(t.scene().name(), "Config");
    }
}

TEST(PauseKeyTest, EscapeDoesNothingInMenuScenes) {
    for (const char* scene : {"Menu", "Config", "Ranking"}) {
        TestEngine t;
        ASSERT_TRUE(t.engine.start(scene));
        t.frames();
        t.tap(Key::Escape);
        // Start is pressed as well, so the one check below covers both pause inputs.
        t.input.setPadButton(PadButton::Start, true);
        t.frames();
        EXPECT_FALSE(t.scene().find("MenuController").get<MenuController>().paused) << scene;
    }
}

TEST(PauseKeyTest, EscapeInStatsTogglesPause) {
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Stats"));
    t.frames();
    t.tap(Key::Escape);
    // Stats has no pause sound, so pausing stops right after inverting the flag.
    EXPECT_TRUE(t.scene().find("MenuController").get<MenuController>().paused);
    EXPECT_TRUE(t.log.contains("Sound_pause"));
}

TEST(PauseKeyTest, PauseAndResumeInAPlayingScene) {
    TestEngine t;
    // With the tutorial marked as read, the run starts at once with time moving, which the pause
    // checks need.
    t.prefs.setInt("Tutorial_Endless", 1);
    ASSERT_TRUE(t.engine.start("Endless"));
    t.frames();
    auto& menu = t.scene().find("MenuController").get<MenuController>();
    auto& player = t.scene().find("Player").get<PlayerController>();
    // The start-up links the menu to the scene's player; pausing goes through this pointer to
    // switch the player's input off.
    ASSERT_EQ(menu.player_controller, &player);
    t.tap(Key::Escape);
    EXPECT_TRUE(menu.paused);
    EXPECT_EQ(t.engine.time().timeScale(), 0.0f);
    EXPECT_TRUE(t.shown("Paused/Info"));
    EXPECT_FALSE(player.is_active);
    EXPECT_EQ(t.scene().find("Sound_train_motor").get<SoundSource>().volume, 0.0f);
    EXPECT_FALSE(t.scene().find("Music").get<SoundSource>().isPlaying());

    t.input.setPadButton(PadButton::Start, true);
    t.frames();
    // Start is released at once so that a held button plays no part in the frames counted below.
    t.input.setPadButton(PadButton::Start, false);
    EXPECT_FALSE(menu.paused);
    EXPECT_EQ(t.engine.time().timeScale(), 1.0f);
    EXPECT_FALSE(t.shown("Paused/Info"));
    EXPECT_TRUE(t.scene().find("Music").get<SoundSource>().isPlaying());
    EXPECT_FLOAT_EQ(t.scene().find("Sound_train_motor").get<SoundSource>().volume, 0.8f);
    // The player takes input again 0.1 s of scaled time later.
    t.frames(5);
    EXPECT_FALSE(player.is_active);
    // A frame is 1/60 s, so the five frames above make about 0.083 s, short of the 0.1 s wait, and
    // seven make about 0.117 s, past it.
    t.frames(2);
    EXPECT_TRUE(player.is_active);
}

// Each mode mutes its own loop while paused and gives it back its own volume; the other mode's
// loop, where the scene has it, is left alone.
TEST(PauseKeyTest, EachModeMutesItsOwnLoopWhilePaused) {
    struct Case {
        const char* mode;
        const char* loop;  // nullptr: the mode has none
        // The volume expected after resuming, whatever the loop had before the pause.
        float volume;
    };
    const Case cases[] = {
        {"Classic", nullptr, 0.0f},
        {"Endless", "Sound_train_motor", 0.8f},
        {"Inferno", "Sound_burn", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TestEngine t;
        t.prefs.setInt(std::string("Tutorial_") + c.mode, 1);
        t.prefs.setInt("Time_length", 4);
        ASSERT_TRUE(t.engine.start(c.mode));
        t.frames();
        // Every loop starts at a volume no step sets, so a loop the pause leaves alone shows.
        auto loop_volume = [&](const char* name) -> float* {
            SceneObject* object = t.scene().tryFind(name);
            // A null result means the scene lacks this loop; callers must test for it, except for
            // Sound_stamina, which all three scenes are expected to have.
            return object ? &object->get<SoundSource>().volume : nullptr;
        };
        for (const char* name : {"Sound_train_motor", "Sound_burn", "Sound_stamina"})
            if (float* volume = loop_volume(name)) *volume = 0.5f;
        auto expect_loops = [&](float own, float stamina) {
            for (const char* name : {"Sound_train_motor", "Sound_burn"}) {
                const float* volume = loop_volume(name);
                if (!volume) continue;
                // The null test must come first, since comparing a string with a null pointer is
                // undefined. The string makes this a comparison of text, not of addresses.
                const bool own_loop = c.loop && std::string(name) == c.loop;
                EXPECT_FLOAT_EQ(*volume, own_loop ? own : 0.5f) << name;
            }
            EXPECT_FLOAT_EQ(*loop_volume("Sound_stamina"), stamina);
        };
        // expect_loops skips a loop it cannot find, so without this check a mode whose own loop
        // was missing would pass unnoticed.
        if (c.loop) {
            ASSERT_NE(loop_volume(c.loop), nullptr) << c.loop;
        }
        t.tap(Key::Escape);
        ASSERT_TRUE(t.scene().find("MenuController").get<MenuController>().paused);
        expect_loops(0.0f, 0.0f);
        t.tap(Key::Escape);
        ASSERT_FALSE(t.scene().find("MenuController").get<MenuController>().paused);
        // In Endless the motor goes from 0.5 to 0 and then to 0.8, not back to 0.5: resuming sets
        // a fixed volume per mode. In Classic the motor and burn loops, where present, stay at
        // 0.5, while stamina goes to 0 and then 1 in each mode.
        expect_loops(c.volume, 1.0f);
    }
}

TEST(PauseKeyTest, PauseIsRefusedWhileTheGameOverPanelOrTheTutorialShows) {
    for (const char* holder : {"Gameover", "TutorialController"}) {
        TestEngine t;
        // A four-minute match with its tutorial read before: the match starts running.
        t.prefs.setInt("Tutorial_Classic", 1);
        t.prefs.setInt("Time_length", 4);
        ASSERT_TRUE(t.engine.start("Classic"));
        t.frames();
        // The panel is switched on directly, without the code that normally opens it, so time
        // keeps running and the scale of 1 checked below shows that Escape did not stop it.
        t.scene().find(holder).child(0).setActive(true);
        t.tap(Key::Escape);
        EXPECT_FALSE(t.scene().find("MenuController").get<MenuController>().paused) << holder;
        EXPECT_EQ(t.engine.time().timeScale(), 1.0f) << holder;
    }
}

TEST(RunTimerTest, CountsScaledTimeAndStandsStillWhilePaused) {
    TestEngine t;
    // The tutorial of a first visit would stop the time before the run begins.
    t.prefs.setInt("Tutorial_Inferno", 1);
    ASSERT_TRUE(t.engine.start("Inferno"));
    // A reference to the live field, so each check below reads the current value.
    auto& timer = t.scene().find("GameController").get<GameController>().timer;
    t.frames(60);
    EXPECT_NEAR(timer, 1.0f, 1e-4f);
    t.tap(Key::Escape);
    t.frames(60);
    EXPECT_NEAR(timer, 1.0f + 1.0f / 60.0f, 1e-4f) << "the pausing frame still counted";
    // The game is still paused here and only the scale changes. Sixty frames of 1/60 s at 0.1 add
    // 0.1 s, taking the timer from about 1.017 to 1.117, so it follows the time scale and not the
    // paused flag.
    t.engine.time().setTimeScale(0.1f);
    t.frames(60);
    EXPECT_NEAR(timer, 1.1f + 1.0f / 60.0f, 1e-4f);
}

}  // namespace
}  // namespace golazor::test
