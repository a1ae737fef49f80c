// The player's actions: the jump and double jump, the roll, speed dash and hurt roll, aim mode
// with its slow motion and pointer placement, the kick sounds and the collision shapes; and the
// pause, which closes aim mode and shows the sensitivity panel.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

// Drives the player through its public calls on a real engine scene and checks flags, shapes,
// sounds and clocks against a timeline. Each test builds its own PlayerRig, so no state carries
// over, and options must be set before the rig is constructed. Time passes only when a test runs
// frames: `seconds` rounds to whole 0.02 s frames, and timed checks sit just before and just after
// a deadline. Contacts are handed over with `touch`, while aim mode, pausing and the dash are read
// back through the time scale, the camera and the course controller.
constexpr int kNormal = 0;
// These values are child positions under "Player_colliders", so they must follow the order of the
// shapes in the player rig. `activeShape` gives -1 when no shape or several are active, so a match
// with one of them also proves that the others are off.
constexpr int kRolling = 1;
constexpr int kJumping = 2;
constexpr int kDoubleJumping = 3;

TEST(PlayerJumpTest, RefusedWithoutCanJumpOrWhileActionsAreLocked) {
    PlayerSceneOptions o;
    o.can_jump = false;
    PlayerRig r(o);
    r.player().Jump();
    // Actions still being unlocked shows that the refused jump never began, since a jump that
    // starts clears this flag at once.
    EXPECT_TRUE(r.player().is_active);
    EXPECT_EQ(r.played("Sound_jump"), 0);
    EXPECT_EQ(r.activeShape(), kNormal);

    PlayerRig locked;
    locked.player().is_active = false;
    locked.player().Jump();
    locked.player().Roll();
    // Play counts cannot be negative, so a sum of zero means that neither sound was played.
    EXPECT_EQ(locked.played("Sound_jump") + locked.played("Sound_roll"), 0);
}

TEST(PlayerJumpTest, NormalJumpTimeline) {
    PlayerRig r;
    r.player().Jump();
    EXPECT_FALSE(r.player().is_active);
    EXPECT_EQ(r.activeShape(), kJumping);
    EXPECT_FALSE(r.ballCollider().enabled) << "the ball touches nothing during the jump";
    EXPECT_TRUE(r.animator().GetTrigger("Jump"));
    EXPECT_EQ(r.played("Sound_jump"), 1);
    // 0.38 s is 19 frames and the next 0.04 s makes 21, so the two checks stand at 0.38 s and 0.42
    // s, one frame clear of the 0.4 s deadline on either side. The later waits add up the same
    // way: 0.48 and 0.52 s, then 0.98 and 1.02 s.
    r.seconds(0.38f);
    EXPECT_FALSE(r.player().is_active);
    r.seconds(0.04f);
    EXPECT_TRUE(r.player().is_active) << "actions come back at 0.4 s";
    r.seconds(0.06f);
    EXPECT_FALSE(r.ballCollider().enabled);
    r.seconds(0.04f);
    EXPECT_TRUE(r.ballCollider().enabled) << "the ball's collider comes back at 0.5 s";
    r.seconds(0.46f);
    EXPECT_EQ(r.activeShape(), kJumping);
    r.seconds(0.04f);
    EXPECT_EQ(r.activeShape(), kNormal) << "the jump shape lasts 1 s";
    EXPECT_FLOAT_EQ(r.playerObject().position().y, kPitchY);
}

TEST(PlayerJumpTest, DoubleJumpTimeline) {
    PlayerRig r;
    PlayerController& p = r.player();
    // The power-up has to be held before the call: it is what turns the same `Jump` into the
    // double jump. It comes with three uses, hence the two left below.
    r.givePowerup("jump");
    p.Jump();
    EXPECT_EQ(p.powerup_total, 2) << "one use spent";
    EXPECT_TRUE(r.animator().GetTrigger("Jump2"));
    EXPECT_EQ(r.activeShape(), kNormal) << "the shape that was active stays until 0.5 s";
    RigidBody& body = r.playerObject().get<RigidBody>();
    r.seconds(0.18f);
    // The body still holds its constraints at 0.18 s, so the impulse cannot have moved it and the
    // height is unchanged. The same value has to be back after the landing.
    EXPECT_EQ(body.constraints, 116);
    EXPECT_FLOAT_EQ(r.playerObject().position().y, kPitchY);
    r.seconds(0.1f);
    EXPECT_EQ(body.constraints, 0) << "released at 0.2 s";
    EXPECT_GT(r.playerObject().position().y, kPitchY + 0.01f) << "the impulse lifts the player";
    r.seconds(0.24f);
    EXPECT_EQ(r.activeShape(), kDoubleJumping) << "the double-jump shape from 0.5 s";
    EXPECT_FALSE(r.ballCollider().enabled);
    r.seconds(0.2f);
    EXPECT_EQ(body.constraints, 116);
    // Compared exactly, not within a tolerance: the landing writes the pitch height itself instead
    // of keeping wherever the fall ended.
    EXPECT_EQ(r.playerObject().position().y, kPitchY) << "landed at 0.7 s, snapped";
    EXPECT_TRUE(r.ballCollider().enabled);
    r.seconds(0.76f);
    EXPECT_EQ(r.activeShape(), kDoubleJumping);
    r.seconds(0.04f);
    EXPECT_EQ(r.activeShape(), kNormal) << "until 1.5 s";
}

TEST(PlayerJumpTest, JumpingWithTheBallAwayCallsItHome) {
    PlayerRig r;
    // Leaves the ball detached, free and inactive 30 units ahead, with `has_ball` false, so each
    // change checked below comes from the jump.
    r.ballAway();
    r.player().Jump();
    EXPECT_FALSE(r.ball().free);
    EXPECT_TRUE(r.ball().active);
    EXPECT_EQ(r.ball().object().parent(), &r.playerObject());
    EXPECT_FALSE(r.player().has_ball) << "only the pick-up contact gives the ball back";
}

TEST(PlayerRollTest, RollLocksForPointEightAndUsesTheRollingShapeForOneSecond) {
    PlayerRig r;
    r.player().Roll();
    EXPECT_EQ(r.activeShape(), kRolling);
    EXPECT_EQ(r.played("Sound_roll"), 1);
    EXPECT_TRUE(r.animator().GetTrigger("Roll"));
    r.seconds(0.78f);
    EXPECT_FALSE(r.player().is_active);
    r.seconds(0.04f);
    EXPECT_TRUE(r.player().is_active);
    r.seconds(0.16f);
    EXPECT_EQ(r.activeShape(), kRolling);
    r.seconds(0.04f);
    EXPECT_EQ(r.activeShape(), kNormal);
}

TEST(PlayerRollTest, RollingPutsTheFireOutHalfASecondLater) {
    PlayerRig r;
    PlayerController& p = r.player();
    r.touch("Wallflame");
    ASSERT_TRUE(p.in_flames);
    EXPECT_TRUE(r.object("FlameRopa").child(0).activeSelf());
    EXPECT_TRUE(r.sound("Sound_burn").isPlaying());
    // One second of burning goes by before the roll, so a flame timer that was not reset would
    // carry that second into the long wait at the end.
    r.seconds(1.0f);
    p.Roll();
    // The burning state ends with the call itself, while the flame object and the burn sound go on
    // for another 0.5 s, checked at 0.46 s and 0.50 s.
    EXPECT_FALSE(p.in_flames);
    r.seconds(0.46f);
    EXPECT_TRUE(r.object("FlameRopa").child(0).activeSelf());
    r.seconds(0.04f);
    EXPECT_FALSE(r.object("FlameRopa").child(0).activeSelf());
    EXPECT_FALSE(r.sound("Sound_burn").isPlaying());
    // The flame timer started over: no heart is lost 3.5 s after the roll.
    p.in_flames = true;
    // With the earlier second carried over, this wait would bring the burning time to 4.9 s
    // instead of 3.9 s.
    r.seconds(3.9f);
    EXPECT_EQ(p.life_total, 3);
}

TEST(PlayerRollTest, SpeedDashRefillsStaminaAndSpeedsTheCourseUpForPointEight) {
    for (int view : {1, 2}) {
        PlayerSceneOptions o;
        o.cam = view;
        PlayerRig r(o);
        PlayerController& p = r.player();
        ObstacleController& course = r.object("Obstacles").get<ObstacleController>();
        r.givePowerup("speed");
        // Right after a shot.
        p.stamina_full = false;
        // Stamina is set to spent here. The percentage and the ring's arc run opposite ways: after
        // the refill the percentage is 0 while the arc reads 360.
        p.stamina_percent = 360.0f;
        p.Roll();
        EXPECT_EQ(p.powerup_total, 2);
        EXPECT_TRUE(p.stamina_full);
        EXPECT_EQ(p.stamina_percent, 0.0f);
        EXPECT_EQ(r.arc(), 360.0f);
        EXPECT_EQ(r.played("Sound_dash"), 1);
        EXPECT_EQ(r.played("Sound_roll"), 0);
        EXPECT_TRUE(r.object("Player/Effect").child(0).activeSelf());
        EXPECT_EQ(course.multiplier, 2.5f);
        // Lens distortion only in the low view.
        EXPECT_EQ(r.ball().distortion, view == 1 ? -80.0f : 0.0f) << "view " << view;
        // Changed while the dash is running, so that the check at 0.82 s shows the course
        // returning to the value `multiplier_aux` holds at the end, not to the pace it had when
        // the dash began.
        course.multiplier_aux = 1.3f;
        r.seconds(0.78f);
        EXPECT_EQ(course.multiplier, 2.5f);
        r.seconds(0.04f);
        EXPECT_FLOAT_EQ(course.multiplier, 1.3f);
        EXPECT_FALSE(r.object("Player/Effect").child(0).activeSelf());
        EXPECT_EQ(r.ball().distortion, 0.0f);
        EXPECT_EQ(r.ball().distortion_speed, 2.0f);
        EXPECT_FALSE(p.is_active) << "the dash locks actions for 1 s";
        // The waits now total 1.02 s, past the 1 s lock. A dash therefore keeps actions locked 0.2
        // s longer than it speeds up the course.
        r.seconds(0.2f);
        EXPECT_TRUE(p.is_active);
    }
}

TEST(PlayerRollTest, AHurtRollWhileHoldingSpeedDoesNotDash) {
    PlayerRig r;
    PlayerController& p = r.player();
    // Read before the contact, as the reference for showing that the hurt roll leaves the course's
    // pace alone.
    const float pace = r.object("Obstacles").get<ObstacleController>().multiplier;
    r.givePowerup("speed");
    r.touch("Rock");
    EXPECT_EQ(p.life_total, 2);
    // Either hurt sound may be chosen, so the sum is checked: exactly one of the two plays.
    EXPECT_EQ(r.played("Sound_hurt1") + r.played("Sound_hurt2"), 1);
    EXPECT_EQ(r.played("Sound_dash"), 0);
    EXPECT_EQ(p.powerup_total, 3);
    EXPECT_EQ(r.object("Obstacles").get<ObstacleController>().multiplier, pace);
    EXPECT_EQ(r.activeShape(), kRolling);
    EXPECT_TRUE(r.rig().is_shaking);
    r.seconds(0.78f);
    EXPECT_FALSE(p.is_active);
    r.seconds(0.04f);
    EXPECT_TRUE(p.is_active);
}

TEST(PlayerShapeTest, ASecondChangeWithinASecondIsUndoneByTheFirstTimeout) {
    PlayerRig r;
    r.player().SetPlayerCollider("roll");
    r.seconds(0.5f);
    r.player().SetPlayerCollider("jump");
    EXPECT_EQ(r.activeShape(), kJumping);
    // 1.02 s after the roll shape but only 0.52 s after the jump shape. The first change's timeout
    // does not check whether a newer shape has replaced its own, so the jump shape loses the rest
    // of its second.
    r.seconds(0.52f);
    EXPECT_EQ(r.activeShape(), kNormal);
    // A name that is neither "roll" nor "jump" leaves the normal shape active.
    r.player().SetPlayerCollider("anything");
    EXPECT_EQ(r.activeShape(), kNormal);
}

TEST(PlayerAimTest, OpeningInSlowMotionAndClosing) {
    PlayerRig r;
    PlayerController& p = r.player();
    SceneObject& pointer = r.object("Pointer");
    // Moved off its start on purpose, so that the position check below can tell a reset from a
    // pointer that never moved.
    pointer.setPosition({3.0f, 0.5f, 6.0f});
    p.TogglePointer();
    EXPECT_TRUE(p.show_pointer);
    EXPECT_FALSE(p.can_move);
    EXPECT_FLOAT_EQ(r.timeScale(), 0.1f);
    EXPECT_EQ(pointer.position(), r.pointer_start) << "back at its start; Endless view 1 keeps y, z";
    EXPECT_TRUE(r.object("Pointer/Marker").activeSelf());
    EXPECT_FALSE(r.imageEffect().enabled);
    EXPECT_EQ(r.played("Sound_target"), 1);
    EXPECT_EQ(r.pointer().index_current, 1);
    EXPECT_TRUE(r.pointer().active);
    EXPECT_TRUE(r.pointer().can_move);
    EXPECT_FLOAT_EQ(r.pointer().vignette_intense, 0.6f);

    // 30 frames are 0.6 s of real time, but only 0.06 s of game time at scale 0.1. The vignette
    // builds up over frames towards its target, which is why it is checked after a wait, whereas
    // closing clears it within the call.
    r.steps(30);
    EXPECT_GT(r.camera().vignette.intensity, 0.1f);
    p.TogglePointer();
    EXPECT_FALSE(p.show_pointer);
    EXPECT_TRUE(p.can_move);
    EXPECT_EQ(r.timeScale(), 1.0f);
    EXPECT_EQ(r.camera().vignette.intensity, 0.0f) << "the vignette goes at once";
    EXPECT_FALSE(r.pointer().active);
    EXPECT_TRUE(r.imageEffect().enabled) << "view 1 takes the image effect back";
    EXPECT_FALSE(r.object("Pointer/Marker").activeSelf());
}

TEST(PlayerAimTest, WithoutSlowMotionThePointerKeepsItsXAndTimeRunsOn) {
    PlayerSceneOptions o;
    o.can_slowmo = false;
    o.cam = 2;
    PlayerRig r(o);
    r.object("Pointer").setPosition({3.0f, 0.5f, 6.0f});
    r.player().TogglePointer();
    EXPECT_EQ(r.timeScale(), 1.0f);
    // x stays at 3 because only slow motion brings it back to the start. y becomes 0.7, the height
    // for the high view in "Endless", and z is left as it was.
    EXPECT_EQ(r.object("Pointer").position(), glm::vec3(3.0f, 0.7f, 6.0f));
    r.player().TogglePointer();
    EXPECT_FALSE(r.imageEffect().enabled) << "the high view leaves the image effect off";
}

TEST(PlayerAimTest, PointerPlacementByViewAndMode) {
    // A height or depth left empty is the one the scene gives the pointer.
    struct Case {
        const char* mode;
        int cam;
        std::optional<float> y, z;
    };
    const Case cases[] = {{"Classic", 2, 0.78f, -3.9f}, {"Endless", 2, 0.7f, {}},
                          {"Classic", 1, 0.69f, -3.0f}, {"Endless", 1, {}, {}},
                          {"Inferno", 2, {}, {}},       {"Inferno", 1, {}, {}}};
    for (const Case& c : cases) {
        PlayerSceneOptions o;
        o.mode = c.mode;
        o.cam = c.cam;
        PlayerRig r(o);
        // Slow motion is on by default here, so x returns to the scene's start in each case, and
        // only y and z depend on mode and view.
        r.player().TogglePointer();
        const glm::vec3 at = r.object("Pointer").position();
        EXPECT_NEAR(at.x, r.pointer_start.x, 1e-6f) << c.mode << " " << c.cam;
        EXPECT_FLOAT_EQ(at.y, c.y.value_or(r.pointer_start.y)) << c.mode << " " << c.cam;
        EXPECT_FLOAT_EQ(at.z, c.z.value_or(r.pointer_start.z)) << c.mode << " " << c.cam;
    }
}

TEST(PlayerAimTest, CanShootFalseRefusesOpeningButStillCloses) {
    PlayerRig r;
    PlayerController& p = r.player();
    p.can_shoot = false;
    p.TogglePointer();
    EXPECT_FALSE(p.show_pointer);
    // Shooting is allowed just long enough to open aim mode and then forbidden again, so the last
    // toggle has to close it with `can_shoot` false. If closing were refused too, the game would
    // stay in slow motion.
    p.can_shoot = true;
    p.TogglePointer();
    p.can_shoot = false;
    p.TogglePointer();
    EXPECT_FALSE(p.show_pointer);
    EXPECT_EQ(r.timeScale(), 1.0f);
}

TEST(PlayerAimTest, JumpAndRollCloseAimModeFirst) {
    for (bool jump : {true, false}) {
        // A new rig for each pass, since the first action leaves the player locked and would make
        // the second one be refused.
        PlayerRig r;
        r.player().TogglePointer();
        ASSERT_TRUE(r.player().show_pointer);
        if (jump)
            r.player().Jump();
        else
            r.player().Roll();
        EXPECT_FALSE(r.player().show_pointer);
        EXPECT_EQ(r.timeScale(), 1.0f);
    }
}

TEST(PlayerAimTest, ButtonActionOpensThenShootsAndNeedsBallAndStamina) {
    PlayerRig r;
    PlayerController& p = r.player();
    p.stamina_full = false;
    p.ButtonAction();
    EXPECT_FALSE(p.show_pointer);
    p.stamina_full = true;
    p.ButtonAction();
    EXPECT_TRUE(p.show_pointer);
    // The same button shoots once aim mode is open. The shot also ends aim mode, which brings the
    // time scale back to 1.
    p.ButtonAction();
    EXPECT_EQ(r.pointer().shoots, 1);
    EXPECT_FALSE(p.has_ball);
    EXPECT_FALSE(p.stamina_full) << "the shot spends stamina in slow motion";
    EXPECT_EQ(r.timeScale(), 1.0f);
}

TEST(PlayerKickTest, KickSoundsFollowInTurn) {
    PlayerRig r;
    std::vector<std::string> order;
    // Four kicks, one more than there are sounds, so the wrap back to the first is covered. A kick
    // that raises neither of the first two counts is recorded as the third sound.
    for (int i = 0; i < 4; ++i) {
        const int before1 = r.played("Sound_kick1"), before2 = r.played("Sound_kick2");
        r.player().PlaySoundKick();
        order.push_back(r.played("Sound_kick1") > before1   ? "1"
                        : r.played("Sound_kick2") > before2 ? "2"
                                                            : "3");
    }
    // The turn may begin at sound 1 or 2 but not at 3, so both orders are accepted.
    const std::vector<std::string> from1{"1", "2", "3", "1"}, from2{"2", "3", "1", "2"};
    EXPECT_TRUE(order == from1 || order == from2) << order[0] << order[1] << order[2] << order[3];
}

TEST(PlayerKickTest, BigHitStartsTheBallsKickWithAnimationAndSound) {
    PlayerRig r;
    r.player().BigHit();
    EXPECT_TRUE(r.ball().before_kick);
    EXPECT_TRUE(r.animator().GetTrigger("Kick"));
    // The first kick of a new scene uses sound 1 or 2, so one of these two counts must have risen.
    EXPECT_EQ(r.played("Sound_kick1") + r.played("Sound_kick2"), 1);
}

TEST(PlayerPauseTest, PausingClosesAimModeFirstAndShowsTheSensitivityPanel) {
    PlayerRig r;
    PlayerController& p = r.player();
    p.TogglePointer();
    // Slow motion has to be on before the pause, or the later checks would not show that pausing
    // ends it.
    ASSERT_FLOAT_EQ(r.timeScale(), 0.1f);
    r.tap(Key::Escape);
    EXPECT_TRUE(r.menu().paused);
    EXPECT_FALSE(p.show_pointer);
    EXPECT_FALSE(r.pointer().active);
    EXPECT_EQ(r.timeScale(), 0.0f);
    EXPECT_FALSE(p.is_active);
    const glm::vec3 shown = r.sensitivityShown();
    EXPECT_EQ(r.object("Sensitivity").position(), shown);
    EXPECT_EQ(r.object("TextJoystickSensitivity").get<Label>().text, "Sensitivity: 1");
    r.tap(Key::Escape);
    EXPECT_FALSE(r.menu().paused);
    // The panel is hidden by moving it far down while x and z stay, not by switching it off.
    EXPECT_EQ(r.object("Sensitivity").position(), glm::vec3(shown.x, -10000.0f, shown.z));
    // Back to full speed, not to the 0.1 from before the pause, because aim mode was closed when
    // the pause began.
    EXPECT_EQ(r.timeScale(), 1.0f);
}

}  // namespace
}  // namespace golazor::test
