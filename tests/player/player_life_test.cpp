// The player's hearts: damage with its cool-down, burning, the death in slow motion and the
// game-over focus, the power-ups, the two revives with their timelines, the round restart and
// the statistics stored per mode.

#include <gtest/gtest.h>

#include "ads/spotreel_interstitial_controller.h"
#include "ads/spotreel_rewarded_controller.h"
#include "course/slider_classic_controller.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "shell/game_controller.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

// Drives a rig with a player through contacts, deaths, revives and power-ups, then reads the
// outcome from the player, the scene objects, the sounds and the preferences. Each rig is built
// inside its test or loop pass, so hearts, time scale and stored numbers start afresh. The time
// given to r.seconds is real time, so in slow motion the game's own timers advance by less than
// the number written. Delays are mostly checked in pairs, a little before and a little after the
// expected moment, and the steps of such a test therefore add up and cannot be reordered.
const glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
const glm::vec4 kWhite{1.0f};

// Takes the player's three hearts with obstacle contacts out of each other's cool-down.
void kill(PlayerRig& r) {
    for (int i = 0; i < 3; ++i) {
        // The gap must exceed the half-second cool-down, or the second and third contacts would be
        // refused and the player would survive. There is no wait after the last contact, so
        // callers can time the death from the moment this returns.
        if (i > 0) r.seconds(0.6f);
        r.touch("Rock");
    }
}

// Returns null while no control holds the focus, which the death test relies on before the game
// stops.
Selectable* focused(PlayerRig& r) {
    return focusedControl(r.scene());
}

TEST(PlayerDamageTest, TwoContactsWithinHalfASecondCostOneHeart) {
    PlayerRig r;
    PlayerController& p = r.player();
    r.touch("Rock");
    EXPECT_EQ(p.life_total, 2);
    // Hearts are indexed from 0 and empty from the highest index down: going from 3 to 2 changes
    // heart 2, going from 2 to 1 changes heart 1.
    EXPECT_EQ(r.heart(2), "heart_less");
    EXPECT_EQ(r.heart(1), "heart_full");
    EXPECT_EQ(r.device.vibrations(), 1);
    r.seconds(0.3f);
    r.touch("Rock");
    EXPECT_EQ(p.life_total, 2);
    EXPECT_EQ(r.device.vibrations(), 1) << "the cool-down refuses the whole hit";
    // This contact comes 0.6 s after the hit that counted but only 0.3 s after the refused one. It
    // has to cost a heart, which shows that a refused contact does not start the cool-down again.
    r.seconds(0.3f);
    r.touch("Rock");
    EXPECT_EQ(p.life_total, 1);
    EXPECT_EQ(r.heart(1), "heart_less");
}

TEST(PlayerDamageTest, ContactsByNameAndTag) {
    PlayerRig r;
    PlayerController& p = r.player();
    // A flame wall sets the player on fire; touched again while burning it only hurts when it is
    // tagged as an obstacle.
    r.touch("Wallflame");
    EXPECT_TRUE(p.in_flames);
    EXPECT_EQ(p.life_total, 3);
    r.touch("Wallflame");
    EXPECT_EQ(p.life_total, 3);
    // The two earlier contacts cost no heart, so no cool-down is running and the tagged wall can
    // hurt at once.
    r.object("Wallflame").setTag("Obstacle");
    r.touch("Wallflame");
    EXPECT_EQ(p.life_total, 2);
    // An obstacle knocked out by the ball is harmless while untagged.
    r.seconds(0.6f);
    r.object("Rock").setTag("Untagged");
    r.touch("Rock");
    EXPECT_EQ(p.life_total, 2);
}

TEST(PlayerDamageTest, AHitClosesAimMode) {
    PlayerRig r;
    r.player().TogglePointer();
    r.touch("Rock");
    EXPECT_FALSE(r.player().show_pointer);
    EXPECT_FALSE(r.pointer().active);
}

TEST(PlayerDeathTest, TheLastHeartStopsTheGameInSlowMotionWithTheFocusOnTheOffer) {
    PlayerRig r;
    PlayerController& p = r.player();
    // Burning is switched on beforehand to show that death puts the fire out, and with a single
    // heart left one contact is enough to kill.
    p.in_flames = true;
    p.life_total = 1;
    r.touch("Rock");
    EXPECT_TRUE(p.is_dead);
    EXPECT_FALSE(p.is_active);
    EXPECT_FALSE(p.in_flames);
    EXPECT_EQ(p.life_total, 0);
    EXPECT_EQ(r.heart(0), "heart_less");
    EXPECT_FLOAT_EQ(r.timeScale(), 0.2f);
    EXPECT_TRUE(r.shown("Gameover/Info")) << "the panel shows at once";
    EXPECT_TRUE(r.animator().GetBool("Die"));
    EXPECT_EQ(r.camera().bloom.intensity, 20.0f);
    EXPECT_EQ(r.played("Sound_die"), 1);
    EXPECT_FLOAT_EQ(r.sound("Music").pitch, 0.7f);
    EXPECT_FALSE(r.rig().is_shaking) << "no shake and no roll at death";
    EXPECT_EQ(r.activeShape(), 0);
    EXPECT_FALSE(r.object("SpotreelRewarded").get<SpotreelRewardedController>().inactive);
    EXPECT_FALSE(r.object("SpotreelInterstitial").get<SpotreelInterstitialController>().inactive);

    // 0.1 s of scaled time is 0.5 s of real time at 0.2.
    r.seconds(0.46f);
    EXPECT_FLOAT_EQ(r.timeScale(), 0.2f);
    EXPECT_EQ(focused(r), nullptr);
    r.seconds(0.06f);
    EXPECT_EQ(r.timeScale(), 0.0f);
    EXPECT_EQ(focused(r), &r.object("ButtonOneLife").get<Button>());

    // Dead: contacts count for nothing.
    r.object("Rock").setTag("Obstacle");
    r.touch("Rock");
    r.touch("Wallflame");
    EXPECT_EQ(r.device.vibrations(), 1);
    EXPECT_FALSE(p.in_flames);
}

TEST(PlayerDeathTest, WithTheOfferUsedTheFocusGoesToRestart) {
    PlayerRig r;
    // Puts the offer in the state that a one-heart revive leaves behind, where its button can no
    // longer take the focus.
    r.object("OneLife").child(0).setActive(false);
    kill(r);
    r.seconds(0.52f);
    EXPECT_EQ(r.timeScale(), 0.0f);
    EXPECT_EQ(focused(r), &r.object("ButtonRestart").get<Button>());
}

TEST(PlayerDeathTest, StatisticsAtDeathOnlyInEndless) {
    // The same death runs in both modes, so the only difference in the stored numbers comes from
    // the mode.
    for (const char* mode : {"Endless", "Inferno"}) {
        PlayerSceneOptions o;
        o.mode = mode;
        PlayerRig r(o);
        // 77 differs from any score this test sets: reading it back later means nothing was
        // written, while reading 5 means it was overwritten.
        r.prefs.setInt("Score", 77);
        r.player().score = 5.0f;
        r.object("GameController").get<GameController>().timer = 20.0f;
        // Compared as a std::string because == on two const char pointers would compare addresses
        // and not the text.
        const bool endless = std::string(mode) == "Endless";
        if (endless) r.givePowerup("bomb");
        kill(r);
        if (endless) {
            EXPECT_EQ(r.prefs.getInt("Score"), 5);
            EXPECT_EQ(r.prefs.getInt("Distance"), 5);
            EXPECT_EQ(r.player().powerup, "") << "death drops the power-up in Endless";
            EXPECT_FALSE(r.object("ButtonPowerup").child(0).activeSelf());
        } else {
            EXPECT_EQ(r.prefs.getInt("Score"), 77) << "a death in Inferno stores nothing";
        }
    }
}

// The panel says how far the run went, in the device's language, where Classic writes its goals.
TEST(PlayerDeathTest, EndlessGameOverWritesTheDistanceReached) {
    // The expected text holds a heading, a line break and whole kilometres. The fraction is cut
    // and not rounded, so 12.9 gives 12, and a language without its own text falls back to
    // English.
    struct Case {
        SystemLanguage language;
        float score;
        const char* text;
    };
    const Case cases[] = {
        {SystemLanguage::English, 0.0f, "Distance\n0 km"},
        {SystemLanguage::English, 12.9f, "Distance\n12 km"},
        {SystemLanguage::Spanish, 3.0f, "Distancia\n3 km"},
        {SystemLanguage::Other, 7.0f, "Distance\n7 km"},
    };
    for (const Case& c : cases) {
        PlayerSceneOptions o;
        o.mode = "Endless";
        PlayerRig r(o);
        // The language changes after the rig is built, so the panel's text has to follow the
        // language in force when the player dies.
        r.device.setLanguage(c.language);
        r.player().score = c.score;
        kill(r);
        EXPECT_EQ(r.object("Gameover/Info/TextResult").get<Label>().text, c.text);
    }
}

TEST(PlayerDeathTest, TheSpeedDashEndsOnlyAfterARevive) {
    PlayerRig r;
    ObstacleController& course = r.object("Obstacles").get<ObstacleController>();
    // Read before the dash raises it, so the final check compares with the pace this course really
    // had and needs no fixed number.
    const float pace = course.multiplier;
    r.givePowerup("speed");
    r.player().Roll();
    r.player().life_total = 1;
    r.touch("Rock");
    // Most of these 5 s pass at time scale 0: the slow motion stops the game after about 0.5 s, so
    // barely 0.1 s of game time goes by and the dash cannot end. The revive sets the scale back to
    // 1, and 0.8 s is then enough.
    r.seconds(5.0f);
    EXPECT_EQ(course.multiplier, 2.5f) << "the dash's end waits in scaled time";
    r.player().Revive(1);
    r.seconds(0.8f);
    EXPECT_FLOAT_EQ(course.multiplier, pace) << "back to the course's own pace";
}

TEST(PlayerReviveTest, OneHeartTimeline) {
    PlayerRig r;
    PlayerController& p = r.player();
    kill(r);
    // Goes past the half second of slow motion, so the revive starts from a game that stands still
    // at time scale 0.
    r.seconds(0.6f);
    // Paused by hand, so that the check for playing music below can only pass if the revive starts
    // it again.
    r.sound("Music").pause();
    p.Revive(1);
    EXPECT_FALSE(r.shown("Gameover/Info"));
    EXPECT_FALSE(r.object("OneLife").child(0).activeSelf()) << "the offer is used up";
    EXPECT_EQ(r.timeScale(), 1.0f);
    EXPECT_TRUE(r.sound("Music").isPlaying());
    EXPECT_EQ(r.sound("Music").pitch, 1.0f);
    EXPECT_EQ(r.camera().bloom.intensity, 0.0f);
    EXPECT_FALSE(r.animator().GetBool("Die"));
    EXPECT_EQ(p.stamina_percent, 0.0f);
    // From here the steps add up from the revive: 0.18 and 0.22 s enclose the heart at 0.2, 1.18
    // and 1.22 s enclose the end of death at 1.2, and 1.42 s lies just past the return of the
    // actions at 1.4.
    r.seconds(0.18f);
    EXPECT_EQ(r.heart(0), "heart_less");
    r.seconds(0.04f);
    EXPECT_EQ(r.heart(0), "heart_full");
    EXPECT_EQ(r.heart(1), "heart_less");
    EXPECT_EQ(p.life_total, 1);
    r.seconds(0.96f);
    EXPECT_TRUE(p.is_dead);
    r.seconds(0.04f);
    EXPECT_FALSE(p.is_dead) << "contacts count again at 1.2 s";
    EXPECT_FALSE(p.is_active);
    r.seconds(0.2f);
    EXPECT_TRUE(p.is_active) << "actions at 1.4 s";
}

TEST(PlayerReviveTest, ThreeHeartsRestartTheRunInPlace) {
    PlayerRig r;
    PlayerController& p = r.player();
    // Hidden first, because an offer that had been visible all along would prove nothing about the
    // restart.
    r.object("OneLife").child(0).setActive(false);
    // Score, shots and timer get values other than zero so that the resets below can be seen.
    p.score = 9.0f;
    r.pointer().shoots = 4;
    r.object("GameController").get<GameController>().timer = 30.0f;
    kill(r);
    r.seconds(0.6f);
    p.Revive(3);
    EXPECT_TRUE(r.object("OneLife").child(0).activeSelf()) << "the restart brings the offer back";
    EXPECT_EQ(p.score, 0.0f);
    EXPECT_EQ(r.pointer().shoots, 0);
    EXPECT_EQ(r.object("SliderDistance").get<SliderClassicController>().value, 0.0f);
    EXPECT_EQ(r.object("SliderDistance").get<Slider>().value, 0.0f);
    // The tolerance leaves room for one frame of 0.02 s in which the timer may already have run
    // again.
    EXPECT_NEAR(r.object("GameController").get<GameController>().timer, 0.0f, 0.03f);
    const float times[] = {0.2f, 0.4f, 0.6f};
    float at = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Stops 0.02 s before the next heart and then steps 0.04 s across it. The first wait is
        // 0.18 s; after that the clock stands at 0.22, so the next is 0.4 - 0.02 - 0.22 = 0.16 s.
        r.seconds(times[i] - 0.02f - at);
        EXPECT_EQ(r.heart(i), "heart_less") << i;
        r.seconds(0.04f);
        EXPECT_EQ(r.heart(i), "heart_full") << i;
        at = times[i] + 0.02f;
    }
    EXPECT_EQ(p.life_total, 3);
    EXPECT_EQ(r.played("Sound_heart"), 3);
    // The loop ends at 0.62 s, so the checks fall at 1.58, 1.62, 1.78 and 1.82 s. As with one
    // heart, death ends 1 s after the last heart and the actions return 0.2 s later; only the
    // number of hearts moves the timeline.
    r.seconds(0.96f);
    EXPECT_TRUE(p.is_dead);
    r.seconds(0.04f);
    EXPECT_FALSE(p.is_dead) << "alive at 1.6 s";
    r.seconds(0.16f);
    EXPECT_FALSE(p.is_active);
    r.seconds(0.04f);
    EXPECT_TRUE(p.is_active) << "actions at 1.8 s";
}

TEST(PlayerReviveTest, ThreeHeartsInInfernoRefillTheBoss) {
    PlayerSceneOptions o;
    o.mode = "Inferno";
    PlayerRig r(o);
    kill(r);
    r.seconds(0.6f);
    r.player().Revive(3);
    // At 0.62 s the third heart is back as well, and the laugh must have been heard once for the
    // whole revive, not once per heart.
    r.seconds(0.62f);
    EXPECT_EQ(r.played("Sound_monster_laught"), 1);
}

TEST(PlayerHeartsTest, SumLifeKeepsTheMaximumAndStillPlaysTheSound) {
    PlayerRig r;
    PlayerController& p = r.player();
    p.SumLife();
    EXPECT_EQ(p.life_total, 3);
    EXPECT_EQ(r.played("Sound_heart"), 1);
    // Makes room for a heart, so the second SumLife call really has to refill one.
    r.touch("Rock");
    EXPECT_EQ(r.heart(2), "heart_less");
    p.SumLife();
    EXPECT_EQ(p.life_total, 3);
    EXPECT_EQ(r.heart(2), "heart_full");
}

TEST(PlayerPowerupTest, ANewPowerupReplacesTheOldOneAndTintsItsButton) {
    PlayerRig r;
    PlayerController& p = r.player();
    Image& action = r.object("ButtonAction").get<Image>();
    Image& jump = r.object("ButtonJump").get<Image>();
    Image& roll = r.object("ButtonRoll").get<Image>();
    r.givePowerup("bomb");
    EXPECT_EQ(p.powerup_total, 3);
    EXPECT_EQ(r.object("PowerupText").get<Label>().text, "3");
    EXPECT_EQ(action.color, kYellow);
    // Spends one use, so the total of 3 after the next pick-up shows that the count starts over
    // and neither carries on from 2 nor adds to it.
    p.UpdatePowerup();
    EXPECT_EQ(r.object("PowerupText").get<Label>().text, "2");
    r.givePowerup("speed");
    EXPECT_EQ(p.powerup, "speed");
    EXPECT_EQ(p.powerup_total, 3);
    EXPECT_EQ(action.color, kWhite);
    EXPECT_EQ(roll.color, kYellow);
    EXPECT_EQ(jump.color, kWhite);
    // The name matches no button, yet the tint of the previous power-up still has to be cleared.
    r.givePowerup("other");
    EXPECT_EQ(roll.color, kWhite) << "an unknown name tints no button";
}

TEST(PlayerPowerupTest, TheLastUseDropsThePowerup) {
    PlayerRig r;
    PlayerController& p = r.player();
    r.givePowerup("jump");
    for (int i = 0; i < 3; ++i) p.UpdatePowerup();
    EXPECT_EQ(p.powerup_total, 0);
    EXPECT_EQ(p.powerup, "");
    EXPECT_EQ(r.object("PowerupText").get<Label>().text, "0");
    EXPECT_EQ(r.object("ButtonJump").get<Image>().color, kWhite);
    EXPECT_FALSE(r.object("ButtonPowerup").child(0).activeSelf());
    // A call with nothing left must stay at 0 and not count down to -1.
    p.UpdatePowerup();
    EXPECT_EQ(p.powerup_total, 0);
}

TEST(PlayerPowerupTest, ButtonPowerupUsesThePowerupThroughItsAction) {
    PlayerRig r;
    PlayerController& p = r.player();
    r.givePowerup("speed");
    // Setting only the count leaves the name in place, a state that UpdatePowerup does not produce
    // because it clears the name with the last use. The button therefore has to look at the count.
    p.powerup_total = 0;
    p.ButtonPowerup();
    EXPECT_TRUE(p.is_active) << "no uses left: nothing, even though the name is still there";
    p.powerup_total = 3;
    p.ButtonPowerup();
    EXPECT_EQ(r.played("Sound_dash"), 1);
    EXPECT_EQ(p.powerup_total, 2);
    // Gives the dash time to finish, so that it does not stand in the way of the bomb's action.
    r.seconds(1.1f);
    r.givePowerup("bomb");
    p.ButtonPowerup();
    EXPECT_TRUE(p.show_pointer) << "the bomb opens aim mode";
    EXPECT_EQ(p.powerup_total, 3) << "a bomb is spent when the ball touches an obstacle";
}

TEST(PlayerRoundTest, RestartPutsThePlayerBackWithSteeringOn) {
    PlayerRig r;
    PlayerController& p = r.player();
    // Rounds, steering and position are all disturbed first, so each check after Restart sees a
    // value that had to change.
    p.rounds = 4;
    p.can_move = false;
    r.playerObject().setPosition(r.player_start + glm::vec3(0.8f, 0.0f, 0.0f));
    p.Restart();
    EXPECT_EQ(p.rounds, 0);
    EXPECT_TRUE(p.can_move);
    EXPECT_EQ(r.playerObject().position(), r.player_start);
}

TEST(PlayerStatsTest, SaveStatsWritesTheKeysOfTheMode) {
    {
        PlayerSceneOptions o;
        o.mode = "Classic";
        PlayerRig r(o);
        // 3.7 is stored as 3 under both Goals and Score, since the integer keys drop the fraction.
        r.player().score = 3.7f;
        r.player().shoots_perfect = 2;
        r.pointer().shoots = 5;
        r.player().SaveStats();
        EXPECT_EQ(r.prefs.getInt("Shoots_perfect"), 2);
        EXPECT_EQ(r.prefs.getInt("Goals"), 3);
        EXPECT_EQ(r.prefs.getInt("Score"), 3);
        EXPECT_EQ(r.prefs.getInt("Shoots"), 5);
    }
    {
        // A rig without options writes the Endless keys: Distance and Score take the whole part of
        // the distance, while Timer keeps its fraction as a float.
        PlayerRig r;
        r.player().score = 12.9f;
        r.pointer().shoots = 1;
        r.object("GameController").get<GameController>().timer = 33.5f;
        r.player().SaveStats();
        EXPECT_EQ(r.prefs.getInt("Distance"), 12);
        EXPECT_EQ(r.prefs.getFloat("Timer"), 33.5f);
        EXPECT_EQ(r.prefs.getInt("Score"), 12);
        EXPECT_EQ(r.prefs.getInt("Shoots"), 1);
    }
    {
        PlayerSceneOptions o;
        o.mode = "Inferno";
        PlayerRig r(o);
        // In Inferno the score comes from the time and not from the player's score: 59.9 s is kept
        // in Timer and becomes 59 in Score.
        r.object("GameController").get<GameController>().timer = 59.9f;
        r.player().SaveStats();
        EXPECT_EQ(r.prefs.getFloat("Timer"), 59.9f);
        EXPECT_EQ(r.prefs.getInt("Score"), 59) << "whole seconds survived";
    }
    {
        PlayerSceneOptions o;
        o.mode = "Practice";
        PlayerRig r(o);
        // An old score is stored first, so that the 0 read below proves that Practice overwrites
        // it and does not merely leave it unset.
        r.prefs.setInt("Score", 8);
        r.pointer().shoots = 2;
        r.player().SaveStats();
        EXPECT_EQ(r.prefs.getInt("Score"), 0);
        EXPECT_EQ(r.prefs.getInt("Shoots"), 2);
    }
}

}  // namespace
}  // namespace golazor::test
