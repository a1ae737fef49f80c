// The tutorial of the playing scenes: shown on the first start of a mode, paged with its controls,
// opened over the pause panel, and named after the scene's mode whichever controller starts first.

#include <gtest/gtest.h>

#include <string>

#include "platform/audio/sound_source.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "shell/menu_controller.h"
#include "shell/tutorial_controller.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;
namespace ps = player_scene;

// The player's playing scene with the mode's tutorial moved first or last, so that it starts
// before or after the player.
json tutorialScene(const std::string& mode, bool tutorial_first) {
    PlayerSceneOptions options;
    options.mode = mode;
    json scene = ps::playerScene(options);
    // A reference into the scene, so the erase and insert below change the scene that is returned.
    json& objects = scene["objects"];
    const std::string name = "Tutorial_" + mode;
    // Copied out before the loop erases the original, since the same object is put back at its new
    // place afterwards.
    json tutorial = ps::topLevel(scene, name);
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if (ps::keyOf(*it) == name) {
            // Erasing invalidates the iterator, so the loop must stop here and not go on to its
            // increment.
            objects.erase(it);
            break;
        }
    if (tutorial_first)
        objects.insert(objects.begin(), tutorial);
    else
        objects.push_back(tutorial);
    return scene;
}

// Starts a playing scene and drives its tutorial by object paths. Tests set their own preferences,
// language and marks between building the rig and calling start(), so that the controllers find
// them when they start.
struct TutorialRig : test::EngineHarness {
    TutorialRig() {
        prefs.setInt("cam", 1);
        prefs.setFloat("SliderSensitivity", 1.0f);
    }

    // Hides the base class's start, hence the qualified call inside. The one frame lets the
    // controllers start before a test looks at the scene.
    void start(const std::string& mode, bool tutorial_first = true) {
        EngineHarness::start(mode, tutorialScene(mode, tutorial_first));
        frames(1);
    }

    // Finds inactive objects as well, which view() needs to inspect hidden buttons. The path must
    // exist, because the result is dereferenced directly.
    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    TutorialController& tutorial() { return object("TutorialController").get<TutorialController>(); }
    MenuController& menu() { return object("MenuController").get<MenuController>(); }
    // Relies on tryFind passing over hidden objects, so false means hidden or absent.
    bool shown(const std::string& path) { return scene().tryFind(path) != nullptr; }
    float timeScale() { return engine.time().timeScale(); }
    bool musicPlaying() { return object("Music").get<SoundSource>().isPlaying(); }
    // An empty string means that no control has the focus.
    std::string focus() {
        Selectable* s = focusedControl(scene());
        return s ? s->object().name() : "";
    }
    // Presses the button itself, whichever control has the focus.
    void press(const std::string& button) {
        object("TutorialController/Info/Buttons/" + button).get<Button>().press();
    }
    // The key is down for exactly one frame. Its release is seen only when the next frame runs.
    void tap(Key key) {
        input.setKey(key, true);
        frames(1);
        input.setKey(key, false);
    }
    // The page shown and the controls shown, as "page 1: previous next".
    std::string view() {
        // Lists every active page and control, not just the first, so two pages showing at once
        // would read "page 0 1:" and fail the comparison.
        SceneObject& steps = object("TutorialController/Info/Steps");
        std::string out = "page";
        for (int i = 0; i < steps.childCount(); ++i)
            if (steps.child(i).activeSelf()) out += " " + std::to_string(i);
        out += ":";
        for (const char* b : {"ButtonPrevious", "ButtonNext", "ButtonDone"})
            if (object(std::string("TutorialController/Info/Buttons/") + b).activeSelf())
                out += std::string(" ") + b;
        return out;
    }
};

// The mode is the scene's: a stale "Mode" left by the mode played before must not decide which
// tutorial shows or which one is marked, whether the tutorial or the player starts first.
TEST(TutorialStartTest, FirstStartShowsClosingMarksTheSceneModeAndTheNextStartSkips) {
    for (const char* mode : {"Classic", "Endless", "Inferno"}) {
        for (bool tutorial_first : {true, false}) {
            SCOPED_TRACE(std::string(mode) + (tutorial_first ? ", tutorial first" : ", player first"));
            TutorialRig t;
            // Always a mode other than the one under test: Inferno when that is Endless, otherwise
            // Endless.
            const std::string stale = std::string(mode) == "Endless" ? "Inferno" : "Endless";
            t.prefs.setString("Mode", stale);
            // With the other mode marked as seen, a tutorial that trusted the stored "Mode" would
            // skip itself and fail the first check below.
            t.prefs.setInt("Tutorial_" + stale, 1);
            t.start(mode, tutorial_first);

            EXPECT_TRUE(t.shown("TutorialController/Info"));
            EXPECT_EQ(t.timeScale(), 0.0f);
            EXPECT_FALSE(t.musicPlaying());
            EXPECT_FALSE(t.shown("Controls/Panel"));
            EXPECT_EQ(t.focus(), "ButtonNext");
            EXPECT_EQ(t.prefs.getString("Mode"), mode);
            // Pausing is refused while the tutorial shows.
            t.tap(Key::Escape);
            EXPECT_FALSE(t.menu().paused);

            while (t.shown("TutorialController/Info/Buttons/ButtonNext")) t.press("ButtonNext");
            // The loop above ends once ButtonNext is hidden, which happens on the last page, where
            // ButtonDone takes its place.
            t.press("ButtonDone");
            EXPECT_FALSE(t.shown("TutorialController/Info"));
            EXPECT_EQ(t.timeScale(), 1.0f);
            EXPECT_TRUE(t.musicPlaying());
            EXPECT_TRUE(t.shown("Controls/Panel"));
            EXPECT_EQ(t.focus(), "");
            EXPECT_EQ(t.prefs.getInt(std::string("Tutorial_") + mode), 1);
            // Puts the other mode back, so the second start meets the same stale value as the
            // first.
            t.prefs.setString("Mode", stale);

            // Loaded in the same engine, so the mark stored by closing is still there and the run
            // begins at once.
            t.engine.loadScene(mode);
            t.frames(2);
            EXPECT_FALSE(t.shown("TutorialController/Info"));
            EXPECT_EQ(t.timeScale(), 1.0f);
            EXPECT_TRUE(t.musicPlaying());
            EXPECT_TRUE(t.shown("Controls/Panel"));
        }
    }
}

// The tutorial starts before the player, while "Mode" still says Endless. That mode's mark was
// never stored, so reading 0 at the end means that skipping wrote nothing under the stale name.
TEST(TutorialStartTest, SkippingMarksOnlyTheSceneModeEvenWhenTheTutorialStartsFirst) {
    TutorialRig t;
    t.prefs.setString("Mode", "Endless");
    t.prefs.setInt("Tutorial_Classic", 1);
    t.start("Classic", true);
    EXPECT_FALSE(t.shown("TutorialController/Info"));
    EXPECT_EQ(t.prefs.getInt("Tutorial_Endless"), 0) << "the mode played before keeps its tutorial";
}

TEST(TutorialPagingTest, ThreePagesWithTheirControlsAndFocus) {
    TutorialRig t;
    t.device.setLanguage(SystemLanguage::Spanish);
    t.start("Endless");
    EXPECT_EQ(t.view(), "page 0: ButtonNext");
    EXPECT_EQ(t.object("TutorialController/Info/Steps").child(0).find("Title").get<Label>().text, "Esquiva");

    // Switched while page 0 is showing: page 1 must come up in English although the scene started
    // in Spanish.
    t.device.setLanguage(SystemLanguage::English);
    t.press("ButtonNext");
    EXPECT_EQ(t.view(), "page 1: ButtonPrevious ButtonNext");
    EXPECT_EQ(t.object("TutorialController/Info/Steps").child(1).find("Title").get<Label>().text,
              "Jump and roll")
        << "a page is written in the language of the moment it shows";
    t.press("ButtonNext");
    EXPECT_EQ(t.view(), "page 2: ButtonPrevious ButtonDone");
    EXPECT_EQ(t.focus(), "ButtonDone");
    // Called directly because ButtonNext is hidden on the last page. The page index must stay at
    // 2.
    t.tutorial().Next();
    EXPECT_EQ(t.tutorial().current, 2) << "no page past the last";
    t.press("ButtonPrevious");
    EXPECT_EQ(t.view(), "page 1: ButtonPrevious ButtonNext");
    t.press("ButtonPrevious");
    EXPECT_EQ(t.view(), "page 0: ButtonNext");
    EXPECT_EQ(t.focus(), "ButtonNext");
    // The same limit at the other end: ButtonPrevious is hidden on page 0, and a direct call must
    // not take the index below 0.
    t.tutorial().Previous();
    EXPECT_EQ(t.tutorial().current, 0);
    // Four button presses and the two direct calls make six, so a call that cannot turn the page
    // clicks as well.
    EXPECT_EQ(t.audio.count("Sound_click"), 6);
}

// The first showing ends on page 2, so opening at page 0 proves that Show resets the index. The
// total must still be 3, not grow with each showing.
TEST(TutorialPagingTest, ASecondShowingStartsAgainAtTheFirstPage) {
    TutorialRig t;
    t.start("Endless");
    t.press("ButtonNext");
    t.press("ButtonNext");
    t.press("ButtonDone");
    t.tutorial().Show(true);
    EXPECT_EQ(t.view(), "page 0: ButtonNext");
    EXPECT_EQ(t.focus(), "ButtonNext");
    EXPECT_EQ(t.tutorial().total, 3);
    EXPECT_EQ(t.timeScale(), 0.0f);
}

TEST(TutorialPauseTest, OpenedFromThePausePanelItClosesBackToItAndMarksNothing) {
    TutorialRig t;
    // Marked as seen so that the run starts without the tutorial, which would otherwise refuse the
    // pause key.
    t.prefs.setInt("Tutorial_Endless", 1);
    t.start("Endless");
    ASSERT_FALSE(t.shown("TutorialController/Info"));
    // Cleared once the run goes on, so that any store while closing shows.
    t.prefs.setInt("Tutorial_Endless", 0);
    t.tap(Key::Escape);
    ASSERT_TRUE(t.menu().paused);
    // Taken while the pause panel is up, to compare with the slider's place after the tutorial
    // closes.
    const glm::vec3 slider_shown = t.object("Sensitivity").position();

    t.tutorial().Show(true);
    EXPECT_TRUE(t.shown("TutorialController/Info"));
    EXPECT_FALSE(t.shown("Paused/Info"));
    // The slider is put out of view by its position, far below the picture, so its place is
    // checked here and not shown().
    EXPECT_LT(t.object("Sensitivity").position().y, -1000.0f);
    t.tap(Key::Escape);
    EXPECT_TRUE(t.menu().paused) << "the pause key does nothing while the tutorial shows";

    // Closing must return to the pause and not to the run: time stays at 0 and the music stays
    // off, where closing the first-start tutorial sets time to 1 and plays it.
    t.tutorial().Close(true);
    EXPECT_FALSE(t.shown("TutorialController/Info"));
    EXPECT_TRUE(t.shown("Paused/Info"));
    EXPECT_EQ(t.object("Sensitivity").position(), slider_shown);
    EXPECT_EQ(t.focus(), "ButtonResume");
    EXPECT_TRUE(t.menu().paused);
    EXPECT_EQ(t.timeScale(), 0.0f);
    EXPECT_FALSE(t.musicPlaying());
    // Still the 0 stored above, whereas closing a first-start tutorial writes 1.
    EXPECT_EQ(t.prefs.getInt("Tutorial_Endless"), 0);
}

}  // namespace
}  // namespace golazor::test
