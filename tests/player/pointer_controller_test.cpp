// The aim pointer: its movement with the gains of each mode, the refused step at the range's
// edge, the vignette, the shot and the two timeouts that close aim mode.

#include "player/pointer_controller.h"

#include <gtest/gtest.h>

#include "platform/render/animator.h"
#include "platform/ui/joystick.h"
#include "tests/player/ball_pointer_fixture.h"

namespace golazor::test {
namespace {

// Opens the pointer for movement by hand, without the player's aim mode (time scale stays 1).
void aim(BallRig& r) {
    r.pointer().active = true;
    r.pointer().can_move = true;
}

struct GainCase {
    const char* name;
    const char* mode;
    bool can_slowmo;
    bool rotated;
    // World units per frame at full input, sideways and up.
    float dx;
    float dy;
};

void PrintTo(const GainCase& c, std::ostream* os) {
    *os << c.name;
}

class PointerGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(PointerGainTest, MovesWithTheGainOfTheModeAndView) {
    const GainCase& c = GetParam();
    BallSceneOptions options;
    options.mode = c.mode;
    options.can_slowmo = c.can_slowmo;
    BallRig r(options);
    r.pointer().speed = 0.5f;
    r.pointer().ToggleRotation(c.rotated);
    aim(r);
    r.input.setAxisOverride("Horizontal", 0.5f);
    r.input.setAxisOverride("Vertical", 1.0f);
    const glm::vec3 before = r.object("Pointer").position();
    r.frames(1);
    const glm::vec3 after = r.object("Pointer").position();
    EXPECT_NEAR(after.x - before.x, 0.5f * c.dx, 1e-4f);
    EXPECT_NEAR(after.y - before.y, c.dy, 1e-4f);
    EXPECT_EQ(after.z, before.z);
}

// Gain 100 with slow motion, 30 without, a third in "Classic"; speed 0.5, input 0.5 sideways
// and 1 up; no vertical aiming in "Classic" nor in the tilted view.
INSTANTIATE_TEST_SUITE_P(
    Modes, PointerGainTest,
    ::testing::Values(
        GainCase{"EndlessSlowmo", "Endless", true, false, 100.0f * kFrame * 0.5f, 100.0f * kFrame * 0.5f},
        GainCase{"EndlessNoSlowmo", "Endless", false, false, 30.0f * kFrame * 0.5f, 30.0f * kFrame * 0.5f},
        GainCase{"EndlessTilted", "Endless", true, true, 100.0f * kFrame * 0.5f, 0.0f},
        GainCase{"ClassicSlowmo", "Classic", true, false, 100.0f / 3.0f * kFrame * 0.5f, 0.0f},
        GainCase{"InfernoNoSlowmo", "Inferno", false, false, 30.0f * kFrame * 0.5f, 30.0f * kFrame * 0.5f}),
    [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

TEST(PointerRangeTest, AStepPastTheEdgeIsRefusedUnlessItAlsoMovesUp) {
    BallRig r;
    SceneObject& pointer = r.object("Pointer");
    aim(r);
    // One frame at full input moves 100 × speed / 60 units sideways.
    const float step = 100.0f * r.pointer().speed * kFrame;
    ASSERT_GT(5.0f + step, PointerController::kLimitRight);
    pointer.setPosition({5.0f, 0.7760974f, 6.0f});
    r.input.setAxisOverride("Horizontal", 1.0f);
    r.frames(1);
    EXPECT_EQ(pointer.position().x, 5.0f) << "x would reach " << 5.0f + step << ", past the edge";

    r.object("Canvas/FloatingJoystick").get<Joystick>().set(0.0f, 0.2f);
    r.frames(1);
    EXPECT_GT(pointer.position().x, PointerController::kLimitRight) << "a vertical step carries it past";

    r.object("Canvas/FloatingJoystick").get<Joystick>().set(0.0f, 0.0f);
    pointer.setPosition({-4.0f, 0.7760974f, 6.0f});
    r.input.setAxisOverride("Horizontal", -1.0f);
    r.frames(1);
    EXPECT_EQ(pointer.position().x, -4.0f);
    // Back inside the range, the same step is taken.
    pointer.setPosition({-2.0f, 0.7760974f, 6.0f});
    r.frames(1);
    EXPECT_NEAR(pointer.position().x, -2.0f - step, 1e-4f);
}

TEST(PointerRangeTest, TheJoystickReplacesTheKeysOnlyWhenItIsOffCentre) {
    BallRig r;
    SceneObject& pointer = r.object("Pointer");
    aim(r);
    r.input.setAxisOverride("Horizontal", 0.5f);
    r.object("Canvas/FloatingJoystick").get<Joystick>().set(-0.25f, 0.0f);
    const float x = pointer.position().x;
    r.frames(1);
    EXPECT_NEAR(pointer.position().x - x, -0.25f * 100.0f * r.pointer().speed * kFrame, 1e-4f);
}

TEST(PointerVignetteTest, ApproachesItsTargetAtThirtyPerSecondWhileActive) {
    BallRig r;
    PointerController& p = r.pointer();
    EffectSetting& vignette = r.camera().vignette;
    p.vignette_intense = 0.6f;
    r.frames(1);
    EXPECT_EQ(vignette.intensity, 0.0f) << "a closed pointer leaves the vignette alone";
    p.active = true;
    r.frames(1);
    EXPECT_NEAR(vignette.intensity, 0.6f * 0.5f, 1e-5f);
    r.frames(1);
    EXPECT_NEAR(vignette.intensity, 0.6f * 0.75f, 1e-5f);
}

// The settings are parts of the camera: once it is gone they read as empty and the frames that
// would darken the picture write nowhere.
TEST(PointerVignetteTest, TheSettingsOfADestroyedCameraReadAsEmpty) {
    BallRig r;
    PointerController& p = r.pointer();
    ASSERT_TRUE(p.vignette);
    ASSERT_TRUE(r.player().bloom);
    p.vignette_intense = 0.6f;
    p.active = true;
    r.scene().destroy(r.object("Main Camera"));
    r.frames(3);
    EXPECT_TRUE(p.vignette.expired());
    EXPECT_TRUE(r.player().bloom.expired());
}

TEST(PointerVignetteTest, AProfileWithoutAVignetteStillAimsAndShoots) {
    BallSceneOptions options;
    options.vignette = false;
    BallRig r(options);
    EXPECT_EQ(r.pointer().vignette, nullptr);
    r.player().TogglePointer();
    r.input.setAxisOverride("Horizontal", 1.0f);
    const float x = r.object("Pointer").position().x;
    r.frames(1);
    EXPECT_GT(r.object("Pointer").position().x, x);
    r.pointer().Shoot();
    EXPECT_TRUE(r.ball().free);
}

TEST(PointerShootTest, TheShotSendsTheBallFromTheKickSpotToThePointer) {
    BallRig r;
    PlayerController& p = r.player();
    PointerController& pointer = r.pointer();
    p.powerup = "bomb";
    p.TogglePointer();
    ASSERT_TRUE(p.show_pointer);
    ASSERT_EQ(r.timeScale(), 0.1f);
    Animator& anim = r.object("Player/Model").get<Animator>();
    const int kicks_before = r.audio.count("Sound_kick1") + r.audio.count("Sound_kick2");

    pointer.Shoot();
    BallMoveController& ball = r.ball();
    EXPECT_EQ(ball.powerup, "bomb");
    EXPECT_EQ(pointer.shoots, 1);
    EXPECT_EQ(p.stamina_percent, 360.0f);
    EXPECT_FALSE(p.stamina_full);
    EXPECT_EQ(r.audio.count("Sound_kick1") + r.audio.count("Sound_kick2"), kicks_before + 1);
    EXPECT_TRUE(anim.GetBool("Kick2"));
    EXPECT_EQ(r.timeScale(), 1.0f);
    EXPECT_FALSE(p.has_ball);
    EXPECT_EQ(r.ballObject().localPosition(), BallMoveController::kKickSpot);
    EXPECT_TRUE(ball.free);
    EXPECT_FALSE(ball.active);
    EXPECT_EQ(ball.pos, r.object("Pointer").position());
    EXPECT_EQ(pointer.vignette_intense, 0.0f);
    EXPECT_EQ(ball.speed, 5.0f);
    EXPECT_FALSE(pointer.can_move);

    // The pointer freezes where the shot went; gamepad X no longer shoots.
    r.input.setAxisOverride("Horizontal", 1.0f);
    r.input.setPadButton(PadButton::X, true);
    const glm::vec3 at = r.object("Pointer").position();
    r.frames(1);
    r.input.setPadButton(PadButton::X, false);
    EXPECT_EQ(r.object("Pointer").position(), at);
    EXPECT_EQ(pointer.shoots, 1);

    r.seconds(0.1f);
    EXPECT_FALSE(anim.GetBool("Kick2"));
    EXPECT_TRUE(p.show_pointer);
    r.seconds(0.9f);
    EXPECT_FALSE(p.show_pointer) << "aim mode closes 1 s after the shot";
}

TEST(PointerShootTest, GamepadXShootsWhileThePointerMoves) {
    BallRig r;
    r.player().TogglePointer();
    r.input.setPadButton(PadButton::X, true);
    r.frames(1);
    r.input.setPadButton(PadButton::X, false);
    EXPECT_EQ(r.pointer().shoots, 1);
    EXPECT_TRUE(r.ball().free);
}

TEST(PointerTimeoutTest, AimModeLeftAloneClosesAfterFourRealSeconds) {
    BallRig r;
    r.player().TogglePointer();
    EXPECT_EQ(r.pointer().index_current, 1);
    r.seconds(3.9f);
    EXPECT_TRUE(r.player().show_pointer);
    EXPECT_EQ(r.timeScale(), 0.1f);
    r.seconds(0.2f);
    EXPECT_FALSE(r.player().show_pointer);
    EXPECT_FALSE(r.pointer().active);
    EXPECT_EQ(r.timeScale(), 1.0f);
}

TEST(PointerTimeoutTest, AShotJustBeforeTheTimeoutClosesAimModeOneSecondLater) {
    BallRig r;
    r.player().TogglePointer();
    r.seconds(3.9f);
    r.pointer().Shoot();
    EXPECT_EQ(r.timeScale(), 1.0f);
    // The pending timeout fires now, finds the time scale at 1 and does nothing.
    r.seconds(0.5f);
    EXPECT_TRUE(r.player().show_pointer);
    r.seconds(0.55f);
    EXPECT_FALSE(r.player().show_pointer);
}

TEST(PointerTimeoutTest, TheFirstOpeningsTimeoutClosesAQuickReopeningEarly) {
    BallRig r;
    PlayerController& p = r.player();
    p.TogglePointer();
    r.seconds(0.1f);  // 0.01 s of scaled time
    p.TogglePointer();
    ASSERT_FALSE(p.show_pointer);
    r.seconds(0.1f);  // 0.1 s more at time scale 1
    p.TogglePointer();
    ASSERT_TRUE(p.show_pointer);
    EXPECT_EQ(r.pointer().index_current, 2);
    // The first timeout has 0.29 s of scaled time left: 2.9 real seconds at 0.1, well before
    // the second opening's own 4 s.
    r.seconds(2.8f);
    EXPECT_TRUE(p.show_pointer);
    r.seconds(0.2f);
    EXPECT_FALSE(p.show_pointer);
}

TEST(PointerTimeoutTest, WithoutSlowMotionThereIsNoTimeout) {
    BallSceneOptions options;
    options.can_slowmo = false;
    BallRig r(options);
    r.player().TogglePointer();
    ASSERT_EQ(r.timeScale(), 1.0f);
    r.seconds(5.0f);
    EXPECT_TRUE(r.player().show_pointer);
}

TEST(PointerRotationTest, TheTiltIsSixteenDegreesAboutX) {
    BallRig r;
    r.pointer().ToggleRotation(true);
    EXPECT_NEAR(r.object("Pointer").eulerAngles().x, 16.0f, 1e-3f);
    r.pointer().ToggleRotation(false);
    EXPECT_NEAR(glm::length(r.object("Pointer").eulerAngles()), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace golazor::test
