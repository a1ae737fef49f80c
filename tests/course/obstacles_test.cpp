// The course obstacles of one section: which contacts knock the fences, the cow and the birds
// out, the impulses and the tumble, the groups' resets on "Start", the cow's gap, the trees, the
// two rushing hazards and the visual spinners.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <set>
#include <string>

#include "course/bird_controller.h"
#include "course/bird_fence_controller.h"
#include "course/cow_controller.h"
#include "course/cow_fence_controller.h"
#include "course/fence_controller.h"
#include "course/obstacle_controller.h"
#include "platform/render/animator.h"
#include "tests/course/obstacle_fixture.h"

namespace golazor::test {
namespace {

using test::obstacles::CourseRig;
using test::obstacles::course_scene::kBallY;
using test::obstacles::course_scene::kLaneZ;

// Checks run on fresh CourseRig scenes, so sound counts, ball state and knocked pieces do not leak
// from one case into the next. Most cases place one object onto another with meet() or shootAt(),
// let the engine find the contact in the following step, and then read controller flags, bodies,
// transforms and counts of played sounds. Those helpers advance time themselves: meet() runs one
// frame of 0.02 s and shootAt() two, and the expected distances and delays below count these
// frames. Behaviour that differs by contact, powerup or preference is driven from tables of cases,
// while the resets and random draws have plain tests with loops.
constexpr float kStep = CourseRig::kStep;

// Compares each component by absolute difference, so a failure shows which axis is off. Callers
// pass a wider tolerance where the value has built up over simulated frames.
void expectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// How the ball reaches an obstacle.
enum class Contact { HeldBall, LooseBall, LooseBallsOther };

// The four flags are the expected outcome for each obstacle under one contact. The table fills
// them by position and they all have the same type, so a change of order here must be made in the
// table too, as the compiler would accept a mix-up.
struct WhoCase {
    const char* name;
    Contact contact;
    bool fence_knocked;
    bool cow_knocked;
    bool bird_hit;
    bool birds_fly;
};

// GoogleTest finds this overload through the namespace of its argument and prints the case name in
// failure messages instead of raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const WhoCase& c, std::ostream* os) {
    *os << c.name;
}

// The held ball belongs at the player's feet, so here the obstacle is carried to the ball. A loose
// ball is first released far ahead by ballAway() and then put onto the obstacle, which costs one
// frame more than the other two contacts.
void touch(CourseRig& r, Contact contact, const std::string& target) {
    switch (contact) {
        case Contact::HeldBall:
            r.meet(target, "Ball");
            break;
        case Contact::LooseBall:
            r.ballAway();
            r.meet("Ball", target);
            break;
        case Contact::LooseBallsOther:
            r.meet("Balls_other", target);
            break;
    }
}

class WhoKnocksTest : public ::testing::TestWithParam<WhoCase> {};

// The fence piece takes any loose name containing "Ball", the cow and the bird only the loose
// "Ball", and the bird fence the name "Ball" alone, held at the player's feet or not.
TEST_P(WhoKnocksTest, EachMemberTestsItsOwnContactWords) {
    const WhoCase& c = GetParam();
    {
        // A new rig for each obstacle: a contact moves the ball or the obstacle, and the exact
        // sound counts need to start from zero.
        CourseRig r;
        touch(r, c.contact, "Fence_piece");
        EXPECT_EQ(r.get<FenceController>("Fence_piece").active, c.fence_knocked) << "fence";
        EXPECT_EQ(r.played("Sound_break"), c.fence_knocked ? 1 : 0);
        EXPECT_EQ(r.body("Fence_piece").constraints, c.fence_knocked ? 0 : RigidBody::kFreezeAll);
    }
    {
        CourseRig r;
        touch(r, c.contact, "Cow_fence/Cow");
        EXPECT_EQ(r.get<CowController>("Cow_fence/Cow").active, c.cow_knocked) << "cow";
        EXPECT_EQ(r.played("Sound_hit"), c.cow_knocked ? 1 : 0);
    }
    {
        CourseRig r;
        touch(r, c.contact, "Bird");
        // A hit is read from the bird's own model being hidden; the falling copy that replaces it
        // is covered by BirdHitTest.
        EXPECT_EQ(!r.object("Bird/Bird_model").activeSelf(), c.bird_hit) << "bird";
    }
    {
        CourseRig r;
        touch(r, c.contact, "Bird_fence");
        EXPECT_EQ(r.object("Bird_fence/Bird_parent/Flying").activeSelf(), c.birds_fly) << "bird fence";
        EXPECT_EQ(r.object("Bird_fence/Bird_parent/Perched").activeSelf(), !c.birds_fly);
        for (const char* bird : {"Bird1", "Bird2", "Bird3"})
            EXPECT_EQ(r.get<Animator>(std::string("Bird_fence/") + bird + "/Bird_body").GetTrigger("fly"),
                      c.birds_fly);
    }
}

// The flags run fence, cow, bird, bird fence. Only the bird fence reacts to the held ball, and
// only the fence piece to "Balls_other".
INSTANTIATE_TEST_SUITE_P(Contacts, WhoKnocksTest,
                         ::testing::Values(WhoCase{"HeldBall", Contact::HeldBall, false, false, false, true},
                                           WhoCase{"LooseBall", Contact::LooseBall, true, true, true, true},
                                           WhoCase{"LooseBallsOther", Contact::LooseBallsOther, true, false,
                                                   false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ImpulseCase {
    const char* name;
    const char* target;
    const char* ball_powerup;
    glm::vec3 velocity;  // impulse / mass 1
};

void PrintTo(const ImpulseCase& c, std::ostream* os) {
    *os << c.name;
}

class KnockAwayTest : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P(KnockAwayTest, TheBodyIsFreedAndPushedOnce) {
    // The velocity is read right after the contact frame, before gravity shows in it. One frame
    // later gravity has taken 9.81 * 0.02 = 0.1962 from y, so a plain fence goes from 10 to about
    // 9.804; a second push would add another 10.
    const ImpulseCase& c = GetParam();
    CourseRig r;
    r.shootAt(c.target, c.ball_powerup);
    RigidBody& body = r.body(c.target);
    EXPECT_EQ(body.constraints, RigidBody::kFreezeNone);
    expectVec(body.velocity(), c.velocity);
    // Free, the piece flies on under gravity; the next step pushes no more.
    r.steps(1);
    expectVec(body.velocity(), c.velocity + glm::vec3(0.0f, -9.81f * kStep, 0.0f), 1e-3f);
}

// A bomb gives the fence and the cow the same push, while a plain ball drives the cow forward with
// half the fence's z.
INSTANTIATE_TEST_SUITE_P(
    Impulses, KnockAwayTest,
    ::testing::Values(ImpulseCase{"Fence", "Fence_piece", "", {0.0f, 10.0f, 10.0f}},
                      ImpulseCase{"FenceBomb", "Fence_piece", "bomb", {0.0f, 16.0f, 20.0f}},
                      ImpulseCase{"Cow", "Cow_fence/Cow", "", {0.0f, 10.0f, 5.0f}},
                      ImpulseCase{"CowBomb", "Cow_fence/Cow", "bomb", {0.0f, 16.0f, 20.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The turn between two rotations, as degrees about an axis with a non-negative angle.
glm::vec4 turnBetween(const glm::quat& before, const glm::quat& after) {
    // Multiplying by the inverse on the right gives the turn in world axes. A quaternion and its
    // negation are the same rotation, so a negative w is flipped to get the shorter turn of at
    // most 180 degrees; the direction then shows in the sign of the axis.
    glm::quat turn = after * glm::inverse(before);
    if (turn.w < 0.0f) turn = -turn;
    const glm::vec3 axis = glm::axis(turn);
    return {axis, glm::degrees(glm::angle(turn))};
}

// The rate is always given as positive and the direction lies in the axis, matching what
// turnBetween() returns: a turn backwards about x is written as axis -1, not as a negative rate.
struct SpinCase {
    const char* name;
    const char* path;
    glm::vec3 axis;
    float degrees_per_second;
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class SpinTest : public ::testing::TestWithParam<SpinCase> {};

// Ten frames of 0.02 s at half time scale: a tenth of a second of scaled time.
TEST_P(SpinTest, TurnsInPlaceAtItsRateOfScaledTime) {
    const SpinCase& c = GetParam();
    CourseRig r;
    // The fence piece tumbles only after being knocked away, so it is shot first; the other two
    // spin by themselves.
    if (std::string(c.path) == "Fence_piece") r.shootAt(c.path);
    SceneObject& spun = r.object(c.path);
    r.engine.time().setTimeScale(0.5f);
    // One frame passes at the new time scale before the starting rotation is read, so all ten
    // measured frames come after the change.
    r.steps(1);
    const glm::quat before = spun.rotation();
    const glm::vec3 x_before = spun.position();
    r.steps(10);
    // The w of this vector is the angle in degrees, not a quaternion part. Over 0.1 s of scaled
    // time the expected turns are 50, 9 and 4.5 degrees, well below the 180 at which turnBetween()
    // would report the opposite axis.
    const glm::vec4 turn = turnBetween(before, spun.rotation());
    expectVec(glm::vec3(turn), c.axis, 1e-3f);
    EXPECT_NEAR(turn.w, c.degrees_per_second * 0.1f, 1e-2f);
    // About its own position: the spinners stay where they are.
    if (std::string(c.path) != "Fence_piece") expectVec(spun.position(), x_before);
}

INSTANTIATE_TEST_SUITE_P(Rates, SpinTest,
                         ::testing::Values(SpinCase{"Tumble", "Fence_piece", {-1.0f, 0.0f, 0.0f}, 500.0f},
                                           SpinCase{"RotateObject", "Spinner", {0.0f, -1.0f, 0.0f}, 90.0f},
                                           SpinCase{"ImageRotate", "Wheel", {0.0f, 0.0f, 1.0f}, 45.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks that a piece is back in its unknocked state. The position is compared in the parent's
// space, so it holds even when the whole group has been carried to the pass marker. The cow is
// checked here as well although its scene entry has only a CowController, so this relies on that
// being found as a FenceController.
void expectAtRest(CourseRig& r, const std::string& path, const glm::vec3& local) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(r.get<FenceController>(path).active);
    EXPECT_EQ(r.object(path).tag(), "Obstacle");
    EXPECT_TRUE(r.object(path).activeSelf());
    RigidBody& body = r.body(path);
    EXPECT_EQ(body.constraints, RigidBody::kFreezeAll);
    expectVec(body.velocity(), glm::vec3(0.0f));
    expectVec(r.object(path).localPosition(), local);
    const glm::quat rotation = r.object(path).localRotation();
    // A rotation with w of 1 or -1 is no rotation at all, hence the absolute value.
    EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-5f);
}

TEST(BirdFenceTest, StartPutsTheFencesBackAndRearmsTheBirdsWhoStayFlown) {
    CourseRig r;
    r.shootAt("Bird_fence/Fences/Fence0");
    ASSERT_TRUE(r.get<FenceController>("Bird_fence/Fences/Fence0").active);
    // One piece is knocked away and the other switched off by hand, so the reset has to undo both
    // kinds of change.
    r.object("Bird_fence/Fences/Fence1").setActive(false);
    r.shootAt("Bird_fence");
    ASSERT_TRUE(r.object("Bird_fence/Bird_parent/Flying").activeSelf());
    // Leaves time for the delayed first cry, which the count of 1 further down depends on.
    r.seconds(0.5f);

    // The group is carried to the marker behind the player. Its pieces must return to local x 2
    // and 3, where the scene placed them.
    r.meet("Bird_fence", "Start");
    r.steps(1);
    expectAtRest(r, "Bird_fence/Fences/Fence0", {2.0f, 0.0f, 0.0f});
    expectAtRest(r, "Bird_fence/Fences/Fence1", {3.0f, 0.0f, 0.0f});
    EXPECT_TRUE(r.object("Bird_fence/Bird_parent/Flying").activeSelf());
    EXPECT_FALSE(r.object("Bird_fence/Bird_parent/Perched").activeSelf());

    // Armed again: the next ball sends them off with another cry.
    ASSERT_EQ(r.played("Sound_bird_joputa"), 1);
    r.shootAt("Bird_fence");
    r.seconds(0.4f);
    EXPECT_EQ(r.played("Sound_bird_joputa"), 2);
}

// Pairs the sounds expected under one value of the "Censured" preference with those that must stay
// silent. The suite gives no name function, so its cases are listed by index, 0 and 1, which here
// equal the preference value.
struct CensuredCase {
    int censured;
    const char* cry;
    const char* other_cry;
    const char* scream;
    const char* other_scream;
};

class CensuredTest : public ::testing::TestWithParam<CensuredCase> {};

TEST_P(CensuredTest, TheBirdsCryAfterAMomentAndScreamOnlyInsideTheirBand) {
    const CensuredCase& c = GetParam();
    CourseRig r({}, c.censured);
    r.shootAt("Bird_fence");
    // Fourteen frames after the contact are 0.28 s, just short of the delay; two more make 0.32 s,
    // just past it.
    r.steps(14);
    EXPECT_EQ(r.played(c.cry), 0) << "the cry waits 0.3 s";
    r.steps(2);
    EXPECT_EQ(r.played(c.cry), 1);
    EXPECT_EQ(r.played(c.other_cry), 0);

    // The screaming bird: world z strictly between 14 and 15.
    SceneObject& bird = r.object("Screamer");
    // Both edges of the band are tried as well as its middle: 14 and 15 must add no scream, 14.5
    // must give exactly one.
    bird.setPosition({60.0f, kBallY, 14.0f});
    r.steps(2);
    EXPECT_EQ(r.played(c.scream), 0);
    bird.setPosition({60.0f, kBallY, 14.5f});
    // The bird without can_scream is put into the same band, so the final sum over both scream
    // sounds would exceed 1 if it joined in.
    r.object("Bird").setPosition({50.0f, kBallY, 14.5f});
    r.steps(25);
    EXPECT_EQ(r.played(c.scream), 1) << "a scream still playing is not restarted";
    bird.setPosition({60.0f, kBallY, 15.0f});
    r.seconds(1.5f);
    EXPECT_EQ(r.played(c.scream), 1);
    EXPECT_EQ(r.played(c.other_scream), 0);
    EXPECT_EQ(r.played("Sound_bird_attack") + r.played("Sound_bird_attack2"), 1)
        << "the bird without can_scream stays quiet";
}

INSTANTIATE_TEST_SUITE_P(Versions, CensuredTest,
                         ::testing::Values(CensuredCase{0, "Sound_bird_joputa", "Sound_bird_joputa2",
                                                        "Sound_bird_attack", "Sound_bird_attack2"},
                                           CensuredCase{1, "Sound_bird_joputa2", "Sound_bird_joputa",
                                                        "Sound_bird_attack2", "Sound_bird_attack"}));

// The impulse is divided by the copy's own mass in the test, so unlike ImpulseCase this table does
// not assume a mass of 1.
struct BirdHitCase {
    const char* name;
    const char* ball_powerup;
    const char* copy;
    float yaw;
    glm::vec3 impulse;
    const char* cry;
    int hit_sounds;
};

void PrintTo(const BirdHitCase& c, std::ostream* os) {
    *os << c.name;
}

class BirdHitTest : public ::testing::TestWithParam<BirdHitCase> {};

TEST_P(BirdHitTest, AHitCopyFallsAwayForTwoSecondsInTheBirdsPlace) {
    const BirdHitCase& c = GetParam();
    CourseRig r;
    // Raised to y 2 so that the copy's expected height of 1 differs clearly from the bird's; x and
    // z must be the same.
    r.object("Bird").setPosition({50.0f, 2.0f, kLaneZ});
    r.shootAt("Bird", c.ball_powerup);
    EXPECT_FALSE(r.object("Bird/Bird_model").activeSelf());
    SceneObject* copy = r.scene().tryFind(c.copy);
    ASSERT_NE(copy, nullptr);
    expectVec(copy->position(), {50.0f, 1.0f, kLaneZ});
    const glm::quat expected = glm::angleAxis(glm::radians(c.yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    // The dot product of two equal rotations is 1 or -1 depending on the quaternions' signs, so
    // only its size counts.
    EXPECT_NEAR(std::abs(glm::dot(copy->rotation(), expected)), 1.0f, 1e-5f);
    const RigidBody& body = copy->get<RigidBody>();
    expectVec(body.velocity(), c.impulse / body.mass);
    EXPECT_EQ(r.played(c.cry), 1);
    EXPECT_EQ(r.played("Sound_hit"), c.hit_sounds);

    // Brackets the two seconds: at 1.9 s the copy must still exist, at 2.1 s it must be gone and
    // the bird's model shown again. The copy's pointer and body are not used after this wait.
    r.seconds(1.9f);
    EXPECT_NE(r.scene().tryFind(c.copy), nullptr);
    r.seconds(0.2f);
    EXPECT_EQ(r.scene().tryFind(c.copy), nullptr);
    EXPECT_TRUE(r.object("Bird/Bird_model").activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Shots, BirdHitTest,
    ::testing::Values(
        BirdHitCase{"Plain", "", "Bird_hit", 180.0f, {0.0f, 0.0f, 2.0f}, "Sound_bird_damage", 1},
        BirdHitCase{"Bomb", "bomb", "Bird_burnt", -90.0f, {0.0f, 5.0f, 2.0f}, "Sound_chicken_fire", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The gap is fence piece 2 or 3, never another; the cow's place depends on the gap alone.
TEST(CowFenceTest, EveryPassDrawsGapTwoOrThreeAndPutsTheCowThere) {
    // Of the forty passes, numbers 0, 10, 20 and 30 go through the real contact with "Start"; the
    // others call Restart() directly, and its result is checked without running a frame.
    CourseRig r;
    std::set<int> gaps;
    for (int pass = 0; pass < 40; ++pass) {
        if (pass % 10 == 0) {
            // Now and then by the real pass marker, with the cow knocked away before.
            r.object("Cow_fence").setPosition({20.0f, kBallY, kLaneZ});
            // An earlier pass of this kind left the group on the marker, so it spends a frame back
            // in its lane before the cow is shot and the marker is met again.
            r.steps(1);
            r.shootAt("Cow_fence/Cow");
            r.meet("Cow_fence", "Start");
        } else {
            r.get<CowFenceController>("Cow_fence").Restart();
        }
        SceneObject& pieces = r.object("Cow_fence/Fences");
        // The gap is the one fence piece that is switched off. Starting from -1 makes both a
        // second gap and a missing gap fail.
        int gap = -1;
        for (int i = 0; i < pieces.childCount(); ++i) {
            if (pieces.child(i).activeSelf()) continue;
            EXPECT_EQ(gap, -1) << "one gap only";
            gap = i;
        }
        ASSERT_TRUE(gap == 2 || gap == 3) << "gap " << gap;
        gaps.insert(gap);
        // The cow's place is local to the group: x is -3.44 for gap 2 and -1.17 for gap 3, with y
        // and z unchanged. On the passes through "Start" this also proves that the knocked cow was
        // restored.
        expectAtRest(
            r, "Cow_fence/Cow",
            gap == 2 ? glm::vec3(-3.44f, -0.2745237f, -1.83f) : glm::vec3(-1.17f, -0.2745237f, -1.83f));
    }
    EXPECT_EQ(gaps, (std::set<int>{2, 3}));
}

// The cow is brought to the player, and at least one moo is required rather than an exact number.
// The hit sound and the active flag show that this contact does not count as a knock.
TEST(CowTest, MoosAtThePlayerWithoutBeingKnocked) {
    CourseRig r;
    r.meet("Cow_fence/Cow", "Player");
    EXPECT_GE(r.played("Sound_cow"), 1);
    EXPECT_FALSE(r.get<CowController>("Cow_fence/Cow").active);
    EXPECT_EQ(r.played("Sound_hit"), 0);
}

TEST(TreesTest, StartGivesEachTreeANewXInsideTheVergeKeepingYAndZ) {
    CourseRig r;
    std::set<float> xs;
    for (int pass = 0; pass < 5; ++pass) {
        if (pass > 0) {
            // The marker is moved to the trees rather than the trees to the marker, because the
            // checks read world positions and moving the group would shift them. The marker then
            // goes back behind the player so that the next pass makes a new contact.
            r.meet("Start", "Trees");
            r.object("Start").setPosition({0.0f, 0.0f, -60.0f});
            r.steps(1);
        }
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 at = r.object("Trees").child(i).position();
            EXPECT_GE(at.x, -3.1f);
            EXPECT_LE(at.x, 1.1f);
            EXPECT_FLOAT_EQ(at.y, 0.5f + static_cast<float>(i));
            xs.insert(at.x);
        }
    }
    // Five passes over three trees collect 15 values, the first pass before any contact with
    // "Start". At least 11 must differ, which leaves room for a few repeats but fails if the trees
    // keep their places.
    EXPECT_GT(xs.size(), 10u) << "every pass draws anew";
}

struct HazardCase {
    const char* name;
    const char* path;
    float speed;
    bool ball_resets;
};

void PrintTo(const HazardCase& c, std::ostream* os) {
    *os << c.name;
}

class HazardTest : public ::testing::TestWithParam<HazardCase> {};

TEST_P(HazardTest, RushesAtItsOwnSpeedAndGoesBackWhereItBegan) {
    const HazardCase& c = GetParam();
    CourseRig r;
    // The course's speed factor does not drive the hazards.
    r.get<ObstacleController>("Obstacles").multiplier = 2.5f;
    SceneObject& hazard = r.object(c.path);
    // Where the scene put it; the frame that switched the section on moved it once already.
    const float z0 = 40.0f;
    r.seconds(0.5f);
    // The 25 frames here and the one in the rig's constructor make 26 * 0.02 = 0.52 s, so the
    // alert stands at 40 - 5.2 = 34.8 and the flames at 40 - 3.64 = 36.36.
    EXPECT_NEAR(hazard.position().z, z0 - c.speed * 0.52f, 1e-3f);
    EXPECT_FLOAT_EQ(hazard.position().x, c.name == std::string("Alert") ? 80.0f : 90.0f);

    const float before_ball = hazard.position().z;
    r.shootAt(c.path);
    // A hazard sent back by the ball returns to 40 and still moves in that frame, so the alert
    // ends at 39.8. The flames ignore the ball and just advance through the two frames of
    // shootAt(), from 36.36 to 36.08.
    const float after_ball = c.ball_resets ? z0 - c.speed * kStep : before_ball - c.speed * 2 * kStep;
    EXPECT_NEAR(hazard.position().z, after_ball, 1e-3f);

    // The pass marker sends both hazards back, whatever the ball did: one frame after the return
    // the alert is at 39.8 and the flames at 39.86.
    r.meet(c.path, "Start");
    EXPECT_NEAR(hazard.position().z, z0 - c.speed * kStep, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Members, HazardTest,
                         ::testing::Values(HazardCase{"Alert", "Alert", 10.0f, true},
                                           HazardCase{"Wallflame", "Flames", 7.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace golazor::test
