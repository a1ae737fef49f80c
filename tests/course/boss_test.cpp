// The boss of "Inferno": its single-precision life bar, the fire of the second phase, the face
// flash, the death's steps and the pause of 14 s before "Stats", and the refill of a full revive.

#include <gtest/gtest.h>

#include <vector>

#include "platform/prefs/preference_store.h"
#include "platform/render/animator.h"
#include "shell/custom_post_processing.h"
#include "tests/course/inferno_fixture.h"

namespace golazor::test {
namespace {

using test::InfernoRig;

struct HitCase {
    float damage;
    float start;
    // The bar after each hit; the last hit of each case kills.
    std::vector<float> bars;
    // Whether the fire burns after each hit but the last.
    std::vector<bool> fire;
};

TEST(Boss, EachHitTakesDamageOffTheBarAndOnlyExactlyZeroKills) {
    const HitCase cases[] = {
        {0.2f, 1.0f, {0.8f, 0.6f, 0.4f, 0.2f, 2.9802322e-08f, 0.0f}, {false, false, true, true, true}},
        {0.25f, 1.0f, {0.75f, 0.5f, 0.25f, 0.0f}, {false, true, true}},
        {0.25f, 0.1f, {0.0f}, {}},
    };
    for (const HitCase& c : cases) {
        InfernoRig r(c.damage);
        r.bar().value = c.start;
        for (size_t i = 0; i < c.bars.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "damage " << c.damage << ", hit " << i + 1);
            ASSERT_FALSE(r.object("Titan/Model")->get<Animator>().GetBool("Die"));
            r.titan().Hit();
            EXPECT_FLOAT_EQ(r.bar().value, c.bars[i]);
            if (i + 1 < c.bars.size()) {
                EXPECT_GT(r.bar().value, 0.0f);
                EXPECT_EQ(r.fire(), c.fire[i]);
            }
            r.steps(1);
        }
        EXPECT_TRUE(r.object("Titan/Model")->get<Animator>().GetBool("Die")) << "damage " << c.damage;
        EXPECT_EQ(r.object("EnemyLifeSlider"), nullptr);
    }
}

TEST(Boss, ARefillPutsTheFireOutUntilTheBarDropsBelowTheLineAgain) {
    InfernoRig r(0.25f);
    r.titan().Hit();
    r.titan().Hit();
    ASSERT_TRUE(r.fire());
    r.titan().Refill();
    EXPECT_EQ(r.bar().value, 1.0f);
    EXPECT_FALSE(r.fire());
    r.titan().Hit();
    EXPECT_FALSE(r.fire()) << "0.75 is phase one";
    r.titan().Hit();
    EXPECT_TRUE(r.fire());
}

TEST(Boss, TheFaceFlashesForTwoSecondsAfterAHit) {
    InfernoRig r(0.25f);
    r.titan().Hit();
    EXPECT_TRUE(r.flash());
    EXPECT_EQ(r.audio.count("Sound_monster_hit"), 1);
    r.seconds(1.9f);
    EXPECT_TRUE(r.flash());
    r.seconds(0.2f);
    EXPECT_FALSE(r.flash());
}

// The death's pause, begun on its own, takes "FaceEffect" away while a later flash still burns.
TEST(Boss, AFlashThatEndsAfterTheFaceEffectIsGoneDoesNothing) {
    InfernoRig r(0.25f);
    r.titan().Die();
    r.seconds(1.0f);
    r.titan().Hit();
    r.seconds(1.1f);
    ASSERT_EQ(r.object("FaceEffect"), nullptr);
    r.seconds(1.0f);
    EXPECT_TRUE(r.logLines("FaceEffect").empty());
}

TEST(Boss, DeathStoresTheRunClearsTheFightAndStatsFollowFourteenSecondsLater) {
    InfernoRig r(0.25f);
    r.object("Music")->get<SoundSource>().play();
    r.seconds(3.0f);
    r.bar().value = 0.25f;
    r.titan().Hit();
    EXPECT_FALSE(r.object("Main Camera")->get<CustomPostProcessing>().enabled);
    EXPECT_EQ(r.audio.count("Sound_boss_end"), 1);
    EXPECT_TRUE(r.audio.isPaused(r.object("Music")->get<SoundSource>()));
    EXPECT_FALSE(r.player().is_active);
    // The run timer counted the 3 s of the fight and the first frame.
    EXPECT_NEAR(r.prefs.getFloat("Timer"), 3.02f, 1e-3f);
    EXPECT_EQ(r.prefs.getInt("Score"), 3);
    r.steps(1);
    for (const char* gone : {"Wallflame", "DrippingFlamesCam", "EnemyLifeSlider", "Asteroids", "Canvas"})
        EXPECT_EQ(r.object(gone), nullptr) << gone;
    ASSERT_NE(r.object("BossLife"), nullptr);
    r.seconds(2.0f);
    EXPECT_EQ(r.object("BossLife"), nullptr);
    EXPECT_EQ(r.object("FaceEffect"), nullptr);
    // The face flash ended after its holder was gone, quietly.
    EXPECT_TRUE(r.logLines("not found").empty());
    r.seconds(11.9f);
    EXPECT_EQ(r.engine.scene()->name(), "Inferno");
    r.seconds(0.1f);
    EXPECT_EQ(r.engine.scene()->name(), "Stats");
}

}  // namespace
}  // namespace golazor::test
