// The asteroids of "Inferno": the throw, the roll towards the player, the flight back into the
// boss's face after a kick, the heart asteroid of the first slot and the finale of the killing shot.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "classic/camera_controller.h"
#include "course/wallflame_controller.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/transform.h"
#include "tests/course/inferno_fixture.h"

namespace golazor::test {
namespace {

using test::InfernoRig;

// Takes asteroids through their cycle: thrown, rolling towards the player, kicked back, hitting
// the boss and thrown again. `InfernoRig` hands over the contacts with the ball, the boss and the
// start on request, so a test need not wait for a whole flight. Its first argument is the damage
// of one hit, its second the camera view. Asteroids 1 and 4 take turns in the first slot, 4 being
// the one with the heart. Lives and the bar's value are set before the contact whose outcome
// depends on them.
constexpr float kGravity = -9.81f;

TEST(Asteroids, EachThrowStartsHighOrLowWithADrawnMassAndImpulse) {
    InfernoRig r;
    const glm::vec3 start{3.0f, 12.0f, 40.0f};
    std::set<float> heights;
    std::set<int> downs, sides;
    for (int i = 0; i < 200; ++i) {
        r.asteroidController(3).Impulse();
        const glm::vec3 p = r.asteroid(3).position();
        ASSERT_EQ(p.x, start.x);
        ASSERT_EQ(p.z, start.z);
        heights.insert(p.y);
        const float mass = r.body(3).mass;
        ASSERT_GE(mass, 1.0f);
        ASSERT_LE(mass, 1.2f);
        EXPECT_EQ(r.asteroid(3).tag(), "Obstacle");
        r.steps(1);
        // One step after the impulse: its velocity change plus one step of gravity.
        const glm::vec3 v = r.body(3).velocity();
        // Works back from velocity to impulse: take off one step of gravity, then multiply by the
        // mass. A draw of -18 at mass 1.2 gives -15 plus gravity's -0.196, and (-15.196 + 0.196) *
        // 1.2 is -18 again. This holds only if a throw also clears the speed left from the
        // previous one. Rounding absorbs the float error.
        downs.insert(static_cast<int>(std::lround((v.y - kGravity * InfernoRig::kStep) * mass)));
        sides.insert(static_cast<int>(std::lround(v.x * mass)));
    }
    // The sets must match exactly, so each value has to turn up at least once and no other may;
    // 200 throws make a missing one practically impossible.
    EXPECT_EQ(heights, (std::set<float>{1.0f, 12.0f}));
    EXPECT_EQ(downs, (std::set<int>{-20, -19, -18, -17, -16}));
    EXPECT_EQ(sides, (std::set<int>{-2, -1, 0, 1}));
}

TEST(Asteroids, AHeldBallDoesNothingAndAKickedOneSendsItIntoTheBossesFace) {
    InfernoRig r(0.25f);
    r.steps(5);
    const glm::vec3 before = r.asteroid(2).position();
    r.touchBall(2, false);
    r.steps(1);
    EXPECT_EQ(r.audio.count("Sound_explode1"), 0);
    EXPECT_LT(r.asteroid(2).position().z, before.z) << "still rolling towards the player";
    EXPECT_LT(r.asteroid(2).position().y, before.y) << "and falling";

    r.touchBall(2, true);
    EXPECT_EQ(r.audio.count("Sound_explode1"), 1);
    // With its position frozen the body is no longer carried by physics, and the flight to the
    // boss moves it instead.
    EXPECT_EQ(r.body(2).constraints, RigidBody::kFreezePosition);
    const glm::vec3 target = r.aboveHead();
    const float left = glm::distance(r.asteroid(2).position(), target);
    // Ten steps are 0.2 s, and at 20 units per second the asteroid comes 4 units closer to its
    // target.
    r.steps(10);
    // One step of gravity still acts before the frozen axes take hold.
    EXPECT_NEAR(glm::distance(r.asteroid(2).position(), target), left - 20.0f * 0.2f, 0.05f);

    // The contact is handed over early, without waiting for the flight to end. One hit of 0.25
    // takes the full bar to 0.75.
    r.reachTitan(2);
    EXPECT_FLOAT_EQ(r.bar().value, 0.75f);
    r.reachTitan(2);
    EXPECT_FLOAT_EQ(r.bar().value, 0.75f) << "one hit per throw";
    // Four steps are 0.08 s, just short of the 0.1 s pause; two more make 0.12 s and pass it. The
    // tolerance on z allows for the little it has rolled since the new throw.
    r.steps(4);
    EXPECT_GT(r.asteroid(2).position().z, 42.0f) << "still up at the boss";
    r.steps(2);
    EXPECT_NEAR(r.asteroid(2).position().z, 40.0f, 0.25f) << "thrown again 0.1 s later";
    EXPECT_EQ(r.body(2).constraints, RigidBody::kFreezeNone);
}

TEST(Asteroids, TheHeartAsteroidReleasesTheHeartOnlyForAPlayerOnHisLastLife) {
    for (int lives : {2, 1}) {
        InfernoRig r;
        r.player().life_total = lives;
        r.sendHeartAsteroid();
        r.steps(1);
        r.touchBall(4, true);
        // The two waits bracket the release: nothing at 2.1 s after the kick, the heart out by 2.3
        // s. With two lives it stays at its resting place, y = -10.
        r.seconds(2.1f);
        EXPECT_FALSE(r.heart().active) << lives;
        r.seconds(0.2f);
        EXPECT_EQ(r.heart().active, lives == 1) << lives;
        EXPECT_EQ(r.object("Heart")->position() == glm::vec3(0.0f, -10.0f, 0.0f), lives == 2) << lives;
        EXPECT_EQ(r.asteroid(4).find("Effect").child(0).activeSelf(), lives == 2);
    }
}

TEST(Asteroids, TheSpentHeartAsteroidIsParkedTurnedForTheHighView) {
    for (int cam : {1, 2}) {
        InfernoRig r(0.2f, cam);
        r.player().life_total = 1;
        r.sendHeartAsteroid();
        r.steps(1);
        r.touchBall(4, true);
        // Checked in the frame of the parking: the flight to the boss goes on from there.
        for (int i = 0; i < 200 && r.asteroid(4).find("Rock").child(0).activeSelf(); ++i) r.steps(1);
        EXPECT_FALSE(r.asteroid(4).find("Rock").child(0).activeSelf()) << cam;
        EXPECT_EQ(r.asteroid(4).position(), glm::vec3(0.0f, 0.0f, -9.0f)) << cam;
        // The high view, camera 2, needs a pitch of 90 degrees. A quaternion and its negative are
        // the same rotation, hence the absolute value of the dot product.
        const glm::quat expected = quatFromEuler({cam == 1 ? 0.0f : 90.0f, 0.0f, 0.0f});
        EXPECT_NEAR(std::abs(glm::dot(r.asteroid(4).rotation(), expected)), 1.0f, 1e-5f) << cam;
    }
}

TEST(Asteroids, TheFirstSlotDrawsTheHeartAsteroidOnlyOnTheLastLifeWithNoHeartInFlight) {
    struct Case {
        int lives;
        bool heart_flying;
        bool may_come;
    };
    for (const Case c : {Case{1, false, true}, Case{1, true, false}, Case{2, false, false}}) {
        InfernoRig r;
        r.player().life_total = c.lives;
        r.heart().active = c.heart_flying;
        int came = 0;
        for (int i = 0; i < 60; ++i) {
            // Whichever of the two holds the slot is the one sent to the start, as that arrival is
            // what draws the next runner.
            const int runner = r.asteroid(4).activeSelf() ? 4 : 1;
            r.reachStart(runner);
            // A newly active asteroid starts in the next frame.
            r.steps(1);
            const bool heart_asteroid = r.asteroid(4).activeSelf();
            ASSERT_NE(heart_asteroid, r.asteroid(1).activeSelf());
            if (heart_asteroid) {
                ++came;
                EXPECT_TRUE(r.asteroid(4).find("Rock").child(0).activeSelf());
            }
        }
        if (c.may_come) {
            // An even draw would give about 30 of 60 with a standard deviation near 4, so these
            // limits leave wide room and still catch a draw that nearly always goes one way.
            EXPECT_GT(came, 10);
            EXPECT_LT(came, 50);
        } else {
            EXPECT_EQ(came, 0) << c.lives << " lives";
        }
        r.reachStart(2);
        EXPECT_EQ(r.asteroid(2).position().z, 40.0f) << "any asteroid is thrown again";
    }
}

TEST(Asteroids, TheKillingShotStartsTheFinaleWhileAnotherIsStillOnItsWay) {
    InfernoRig r(0.2f);
    // Both must be playing beforehand, or there would be nothing for the finale to pause.
    r.object("Music")->get<SoundSource>().play();
    r.object("Sound_burn")->get<SoundSource>().play();
    // Two hits of 0.2 are left. Kicking two asteroids at this point must not start the finale,
    // although together they would kill: time still runs at 1 after both kicks.
    r.bar().value = 0.4f;
    r.touchBall(1, true);
    r.touchBall(2, true);
    EXPECT_EQ(r.engine.time().timeScale(), 1.0f);
    r.reachTitan(1);
    ASSERT_FLOAT_EQ(r.bar().value, 0.2f);
    // Makes sure the second asteroid still exists, so that its absence further down is the
    // finale's doing.
    ASSERT_NE(r.object("Asteroids/Asteroid2"), nullptr);

    // The bar stands at 0.2, exactly one hit, so this kick is the killing one. The finale starts
    // at the kick, not at the impact, and the checks up to the next step see its effects in the
    // same frame.
    r.touchBall(3, true);
    EXPECT_FALSE(r.player().is_active);
    EXPECT_FALSE(r.player().in_flames);
    EXPECT_TRUE(r.player().is_dead);
    EXPECT_TRUE(r.player().stamina_full);
    EXPECT_FALSE(r.object("Pointer")->child(0).activeSelf());
    EXPECT_FALSE(r.object("Wallflame")->get<WallflameController>().enabled);
    EXPECT_EQ(r.object("Main Camera")->get<CameraController>().follow_obj, &r.asteroid(3));
    EXPECT_FALSE(r.asteroidController(2).enabled);
    EXPECT_EQ(r.audio.count("Sound_wind"), 1);
    EXPECT_TRUE(r.audio.isPaused(r.object("Music")->get<SoundSource>()));
    EXPECT_TRUE(r.audio.isPaused(r.object("Sound_burn")->get<SoundSource>()));
    r.steps(1);
    for (const char* gone : {"Asteroids/Asteroid1", "Asteroids/Asteroid2", "Pointer_final", "Player/Life"})
        EXPECT_EQ(r.object(gone), nullptr) << gone;
    EXPECT_GT(r.engine.time().timeScale(), 1.0f) << "the camera's chase speeds time up";

    // The boss's death is checked only after the impact, the last stage of the finale.
    r.reachTitan(3);
    EXPECT_TRUE(r.object("Titan/Model")->get<Animator>().GetBool("Die"));
}

}  // namespace
}  // namespace golazor::test
