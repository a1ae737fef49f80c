// The player's start-up, steering within the lane limits, the sensitivity slider, the stamina
// ring, the flame tick and the keys and gamepad buttons of the frame routine.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/prefs/preference_store.h"
#include "shell/tutorial_controller.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

// Checks what the player does frame by frame: it builds a rig with chosen options, feeds axes,
// joystick, keys or pad buttons, lets some frames or seconds pass and compares positions, flags,
// sounds and labels. One frame lasts 0.02 s, and the expected steps and durations are worked out
// from that. The limits here are x positions: the low pair belongs to view 1, while view 2 reaches
// 0.2 further to the left. Many tests loop over a table and build a new rig per row, because an
// action or a stored value from one row would change the next.
constexpr float kLowLeft = -0.48275781f;
constexpr float kLowRight = 1.81603503f;
constexpr float kHighLeft = -0.68275779f;

TEST(PlayerStartTest, FirstStartEverStoresSensitivityOneAndUsesTheFloatingJoystick) {
    PlayerSceneOptions o;
    o.fresh_install = true;
    PlayerRig r(o);
    PlayerController& p = r.player();
    EXPECT_EQ(r.prefs.getFloat("SliderSensitivity"), 1.0f);
    EXPECT_EQ(r.object("SliderSensitivity").get<Slider>().value, 1.0f);
    // The first start ever opens the tutorial over the game, which holds the on-screen controls
    // back until it is closed.
    EXPECT_FALSE(r.object("Canvas").child(1).activeSelf());
    // Closing the tutorial is what brings up the floating joystick, so the checks on the two
    // joysticks only make sense after this call.
    r.object("TutorialController").get<TutorialController>().Close(false);
    EXPECT_FALSE(r.object("Canvas").child(0).activeSelf());
    EXPECT_TRUE(r.object("Canvas").child(1).activeSelf());
    EXPECT_EQ(r.prefs.getString("Mode"), "Endless");
    EXPECT_TRUE(r.log.contains("player mode Endless"));
    EXPECT_EQ(p.mode, "Endless");
    EXPECT_TRUE(p.is_active);
    EXPECT_TRUE(p.has_ball);
    EXPECT_TRUE(p.can_shoot);
    EXPECT_EQ(p.life_total, 3);
    EXPECT_NE(p.bloom, nullptr);
    EXPECT_EQ(p.share_controller, nullptr) << "only Classic has a result grid";
    EXPECT_FALSE(r.object("Pointer/Marker").activeSelf());
    // 360 degrees is the full ring, as a rested player shows it.
    EXPECT_EQ(r.arc(), 360.0f);
    // The panel is moved out of view, not switched off.
    const glm::vec3 panel = r.object("Sensitivity").position();
    EXPECT_EQ(panel, glm::vec3(r.sensitivityShown().x, -10000.0f, r.sensitivityShown().z));
    EXPECT_TRUE(r.shown("Sensitivity/SliderSensitivity"));
}

TEST(PlayerStartTest, StoredChoicesAreKept) {
    PlayerSceneOptions o;
    // With this choice stored, child 0 of the canvas, the fixed joystick, is shown in place of the
    // floating one.
    o.fixed_joystick = 1;
    o.stored_sensitivity = 0.7f;
    PlayerRig r(o);
    EXPECT_TRUE(r.object("Canvas").child(0).activeSelf());
    EXPECT_FALSE(r.object("Canvas").child(1).activeSelf());
    EXPECT_FLOAT_EQ(r.object("SliderSensitivity").get<Slider>().value, 0.7f);
    EXPECT_FLOAT_EQ(r.prefs.getFloat("SliderSensitivity"), 0.7f);
    Joystick& fixed = r.object("Canvas/FixedJoystick").get<Joystick>();
    fixed.set(0.5f, -0.25f);
    EXPECT_EQ(r.player().GetJoystick("Horizontal"), 0.5f);
    EXPECT_EQ(r.player().GetJoystick("Vertical"), -0.25f);
    // Only "Horizontal" selects the x value; other names fall through to the vertical one.
    EXPECT_EQ(r.player().GetJoystick("anything else"), -0.25f);
}

TEST(PlayerSteeringTest, FullInputMovesBySpeedSensitivityAndTheViewsMultiplier) {
    // The step is 3 * 0.02 * input * sensitivity * the view's multiplier, which is 1 in view 1 and
    // 1.5 in view 2. The last row gives 0.06 * 0.5 * 2 * 1.5 = 0.09.
    struct Case {
        int cam;
        float axis;
        float joystick;
        float sensitivity;
        float expected_step;  // world units in one 0.02 s frame at speed 3
    };
    const Case cases[] = {
        {1, 1.0f, 0.0f, 1.0f, 0.06f},
        {2, 1.0f, 0.0f, 1.0f, 0.09f},
        {1, -1.0f, 0.0f, 0.5f, -0.03f},
        // Any non-zero joystick input wins over the keyboard.
        {1, 1.0f, -0.5f, 1.0f, -0.03f},
        {2, 0.0f, 0.5f, 2.0f, 0.09f},
    };
    for (const Case& c : cases) {
        PlayerSceneOptions o;
        o.cam = c.cam;
        PlayerRig r(o);
        r.object("SliderSensitivity").get<Slider>().setValueQuietly(c.sensitivity);
        r.object("Canvas/FloatingJoystick").get<Joystick>().set(c.joystick, 0.0f);
        r.input.setAxisOverride("Horizontal", c.axis);
        r.steps(1);
        // Starts the measurement well inside the lane. Even three of the largest steps, 0.27 in
        // all, end at 0.96 and so cannot touch the right limit at about 1.82.
        r.playerObject().setPosition({0.69f, kPitchY, 0.0f});
        // Two frames pass before x is read, so that only the single frame after it is measured.
        r.steps(2);
        const float x = r.playerObject().position().x;
        r.steps(1);
        EXPECT_NEAR(r.playerObject().position().x - x, c.expected_step, 1e-5f) << "view " << c.cam;
    }
}

// A player standing exactly on a limit is already blocked in that direction but free to go back.
// The rows at -0.6 lie between the two left limits, so the same spot blocks in view 1 and lets the
// player pass in view 2.
TEST(PlayerSteeringTest, LimitsAreTestedBeforeTheStep) {
    struct Case {
        int cam;
        float x;
        float axis;
        bool moves;
    };
    const Case cases[] = {
        {1, kLowLeft, -1.0f, false},        {1, kLowLeft, 1.0f, true},
        {1, kLowRight, 1.0f, false},        {1, kLowRight, -1.0f, true},
        {1, kLowRight - 0.01f, 1.0f, true},  // ends beyond the limit
        {1, -0.6f, -1.0f, false},           {2, -0.6f, -1.0f, true},
        {2, kHighLeft, -1.0f, false},
    };
    for (const Case& c : cases) {
        PlayerSceneOptions o;
        o.cam = c.cam;
        PlayerRig r(o);
        r.playerObject().setPosition({c.x, kPitchY, 0.0f});
        r.input.setAxisOverride("Horizontal", c.axis);
        r.steps(2);
        // The start position is subtracted because the rows only ask whether the player moved at
        // all, not how far.
        const float moved = r.playerObject().position().x - c.x;
        if (c.moves)
            EXPECT_NE(moved, 0.0f) << "view " << c.cam << " x " << c.x << " axis " << c.axis;
        else
            EXPECT_EQ(moved, 0.0f) << "view " << c.cam << " x " << c.x << " axis " << c.axis;
    }
    // Starting 0.01 before the limit, the first step of 0.06 is still allowed and ends 0.05 beyond
    // it. The remaining three frames find the player past the limit and add nothing, so the
    // overshoot never grows beyond one step.
    PlayerRig r;
    r.playerObject().setPosition({kLowRight - 0.01f, kPitchY, 0.0f});
    r.input.setAxisOverride("Horizontal", 1.0f);
    r.steps(4);
    EXPECT_NEAR(r.playerObject().position().x, kLowRight + 0.05f, 1e-5f) << "one step past, then no more";
}

TEST(PlayerSteeringTest, NoSteeringWithoutCanMove) {
    PlayerRig r;
    r.player().can_move = false;
    r.input.setAxisOverride("Horizontal", 1.0f);
    // With steering on, five frames of full input would have moved the player by 0.3.
    r.steps(5);
    EXPECT_FLOAT_EQ(r.playerObject().position().x, 0.69f);
}

// Ties show the rule: 0.45 is 4.5 tenths and goes down to 4, 0.55 is 5.5 and goes up to 6.
// Rounding halves upwards would give 0.5 for the first row and 1.3 for the third.
TEST(PlayerSensitivityTest, SliderKeepsOneDecimalWithTiesToEven) {
    struct Case {
        float slider;
        float stored;
        const char* text;
    };
    const Case cases[] = {{0.45f, 0.4f, "Sensitivity: 0.4"},
                          {0.55f, 0.6f, "Sensitivity: 0.6"},
                          {1.25f, 1.2f, "Sensitivity: 1.2"},
                          {1.35f, 1.4f, "Sensitivity: 1.4"},
                          {0.83f, 0.8f, "Sensitivity: 0.8"}};
    PlayerRig r;
    Slider& slider = r.object("SliderSensitivity").get<Slider>();
    for (const Case& c : cases) {
        // The slider's value-changed event is bound to SliderSensitivityChange.
        slider.setValue(c.slider);
        EXPECT_FLOAT_EQ(r.prefs.getFloat("SliderSensitivity"), c.stored) << c.slider;
        // The slider itself is moved onto the rounded value, so the handle, the stored number and
        // the label agree.
        EXPECT_FLOAT_EQ(slider.value, c.stored) << c.slider;
        EXPECT_EQ(r.object("TextJoystickSensitivity").get<Label>().text, c.text);
    }
    // Starts from the 0.8 of the last row, so the reset has a real change to make. A whole number
    // is written without a decimal, as "1" and not "1.0".
    r.player().SliderSensitivityRestart();
    EXPECT_EQ(slider.value, 1.0f);
    EXPECT_EQ(r.prefs.getFloat("SliderSensitivity"), 1.0f);
    EXPECT_EQ(r.object("TextJoystickSensitivity").get<Label>().text, "Sensitivity: 1");
}

TEST(PlayerSensitivityTest, ShowAndHideMoveThePanelAndRefreshTheLabel) {
    PlayerRig r;
    // Written straight to the preferences, past the slider, so the label can only show 1.3 if
    // opening the panel reads the stored value.
    r.prefs.setFloat("SliderSensitivity", 1.3f);
    r.player().ShowSensitivity();
    const glm::vec3 shown = r.sensitivityShown();
    EXPECT_EQ(r.object("Sensitivity").position(), shown);
    EXPECT_EQ(r.object("TextJoystickSensitivity").get<Label>().text, "Sensitivity: 1.3");
    r.player().HideSensitivity();
    EXPECT_EQ(r.object("Sensitivity").position(), glm::vec3(shown.x, -10000.0f, shown.z));
}

TEST(PlayerStaminaTest, TheRingRefillsIn2Point4SecondsWhileTheBallIsAtTheFeet) {
    PlayerRig r;
    PlayerController& p = r.player();
    // As right after a shot, but with the ball away: recovery waits.
    p.stamina_full = false;
    // The value counts down from 360 to 0 during recovery. One frame takes off 3, hence the arc of
    // 357 below, and 360 / 3 = 120 frames make the 2.4 s.
    p.stamina_percent = 360.0f;
    r.ballAway();
    r.seconds(1.0f);
    EXPECT_EQ(p.stamina_percent, 360.0f);
    EXPECT_EQ(r.played("Sound_stamina"), 0);

    p.has_ball = true;
    r.steps(1);
    EXPECT_EQ(r.played("Sound_stamina"), 1) << "the sound starts on the first frame of recovery";
    EXPECT_FLOAT_EQ(r.arc(), 357.0f);
    // 1 + 113 frames have taken off 342, so 18 degrees are left and the sound still runs. Eight
    // more frames pass the end, where the ring jumps back to full and the sound stops. The count
    // of 1 shows that the sound is not started anew in each frame.
    r.seconds(2.26f);
    EXPECT_FALSE(p.stamina_full);
    EXPECT_TRUE(r.sound("Sound_stamina").isPlaying());
    EXPECT_EQ(r.played("Sound_stamina"), 1);
    r.seconds(0.16f);
    EXPECT_TRUE(p.stamina_full);
    EXPECT_EQ(r.arc(), 360.0f);
    EXPECT_FALSE(r.sound("Sound_stamina").isPlaying());
}

TEST(PlayerFlameTest, BurningCostsAHeartEveryFourSecondsOfScaledTime) {
    PlayerSceneOptions o;
    o.can_roll = false;  // the hurt roll would put the fire out
    PlayerRig r(o);
    PlayerController& p = r.player();
    p.in_flames = true;
    // 3.9 and 4.1 s lie on either side of the four-second tick.
    r.seconds(3.9f);
    EXPECT_EQ(p.life_total, 3);
    r.seconds(0.2f);
    EXPECT_EQ(p.life_total, 2);
    // The timer started over at the damage: the next heart goes 4 s later, also in slow motion.
    r.setTimeScale(0.5f);
    // About 0.1 s of the new period has already passed at full speed. 7.6 s at half speed add 3.8,
    // which makes 3.9 and is too early; another 0.6 s add 0.3 and bring it to 4.2.
    r.seconds(7.6f);
    EXPECT_EQ(p.life_total, 2);
    r.seconds(0.6f);
    EXPECT_EQ(p.life_total, 1);
}

TEST(PlayerFlameTest, ABurningPlayerWhoMayRollLosesOneHeartAndThenStopsBurning) {
    PlayerRig r;
    PlayerController& p = r.player();
    p.in_flames = true;
    r.seconds(4.1f);
    EXPECT_EQ(p.life_total, 2);
    EXPECT_FALSE(p.in_flames);
    // Long enough for two more ticks if the fire were still burning.
    r.seconds(8.0f);
    EXPECT_EQ(p.life_total, 2);
}

TEST(PlayerKeysTest, NothingHappensWhilePaused) {
    PlayerRig r;
    // A pause is simply a time scale of 0, and both keys and pad buttons must be ignored under it.
    r.setTimeScale(0.0f);
    r.tap(Key::Space);
    r.tap(Key::Q);
    r.tap(Key::E);
    r.tapPad(PadButton::LeftBumper);
    EXPECT_TRUE(r.player().is_active);
    EXPECT_FALSE(r.player().show_pointer);
    EXPECT_EQ(r.played("Sound_jump"), 0);
    EXPECT_EQ(r.played("Sound_roll"), 0);
}

TEST(PlayerKeysTest, KeysAndButtonsReachTheActions) {
    // Only one of key and button counts in a row, chosen by pad; the other is a filler. The sound
    // tells which action was reached.
    struct Case {
        bool pad;
        Key key;
        PadButton button;
        const char* sound;
    };
    const Case cases[] = {{false, Key::Space, PadButton::A, "Sound_jump"},
                          {true, Key::Space, PadButton::Y, "Sound_jump"},
                          {false, Key::Q, PadButton::A, "Sound_roll"},
                          {true, Key::Space, PadButton::X, "Sound_roll"},
                          {false, Key::E, PadButton::A, "Sound_target"},
                          {true, Key::Space, PadButton::LeftBumper, "Sound_target"},
                          {true, Key::Space, PadButton::LeftTrigger, "Sound_target"}};
    for (const Case& c : cases) {
        // A new rig per row, since the player is busy after an action and might refuse the next
        // one.
        PlayerRig r;
        if (c.pad)
            r.tapPad(c.button);
        else
            r.tap(c.key);
        EXPECT_EQ(r.played(c.sound), 1) << c.sound;
    }
}

TEST(PlayerKeysTest, InSlowMotionAimingTheShoulderClosesAimModeAndQDoesNothing) {
    PlayerRig r;
    r.tapPad(PadButton::LeftBumper);
    ASSERT_TRUE(r.player().show_pointer);
    EXPECT_FLOAT_EQ(r.timeScale(), 0.1f);
    EXPECT_FALSE(r.player().can_move);
    // Aim mode is open in slow motion, not paused, so Q is refused here for another reason than in
    // the pause test.
    r.tap(Key::Q);
    EXPECT_EQ(r.played("Sound_roll"), 0);
    EXPECT_TRUE(r.player().show_pointer);
    // The trigger closes what the bumper opened: both buttons act as the same switch, and closing
    // gives back the normal time scale and the steering.
    r.tapPad(PadButton::LeftTrigger);
    EXPECT_FALSE(r.player().show_pointer);
    EXPECT_EQ(r.timeScale(), 1.0f);
    EXPECT_TRUE(r.player().can_move);
}

// Rows two and three differ only in can_slowmo: an unfinished recovery blocks aiming when slow
// motion is available and does not matter otherwise. The last row shows that full stamina does not
// help without the ball.
TEST(PlayerKeysTest, TheShoulderNeedsTheBallAndStaminaWhenSlowMotionCostsIt) {
    struct Case {
        bool can_slowmo;
        bool has_ball;
        bool stamina_full;
        bool opens;
    };
    const Case cases[] = {{true, true, true, true},
                          {true, true, false, false},
                          {false, true, false, true},
                          {true, false, true, false}};
    for (const Case& c : cases) {
        PlayerSceneOptions o;
        o.can_slowmo = c.can_slowmo;
        PlayerRig r(o);
        if (!c.has_ball) r.ballAway();
        r.player().stamina_full = c.stamina_full;
        // A recovery that has just begun.
        r.player().stamina_percent = 360.0f;
        // With all 360 degrees still to go, recovery needs 2.4 s, so it cannot complete during the
        // tap and turn stamina_full true behind the row's back.
        r.tapPad(PadButton::LeftBumper);
        EXPECT_EQ(r.player().show_pointer, c.opens)
            << c.can_slowmo << " " << c.has_ball << " " << c.stamina_full;
    }
}

}  // namespace
}  // namespace golazor::test
