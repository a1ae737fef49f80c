// The ball: the dribble at the player's feet, free flight and the way home, contacts with the
// pointer and obstacles, the big kick and the lens effects.

#include "player/ball_move_controller.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio/sound_source.h"
#include "platform/render/animator.h"
#include "platform/ui/joystick.h"
#include "tests/player/ball_pointer_fixture.h"

namespace golazor::test {
namespace {

constexpr float kBackZ = -0.112999916f;
constexpr float kFrontZ = 0.69329596f;
constexpr float kPushZ = 0.93329597f;

// Runs frames until the ball's local z equals `z` exactly; the number of frames it took, or -1.
int framesUntilLocalZ(BallRig& r, float z, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
        r.frames(1);
        if (r.ballObject().localPosition().z == z) return i;
    }
    return -1;
}

// Moves the pointer off the ball's way, for flights that must not end on it.
void movePointerAside(BallRig& r) {
    r.object("Pointer").setPosition({-3.0f, 0.7760974f, 6.0f});
}

// Detaches the ball as a shot would, towards a target far away, and holds it there.
void makeFree(BallRig& r) {
    BallMoveController& b = r.ball();
    b.free = true;
    b.active = false;
    b.speed = 0.0f;
    b.pos = {0.69f, 0.7760974f, 30.0f};
    r.frames(1);
}

TEST(BallDribbleTest, RollsBetweenTheExactPointsAndSpinsByDirection) {
    BallRig r;
    ASSERT_EQ(r.ballObject().parent(), &r.object("Player"));
    EXPECT_TRUE(r.ball().active);
    EXPECT_TRUE(r.ball().forward);

    // 0.806 units at 1 unit per second: about 0.81 s, landing exactly on the front point.
    const int forward_frames = framesUntilLocalZ(r, kFrontZ);
    EXPECT_GE(forward_frames, 48);
    EXPECT_LE(forward_frames, 50);
    EXPECT_EQ(r.mesh().speed, 1000);
    EXPECT_EQ(r.ballObject().localPosition().x, 0.0f) << "the dribble runs in the player's frame";
    EXPECT_NEAR(r.ballObject().position().x, 0.69f, 1e-6f);

    // The comparison reads the position before the move: the turn comes one frame later.
    r.frames(1);
    EXPECT_FALSE(r.ball().forward);
    EXPECT_EQ(r.mesh().speed, 800);

    r.ball().speed = 3.0f;
    const int back_frames = framesUntilLocalZ(r, kBackZ);
    EXPECT_GT(back_frames, 0);
    r.frames(1);
    EXPECT_TRUE(r.ball().forward);
    EXPECT_EQ(r.ball().speed, 1.0f) << "arriving at the back point sets the dribble speed again";
    EXPECT_EQ(r.mesh().speed, 1000);
}

TEST(BallDribbleTest, APushRunsToTheFarPointAndTurnsBack) {
    BallRig r;
    r.ball().Forward();
    EXPECT_GT(framesUntilLocalZ(r, kPushZ), 0);
    r.frames(1);
    EXPECT_FALSE(r.ball().push);
    EXPECT_FALSE(r.ball().forward);
    EXPECT_EQ(r.mesh().speed, 800);
    r.frames(1);
    EXPECT_EQ(r.ball().pos.z, kBackZ);
}

TEST(BallSpinTest, TurnsByDegreesPerSecondAroundTheWorldAxis) {
    BallRig r;
    // Held still, so no turning point of the dribble changes the rate.
    r.ball().active = false;
    r.mesh().direction = {0.0f, 2.0f, 0.0f};
    r.mesh().speed = 90;
    r.mesh().object().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    r.frames(60);
    const glm::quat expected = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(std::abs(glm::dot(r.mesh().object().rotation(), expected)), 1.0f, 1e-4f);
}

TEST(BallFlightTest, AShotFliesToThePointerAndComesHomeToThePlayer) {
    BallRig r;
    PlayerController& p = r.player();
    ASSERT_TRUE(p.has_ball);
    p.TogglePointer();
    ASSERT_TRUE(r.pointer().active);
    r.pointer().Shoot();
    ASSERT_TRUE(r.ball().free);
    EXPECT_FALSE(p.has_ball);

    // The free ball is detached at once and closes in by up to twice speed × frame time.
    r.frames(1);
    EXPECT_EQ(r.ballObject().parent(), nullptr);
    const glm::vec3 first = r.ballObject().position();
    r.frames(1);
    EXPECT_NEAR(glm::length(r.ballObject().position() - first), 2.0f * 5.0f * kFrame, 1e-4f);

    // About 5.8 units at 10 units per second; the pointer's trigger starts at z 5.85.
    int frames = 0;
    while (r.ball().free && frames < 120) {
        r.frames(1);
        ++frames;
    }
    EXPECT_FALSE(r.ball().free) << "the ball never came back from the pointer";
    EXPECT_FALSE(r.object("Pointer/Marker").activeSelf()) << "the marker goes when the ball arrives";
    EXPECT_EQ(r.ballObject().parent(), &r.object("Player"));
    EXPECT_EQ(r.ball().speed, 7.0f);
    EXPECT_TRUE(r.ball().active);

    // Home again: the pick-up contact with the player's shape gives the ball back.
    frames = 0;
    while (!p.has_ball && frames < 300) {
        r.frames(1);
        ++frames;
    }
    EXPECT_TRUE(p.has_ball);
    EXPECT_EQ(r.ball().speed, 1.0f);
    EXPECT_FALSE(p.classic_failed);
}

TEST(BallFlightTest, ThePointerTooIsTaggedObstacleAfterTheContact) {
    BallRig r;
    makeFree(r);
    r.ball().onTriggerEntered(r.collider("Pointer"));
    EXPECT_EQ(r.object("Pointer").tag(), "Untagged");
    r.seconds(1.2f);
    EXPECT_EQ(r.object("Pointer").tag(), "Obstacle");
}

struct ContactCase {
    const char* name;
    const char* obstacle;
    const char* ball_powerup;
    const char* player_powerup;
    bool free;
    // What the contact does: the obstacle's tag then, and whether the ball is called home.
    const char* tag_after;
    bool returns;
    int bomb_uses_left;
};

void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

class BallContactTest : public ::testing::TestWithParam<ContactCase> {};

TEST_P(BallContactTest, ObstacleRules) {
    const ContactCase& c = GetParam();
    BallRig r;
    PlayerController& p = r.player();
    p.powerup = c.player_powerup;
    p.powerup_total = 3;
    r.object("Pointer/Marker").setActive(true);
    if (c.free) makeFree(r);
    r.ball().powerup = c.ball_powerup;

    r.ball().onTriggerEntered(r.collider(c.obstacle));
    EXPECT_EQ(r.object(c.obstacle).tag(), c.tag_after);
    EXPECT_EQ(r.object("Pointer/Marker").activeSelf(), !c.returns);
    EXPECT_EQ(p.powerup_total, c.bomb_uses_left);
    r.seconds(0.15f);
    EXPECT_EQ(r.ball().free, c.free && !c.returns);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BallContactTest,
    ::testing::Values(
        ContactCase{"PlainObstacle", "Rock", "", "", true, "Untagged", true, 3},
        // A "bomb" obstacle without the bomb lets the ball fly on to the pointer.
        ContactCase{"BombObstacleWithoutBomb", "Rock_bomb", "", "", true, "Obstacle", false, 3},
        // The player's bomb is spent by the touch even when the shot did not carry it.
        ContactCase{"BombObstacleBombOnPlayerOnly", "Rock_bomb", "", "bomb", true, "Obstacle", false, 2},
        ContactCase{"BombObstacleWithBomb", "Rock_bomb", "bomb", "bomb", true, "Untagged", true, 2},
        ContactCase{"NohitIsIgnored", "Rock_nohit", "bomb", "bomb", true, "Obstacle", false, 3},
        ContactCase{"UntaggedIsIgnored", "Loose", "", "", true, "Untagged", false, 3},
        ContactCase{"DribblingBallIgnoresObstacles", "Rock", "", "", false, "Obstacle", false, 3}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

class BallTagRestoreTest : public ::testing::TestWithParam<bool> {};

// The knocked-out obstacle counts again 0.6 s after the contact, or 1.1 s when "Ball_Effect"
// exists and the sequence waits for it.
TEST_P(BallTagRestoreTest, TheObstacleIsArmedAgainAfterItsWait) {
    const bool with_effect = GetParam();
    BallSceneOptions options;
    options.ball_effect = with_effect;
    BallRig r(options);
    makeFree(r);
    r.ball().onTriggerEntered(r.collider("Rock"));
    const float restore = with_effect ? 1.1f : 0.6f;
    r.seconds(restore - 0.05f);
    EXPECT_EQ(r.object("Rock").tag(), "Untagged");
    r.seconds(0.1f);
    EXPECT_EQ(r.object("Rock").tag(), "Obstacle");
    // A knocked-out obstacle sends the ball home at the fast return speed, and only once.
    EXPECT_FALSE(r.ball().free);
}

INSTANTIATE_TEST_SUITE_P(BallEffect, BallTagRestoreTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithBallEffect" : "WithoutBallEffect");
                         });

// An obstacle destroyed while knocked out is not touched again: its re-arming ends with one
// line in the log, and the ball still comes home.
TEST(BallTagRestoreTest, AnObstacleDestroyedMeanwhileIsLeftAlone) {
    BallRig r;
    makeFree(r);
    r.ball().onTriggerEntered(r.collider("Rock"));
    r.scene().destroy(r.object("Rock"));
    r.seconds(1.2f);
    EXPECT_EQ(r.scene().tryFindAny("Rock"), nullptr);
    EXPECT_EQ(r.logLines("the object the ball touched was destroyed").size(), 1u);
    EXPECT_FALSE(r.ball().free);
}

TEST(BallReturnTest, AKnockedOutObstacleSendsTheBallHomeFast) {
    BallRig r;
    makeFree(r);
    r.ball().onTriggerEntered(r.collider("Rock"));
    r.seconds(0.12f);
    EXPECT_EQ(r.ball().speed, 30.0f);
    // The next flight without an obstacle comes back at the normal return speed.
    makeFree(r);
    r.ball().Return();
    EXPECT_EQ(r.ball().speed, 7.0f);
}

TEST(BallBombTest, TheExplosionShowsOnTheObstacleAndTheSoundIsNotRestarted) {
    BallRig r;
    PlayerController& p = r.player();
    p.powerup = "bomb";
    p.powerup_total = 3;
    makeFree(r);
    r.ball().powerup = "bomb";

    r.ball().onTriggerEntered(r.collider("Rock"));
    SceneObject& effect = r.object("Ball_Effect");
    EXPECT_EQ(effect.parent(), &r.object("Rock"));
    EXPECT_TRUE(effect.child(0).activeSelf());
    ASSERT_TRUE(r.object("Sound_bomb").get<SoundSource>().isPlaying());
    // A second obstacle in the same flight, while the sound still plays.
    r.ball().onTriggerEntered(r.collider("Rock_bomb"));
    EXPECT_EQ(r.audio.count("Sound_bomb"), 1);
    EXPECT_EQ(p.powerup_total, 1) << "one bomb use per obstacle";

    r.seconds(0.15f);
    EXPECT_EQ(r.ball().powerup, "bomb");
    r.seconds(0.1f);
    EXPECT_EQ(r.ball().powerup, "") << "the shot's bomb clears 0.2 s after the contact";

    // 0.6 s after the contact the explosion is back under the ball, hidden.
    r.seconds(0.4f);
    EXPECT_EQ(effect.parent(), &r.ballObject());
    EXPECT_EQ(effect.localPosition(), glm::vec3(0.0f));
    EXPECT_FALSE(effect.child(0).activeSelf());
}

struct PickupCase {
    const char* name;
    bool free;
    bool has_ball;
    bool picked_up;
};

void PrintTo(const PickupCase& c, std::ostream* os) {
    *os << c.name;
}

class BallPickupTest : public ::testing::TestWithParam<PickupCase> {};

TEST_P(BallPickupTest, OnlyAnAttachedBallTheHandsLackIsPickedUp) {
    const PickupCase& c = GetParam();
    BallRig r;
    PlayerController& p = r.player();
    if (c.free) makeFree(r);
    p.has_ball = c.has_ball;
    p.classic_failed = true;
    r.ball().speed = 7.0f;
    r.ball().onTriggerEntered(r.collider("Player/Player_colliders/Player"));
    EXPECT_EQ(p.has_ball, c.has_ball || c.picked_up);
    EXPECT_EQ(p.classic_failed, !c.picked_up);
    EXPECT_EQ(r.ball().speed, c.picked_up ? 1.0f : 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BallPickupTest,
                         ::testing::Values(PickupCase{"Returning", false, false, true},
                                           PickupCase{"WhileFree", true, false, false},
                                           PickupCase{"AlreadyHeld", false, true, false}),
                         [](const ::testing::TestParamInfo<PickupCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BallCorridorTest, ASecondPassInsideTheWindowIsCutShortByTheFirst) {
    BallRig r;
    PlayerController& p = r.player();
    Collider& corridor = r.collider("Pasillo");
    r.ball().onTriggerEntered(corridor);
    EXPECT_FALSE(p.classic_adventage) << "only the free ball opens the window";

    makeFree(r);
    r.ball().onTriggerEntered(corridor);
    EXPECT_TRUE(p.classic_adventage);
    r.seconds(0.3f);
    r.ball().onTriggerEntered(corridor);
    r.seconds(0.25f);
    EXPECT_FALSE(p.classic_adventage) << "the first window's end clears the flag";
    p.classic_adventage = true;
    r.seconds(0.3f);
    EXPECT_FALSE(p.classic_adventage);
}

TEST(BallBigKickTest, ThreePhasesWithTheirWaits) {
    BallRig r;
    movePointerAside(r);
    PlayerController& p = r.player();
    r.ball().Hit();
    EXPECT_TRUE(r.ball().before_kick);
    EXPECT_TRUE(r.ball().free);
    EXPECT_FALSE(r.ball().active);

    // Wind-up: the player cannot steer, whatever sets it meanwhile.
    r.frames(1);
    p.can_move = true;
    r.seconds(0.3f);
    EXPECT_FALSE(p.can_move);
    EXPECT_TRUE(r.ball().before_kick);
    EXPECT_EQ(r.ballObject().parent(), nullptr);

    r.seconds(0.15f);
    EXPECT_FALSE(r.ball().before_kick);
    EXPECT_TRUE(r.ball().after_kick);
    EXPECT_EQ(r.ball().speed, 50.0f);
    EXPECT_EQ(r.ball().pos, BallMoveController::kKickFlightTarget);
    EXPECT_EQ(r.ball().distortion, -80.0f);
    EXPECT_FALSE(r.rig().follow_ball);

    // The camera follows from 0.5 s, and again for every copy of the kick sequence.
    r.seconds(0.1f);
    EXPECT_TRUE(r.rig().follow_ball);
    EXPECT_EQ(r.rig().speed, 10.0f);
    r.rig().follow_ball = false;
    r.ball().speed = 1.0f;
    r.seconds(0.1f);
    EXPECT_TRUE(r.rig().follow_ball) << "a later copy switches the camera again";
    EXPECT_EQ(r.ball().speed, 50.0f) << "a later copy sets the flight speed again";

    // Steered flight from 1.4 s; the aberration rises from 1.5 s.
    r.seconds(0.7f);  // 1.37 s
    EXPECT_FALSE(r.ball().follow_kick);
    EXPECT_EQ(r.camera().chromatic_aberration.intensity, 0.0f);
    r.seconds(0.1f);  // 1.47 s
    EXPECT_TRUE(r.ball().follow_kick);
    EXPECT_FALSE(r.ball().after_kick);
    EXPECT_FALSE(r.ball().free);
    r.seconds(0.1f);  // 1.57 s
    EXPECT_GT(r.camera().chromatic_aberration.intensity, 0.0f);
    EXPECT_EQ(r.ball().distortion_speed, 0.5f);
}

TEST(BallSteeredFlightTest, AdvancesAtControlSpeedAndStaysUnderTheTop) {
    BallSceneOptions options;
    options.can_slowmo = false;
    BallRig r(options);
    movePointerAside(r);
    BallMoveController& b = r.ball();
    b.active = false;
    b.follow_kick = true;
    r.ballObject().setParent(nullptr);

    // Straight ahead: exactly control_speed × frame time along z.
    glm::vec3 before = r.ballObject().position();
    r.frames(1);
    glm::vec3 after = r.ballObject().position();
    const float step = b.control_speed * kFrame;
    EXPECT_NEAR(after.z - before.z, step, 1e-5f);
    EXPECT_FLOAT_EQ(after.y, before.y);

    // Up on the joystick: the direction (0, 3, 1) is longer than 1, so the ball moves
    // control_speed × frame time along it, and never past 1.3.
    r.object("Canvas/FloatingJoystick").get<Joystick>().set(0.0f, 1.0f);
    before = after;
    r.frames(1);
    after = r.ballObject().position();
    EXPECT_NEAR(glm::length(after - before), step, 1e-5f);
    EXPECT_NEAR((after.y - before.y) / (after.z - before.z), 3.0f, 1e-3f);
    r.seconds(2.0f);
    EXPECT_LE(r.ballObject().position().y, 1.3f);
    EXPECT_GT(r.ballObject().position().y, 1.25f);
    // Without slow motion the ball squashes across the way it is steered.
    EXPECT_NEAR(r.ballObject().localScale().y, 0.5f, 1e-6f);
    EXPECT_EQ(r.ballObject().localScale().x, 1.0f);
}

struct SdkCase {
    int level;
    bool driven;
};

class BallLensTest : public ::testing::TestWithParam<SdkCase> {};

TEST_P(BallLensTest, TheDashPullsTheDistortionOnlyFromAndroid10AndOffAndroid) {
    BallSceneOptions options;
    options.sdk_level = GetParam().level;
    BallRig r(options);
    EXPECT_EQ(r.ball().GetSDKLevel(), GetParam().level);
    r.ball().ChangeChromatic(1);
    r.frames(1);
    // One frame of the approach at 20 per second covers a third of the way to -80.
    const float expected = GetParam().driven ? -80.0f * (20.0f * kFrame) : 0.0f;
    EXPECT_NEAR(r.camera().lens_distortion.intensity, expected, 1e-3f);
    r.ball().ChangeChromatic(0);
    EXPECT_EQ(r.ball().distortion, 0.0f);
    EXPECT_EQ(r.ball().distortion_speed, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, BallLensTest,
                         ::testing::Values(SdkCase{0, true}, SdkCase{28, false}, SdkCase{29, true}),
                         [](const ::testing::TestParamInfo<SdkCase>& info) {
                             return "Sdk" + std::to_string(info.param.level);
                         });

TEST(BallRestartTest, BackToTheStartAttachedEvenWithoutALensDistortion) {
    BallSceneOptions options;
    options.lens_distortion = false;
    BallRig r(options);
    movePointerAside(r);
    const glm::vec3 start = r.ball_start;
    r.ball().Hit();
    r.seconds(0.6f);
    r.camera().chromatic_aberration.intensity = 0.5f;
    r.ballObject().setLocalScale(glm::vec3(0.5f));
    r.ball().forward = true;

    r.ball().Restart();
    EXPECT_EQ(r.ballObject().parent(), &r.object("Player"));
    EXPECT_NEAR(glm::length(r.ballObject().position() - start), 0.0f, 1e-5f);
    EXPECT_EQ(r.camera().chromatic_aberration.intensity, 0.0f);
    EXPECT_TRUE(r.ball().active);
    EXPECT_FALSE(r.ball().free);
    EXPECT_EQ(r.ball().speed, 1.0f);
    EXPECT_EQ(r.ballObject().localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(r.ball().forward) << "the dribble direction is left as it was";
    EXPECT_TRUE(r.ball().after_kick) << "the kick phases are left as they were";
}

}  // namespace
}  // namespace golazor::test
