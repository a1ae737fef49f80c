// Pause and resume with the on-screen controls, the input lock after resuming, the refusals
// while a panel covers the game, and the restart in place, on the playing scene of the player's
// tests.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_control.h"
#include "shell/tutorial_controller.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;
namespace ps = player_scene;

const glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
const glm::vec4 kWhite{1.0f};

struct PauseRig : test::EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit PauseRig(const PlayerSceneOptions& options = {}) {
        prefs.setInt("FixedJoystick", options.fixed_joystick);
        prefs.setFloat("SliderSensitivity", 1.0f);
        // The tutorial, read before, closes at once and shows the controls, as a run starts.
        tutorialRead(prefs, options.mode);
        start(options.mode, ps::playerScene(options));
        steps(1);
    }

    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    MenuController& menu() { return object("MenuController").get<MenuController>(); }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
    bool shown(const std::string& path) { return scene().tryFind(path) != nullptr; }
    bool canvasChild(int i) { return object("Canvas").child(i).activeSelf(); }
    glm::vec4 pauseTint() { return object("ButtonPause").get<Image>().color; }
    float timeScale() { return engine.time().timeScale(); }
    void showPanel(const std::string& holder) { object(holder).child(0).setActive(true); }
    void steps(int n) { frames(n, kStep); }
    void tap(Key key) {
        input.setKey(key, true);
        steps(1);
        input.setKey(key, false);
    }
};

TEST(MenuPauseTest, PauseHidesTheControlsAndResumeShowsTheStoredJoystick) {
    for (int fixed : {0, 1}) {
        PlayerSceneOptions o;
        o.fixed_joystick = fixed;
        PauseRig r(o);
        r.tap(Key::Escape);
        ASSERT_TRUE(r.menu().paused);
        EXPECT_FALSE(r.shown("Controls/Panel")) << fixed;
        EXPECT_EQ(r.pauseTint(), kYellow);
        EXPECT_FALSE(r.canvasChild(0) || r.canvasChild(1) || r.canvasChild(2)) << fixed;

        setFocusedControl(r.object("Paused/Info/ButtonResume"));
        r.object("Paused/Info/ButtonResume").get<Button>().press();
        EXPECT_FALSE(r.menu().paused);
        EXPECT_EQ(focusedControl(r.scene()), nullptr) << "the pause panel's focus is left behind";
        EXPECT_TRUE(r.shown("Controls/Panel"));
        EXPECT_EQ(r.pauseTint(), kWhite);
        EXPECT_TRUE(r.canvasChild(2));
        EXPECT_EQ(r.canvasChild(0), fixed == 1) << fixed;
        EXPECT_EQ(r.canvasChild(1), fixed != 1) << fixed;
    }
}

// The lock is a wait of scaled time: it does not run out while the time scale is 0.
TEST(MenuPauseTest, PlayerIgnoresInputForATenthOfAScaledSecondAfterResuming) {
    PauseRig r;
    r.tap(Key::Escape);
    r.tap(Key::Escape);
    ASSERT_FALSE(r.menu().paused);
    EXPECT_FALSE(r.player().is_active);
    r.engine.time().setTimeScale(0.0f);
    r.steps(20);
    EXPECT_FALSE(r.player().is_active);
    r.engine.time().setTimeScale(1.0f);
    r.steps(4);
    EXPECT_FALSE(r.player().is_active);
    r.steps(1);
    EXPECT_TRUE(r.player().is_active);
}

// The game-over panel and the tutorial refuse the pause switch. The tutorial opened from the
// pause panel keeps the game paused: Escape only closes it, back to the pause panel.
TEST(MenuPauseTest, NoSwitchWhileTheGameOverPanelOrTheTutorialShows) {
    for (const char* holder : {"Gameover", "TutorialController"}) {
        for (bool paused_first : {false, true}) {
            PauseRig r;
            if (paused_first) r.tap(Key::Escape);
            const int pause_sounds = r.audio.count("Sound_pause");
            const bool tutorial = std::string(holder) == "TutorialController";
            // The tutorial opens as its help button opens it; it stops the game's time itself.
            if (tutorial)
                r.object(holder).get<TutorialController>().Show(false);
            else
                r.showPanel(holder);
            const float scale = r.timeScale();
            r.menu().TogglePause();
            r.tap(Key::Escape);
            if (tutorial && paused_first) {
                EXPECT_FALSE(r.shown("TutorialController/Info"));
                EXPECT_TRUE(r.shown("Paused/Info"));
            } else {
                r.menu().TogglePause();
            }
            EXPECT_EQ(r.menu().paused, paused_first) << holder;
            EXPECT_EQ(r.timeScale(), scale) << holder;
            EXPECT_EQ(r.audio.count("Sound_pause"), pause_sounds) << holder;
        }
    }
}

// In Endless and Inferno the run starts over in place; only Endless has a course to restart.
TEST(MenuRestartTest, EndlessAndInfernoRestartInPlaceWithThreeHearts) {
    for (const char* mode : {"Endless", "Inferno"}) {
        PlayerSceneOptions o;
        o.mode = mode;
        PauseRig r(o);
        Scene* before = &r.scene();
        r.player().score = 7.0f;
        r.player().life_total = 0;
        r.showPanel("Gameover");
        r.engine.time().setTimeScale(0.0f);
        r.menu().RestartGame();
        EXPECT_FALSE(r.shown("Gameover/Info")) << mode;
        EXPECT_EQ(r.timeScale(), 1.0f) << mode;
        EXPECT_EQ(r.player().score, 0.0f) << mode;
        r.steps(3);
        EXPECT_EQ(&r.scene(), before) << mode << ": no scene was loaded";
        if (std::string(mode) == "Endless") {
            const ObstacleController& course = r.object("Obstacles").get<ObstacleController>();
            EXPECT_EQ(course.total_in_row, -1);
            EXPECT_EQ(course.multiplier, 1.0f);
            EXPECT_EQ(course.multiplier_aux, 1.0f);
        }
    }
}

TEST(MenuRestartTest, EndlessWithoutItsCourseStopsBeforeTheRevive) {
    PlayerSceneOptions o;
    o.mode = "Endless";
    PauseRig r(o);
    r.object("Obstacles").setActive(false);
    r.showPanel("Gameover");
    guard(r.menu(), "RestartGame", [&] { r.menu().RestartGame(); });
    EXPECT_TRUE(r.shown("Gameover/Info"));
    EXPECT_TRUE(r.log.contains("Obstacles"));
}

}  // namespace
}  // namespace golazor::test
