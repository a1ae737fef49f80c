// The boss fight of "Inferno" on the real scene files with physics, played by the scripted
// Inferno player through the on-screen buttons and the steering axes, the UI first in each frame
// as the desktop game runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/inferno_bot.h"
#include "course/titan_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "shell/game_controller.h"
#include "shell/stats_controller.h"
#include "tests/platform/engine_fixture.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

// A seed with which the scripted player wins in well under two minutes of play.
constexpr uint32_t kSeed = 1;
// Frames of 1/60 s the fight may take at most.
constexpr int kFightFrames = 150 * 60;

EngineConfig seeded() {
    EngineConfig c;
    c.seed = kSeed;
    return c;
}

class InfernoFight : public ::testing::Test {
  protected:
    void SetUp() override {
        h.engine.setPhysics(&physics);
        h.prefs.setInt("Tutorial_Inferno", 1);
        ASSERT_TRUE(h.engine.start("Inferno"));
    }
    void TearDown() override { expectNoLookupFailures(h.log.lines()); }

    void frame(bool play = true) {
        if (play) bot.step(h.scene(), h.input, kFrame);
        ui.update(h.scene(), h.input);
        h.frames(1);
    }
    bool inInferno() { return h.scene().name() == "Inferno"; }
    bool bossDead() { return h.scene().find("Titan/Model").get<Animator>().GetBool("Die"); }
    Slider& bar() { return h.scene().find("EnemyLifeSlider").get<Slider>(); }
    PlayerController& player() { return h.scene().find("Player").get<PlayerController>(); }
    double gameTime() { return h.engine.time().time(); }
    // Plays until `done` holds or the fight's time is up; false when it never held.
    template <class Done>
    bool playUntil(Done done, bool play = true) {
        for (int i = 0; i < kFightFrames; ++i) {
            if (done()) return true;
            frame(play);
        }
        return done();
    }

    PhysicsWorld physics;  // outlives the engine
    EngineHarness h{seeded()};
    UiSystem ui;
    InfernoBot bot;
};

// The desktop player's fight: only keys, through the same input the UI reads first in each frame.
class InfernoKeys : public InfernoFight {
  protected:
    void tap(Key key) {
        h.input.setKey(key, true);
        frame(false);
        h.input.setKey(key, false);
        frame(false);
    }
    std::string focus() {
        const Selectable* s = focusedControl(h.scene());
        return s ? s->object().name() : "";
    }
    // Goes to `name` with the arrows over the open panel, the way a player looks for it.
    bool arrowTo(const std::string& name) {
        for (Key key : {Key::Right, Key::Left})
            for (int i = 0; i < 4 && focus() != name; ++i) tap(key);
        return focus() == name;
    }
};

// The arrows steer and aim, and nothing else: they never give the boss's life bar the focus nor
// move it, so the bar falls by one hit's damage with each hit and the fight can be won. On the
// game-over panel they walk its buttons, and Return presses the restart.
TEST_F(InfernoKeys, TheArrowsNeverMoveTheBossBarAndReturnActsOnTheGameOverPanel) {
    bot = InfernoBot(kSeed, InfernoBot::Hands::Keys);
    const float damage = h.scene().find("Titan").get<TitanController>().damage;
    bool restarted = false;
    for (int i = 0; i < kFightFrames && !bossDead(); ++i) {
        if (h.scene().tryFind("Shell/Gameover/Info") && h.engine.time().timeScale() == 0.0f) {
            ASSERT_TRUE(arrowTo("ButtonRestart")) << "the focus went to '" << focus() << "'";
            h.input.setKey(Key::Return, true);
            frame(false);
            h.input.setKey(Key::Return, false);
            // A roll or jump cut short by the death may hand the controls back early; the revive
            // itself is over once the player is no longer dead.
            ASSERT_TRUE(playUntil([&] { return player().is_active && !player().is_dead; }, false))
                << "Return did not restart";
            EXPECT_EQ(bar().value, 1.0f) << "the restart refills the boss";
            restarted = true;
            continue;
        }
        const float before = bar().value;
        const int hits = h.audio.count("Sound_monster_hit");
        frame();
        ASSERT_NE(focus(), "EnemyLifeSlider") << "frame " << i;
        if (bossDead()) break;
        const float after = bar().value;
        if (h.audio.count("Sound_monster_hit") == hits)
            ASSERT_EQ(after, before) << "frame " << i << ": the bar moved with no hit";
        else
            ASSERT_NEAR(after, std::max(before - damage, 0.0f), 1e-6f) << "frame " << i;
    }
    EXPECT_TRUE(bossDead()) << "the boss still stands, bar " << bar().value
                            << (restarted ? ", after a restart" : "");
}

TEST_F(InfernoFight, TheScriptedPlayerBeatsTheBossAndStatsShowTheTimeFourteenSecondsLater) {
    ASSERT_TRUE(playUntil([&] { return bossDead(); })) << "the boss still stands, bar " << bar().value;
    const double killed_at = gameTime();
    // The run is stored in the frame of the killing hit, before that frame's timer step.
    const float timer = h.scene().find("GameController").get<GameController>().timer;
    const float stored = h.prefs.getFloat("Timer");
    EXPECT_GT(stored, 5.0f);
    EXPECT_NEAR(stored, timer, 0.05f);
    EXPECT_EQ(h.prefs.getInt("Score"), static_cast<int>(stored));
    const int shoots = h.scene().find("Pointer").get<PointerController>().shoots;
    EXPECT_EQ(h.prefs.getInt("Shoots"), shoots);
    EXPECT_GE(shoots, 5) << "five hits at least bring the bar down";
    // The clock on screen stops at the stored time, and the win is said while the boss falls.
    frame(false);
    EXPECT_EQ(h.scene().find("RunClock").get<Label>().text, statsTimeText(stored));
    ASSERT_TRUE(h.scene().tryFind("Win/Info"));
    EXPECT_EQ(h.scene().find("Win/Info").get<Label>().text, "You win!");
    for (int i = 0; i < 120; ++i) frame(false);
    EXPECT_EQ(h.scene().find("RunClock").get<Label>().text, statsTimeText(stored));

    ASSERT_TRUE(playUntil([&] { return !inInferno(); }, false));
    EXPECT_NEAR(gameTime() - killed_at, 14.0, 0.05);
    frame(false);
    ASSERT_EQ(h.scene().name(), "Stats");
    EXPECT_EQ(h.scene().find("TextValues").get<Label>().text,
              statsTimeText(stored) + "\n" + std::to_string(shoots));
}

// While fighting, the clock on screen runs with the run timer, written as "Stats" writes it.
TEST_F(InfernoFight, TheClockOnScreenRunsWithTheFight) {
    for (int i = 0; i < 30 * 60; ++i) frame();
    const float timer = h.scene().find("GameController").get<GameController>().timer;
    ASSERT_GT(timer, 5.0f);
    EXPECT_EQ(h.scene().find("RunClock").get<Label>().text, statsTimeText(timer));
    EXPECT_FALSE(h.scene().tryFind("Win/Info")) << "no win before the boss falls";
}

TEST_F(InfernoFight, APlayerWhoDiesStoresNoTimer) {
    ASSERT_TRUE(playUntil([&] { return h.scene().tryFind("Shell/Gameover/Info") != nullptr; }, false));
    EXPECT_FALSE(h.prefs.hasKey("Timer"));
    EXPECT_FALSE(h.prefs.hasKey("Score"));
}

TEST_F(InfernoFight, TheThreeHeartRestartRefillsTheBoss) {
    ASSERT_TRUE(playUntil([&] { return bar().value < 0.6f; }));
    EXPECT_TRUE(h.scene().find("Wallfire").child(0).activeSelf());
    // Hands off until the asteroids and the flames have had the player, then the restart.
    // The panel shows at once and the game stops a moment later; the restart comes after that.
    ASSERT_TRUE(playUntil([&] { return h.engine.time().timeScale() == 0.0f; }, false));
    ASSERT_TRUE(h.scene().tryFind("Shell/Gameover/Info"));
    const int laughs = h.audio.count("Sound_monster_laught");
    h.scene().find("ButtonRestart").get<Button>().press();
    ASSERT_TRUE(playUntil([&] { return player().is_active; }, false));
    EXPECT_EQ(bar().value, 1.0f);
    EXPECT_FALSE(h.scene().find("Wallfire").child(0).activeSelf());
    EXPECT_EQ(h.audio.count("Sound_monster_laught"), laughs + 1);
    EXPECT_EQ(player().life_total, 3);
}

}  // namespace
}  // namespace golazor::test
