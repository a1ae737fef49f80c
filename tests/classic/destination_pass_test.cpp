// The teammate on a small Classic pitch: passes and perfect passes, the transition that brings the
// next section in, the big hit at the round's last step, and the defenders' fail rules that the
// teammate's collider and `next_round` take part in.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "classic/destination_player_controller.h"
#include "classic/enemy_row_controller.h"
#include "classic/scroll_tex.h"
#include "classic/share_controller.h"
#include "classic/single_enemy_row_controller.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;
using namespace player_scene;

constexpr float kRoundZ = -1.75f;
constexpr float kFriendZ = 9.0f;

json trigger(const std::string& name, json extra = json::array()) {
    json components = json::array({{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}}});
    for (auto& c : extra) components.push_back(c);
    return named(name, components);
}

json row() {
    json places = json::array();
    for (int i = 0; i < 5; ++i) {
        json place = trigger(i == 0 ? "Enem1" : "Enem" + std::to_string(i + 1),
                             {{{"type", "SingleEnemyRowController"}}});
        place["position"] = v3(-1.0f + 0.8f * i, 0.0f, 0.0f);
        places.push_back(place);
    }
    json r = named("Enem_row", {{{"type", "EnemyRowController"}, {"speed", 2.0f}}}, places);
    r["position"] = v3(0.0f, 0.0f, 5.0f);
    return r;
}

json corridors() {
    json pasillos = json::array();
    for (int i = 0; i < 5; ++i) pasillos.push_back(trigger("Pasillo"));
    json p = named("Pasillos", json::array(), pasillos);
    p["position"] = v3(0.0f, 0.0f, 5.0f);
    return p;
}

json teammate() {
    json f = named("Friend_hit",
                   {{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}},
                    {{"type", "Outline"}, {"mode", "SilhouetteOnly"}},
                    {{"type", "DestinationPlayerController"}}},
                   {named("Body")});
    f["position"] = v3(0.5f, 0.0f, kFriendZ);
    return f;
}

// The pitch of a Classic round in front of the player of the player's own test scene, with the
// game's own result grid, goal, pitch and sounds.
json pitchScene() {
    json scene = playerScene({.mode = "Classic"});
    json round = named("Round", json::array(), {row(), corridors(), teammate()});
    round["position"] = v3(0.0f, 0.0f, kRoundZ);
    json added = json::array({round});
    for (const char* name :
         {"ShareController", "Hud", "Porteria", "Plane_start", "Sound_special", "Sound_failed", "Sound_error",
          "Sound_ok1", "Sound_ok2", "Sound_ok3", "Sound_ok4", "Sound_ok5", "Sound_ok6"})
        added.push_back(realObject("Classic", name));
    // Before the player, whose creation looks up the grid.
    insertBeforePlayer(scene, added);
    return scene;
}

// Physics is installed, so a ball sent at the teammate really reaches its box collider.
struct Pitch : test::EngineHarness {
    static constexpr float kStep = 0.02f;

    /// `settle`: run the match's opening transition to its end, so the first section is in place.
    explicit Pitch(bool settle = true) {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, "Classic");
        start("Classic", pitchScene());
        frames(1, kStep);
        if (settle) untilSettled();
    }

    SceneObject& obj(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("no '" + path + "' in the test scene");
        return *found;
    }
    DestinationPlayerController& mate() { return obj("Friend_hit").get<DestinationPlayerController>(); }
    PlayerController& player() { return obj("/Player").get<PlayerController>(); }
    BallMoveController& ball() { return obj("Ball").get<BallMoveController>(); }
    ShareController& grid() { return obj("ShareController").get<ShareController>(); }
    EnemyRowController& row() { return obj("Enem_row").get<EnemyRowController>(); }
    Collider& mateCollider() { return obj("Friend_hit").get<Collider>(); }
    bool buttonShown() { return obj("ButtonAction").position().y < 1000.0f; }
    int played(const std::string& name) { return audio.count(name); }
    void steps(int n) { frames(n, kStep); }
    void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }

    // The ball reaching the teammate, as the physics step would hand it over.
    void pass() { engine.deliverTriggerEntered(obj("Friend_hit"), obj("Ball").get<Collider>()); }
    // A free ball on a defender of the row.
    void hitDefender(const std::string& name = "Enem1") {
        ball().free = true;
        engine.deliverTriggerEntered(obj(name), obj("Ball").get<Collider>());
    }
    // The ball back at the player's feet, which clears the pass's fail.
    void ballBack() {
        ball().free = false;
        player().classic_failed = false;
    }
    // Runs frames until the transition is over (status 2 and idle).
    void untilSettled() {
        for (int i = 0; i < 500 && mate().status < 2; ++i) steps(1);
    }
};

// Everything is at its target at start, so the first frame ends step 0 of a transition: the
// player takes the teammate's side position, then the first layout is drawn and its section
// slides in; the action button comes only once it has arrived.
TEST(DestinationStart, MatchOpensWithATransitionFromStepOne) {
    Pitch pitch(false);
    EXPECT_EQ(pitch.mate().status, 1);
    EXPECT_FLOAT_EQ(pitch.obj("Player").position().x, 0.5f);
    EXPECT_TRUE(pitch.row().active);
    EXPECT_NE(pitch.row().obstacle_index, 0);
    EXPECT_NEAR(pitch.obj("Round").position().z, 20.0f, 1e-5f);
    EXPECT_FALSE(pitch.buttonShown());
    pitch.untilSettled();
    EXPECT_EQ(pitch.mate().status, 2);
    EXPECT_FLOAT_EQ(pitch.obj("Round").position().z, kRoundZ);
    EXPECT_TRUE(pitch.buttonShown());
    EXPECT_TRUE(pitch.player().can_shoot);
    EXPECT_TRUE(pitch.logLines("not found").empty());
}

TEST(DestinationPass, PlainAndPerfectPassesCountAndSound) {
    struct Case {
        const char* name;
        int rounds_before;
        bool perfect;
        int rounds_after;
        const char* grid;
        bool goal_opens;
    };
    for (const Case& c :
         {Case{"plain at 0", 0, false, 1, "+", false}, Case{"perfect at 2", 2, true, 4, "*", false},
          Case{"perfect at 4", 4, true, 6, "*", true}, Case{"plain at 4", 4, false, 5, "+", true}}) {
        SCOPED_TRACE(c.name);
        Pitch pitch;
        PlayerController& p = pitch.player();
        p.rounds = c.rounds_before;
        p.classic_adventage = c.perfect;
        p.total_failed = 1;
        pitch.pass();
        EXPECT_EQ(p.rounds, c.rounds_after);
        EXPECT_EQ(p.shoots_perfect, c.perfect ? 1 : 0);
        EXPECT_FALSE(p.classic_adventage);
        EXPECT_EQ(p.total_failed, 0);
        EXPECT_EQ(pitch.grid().text, c.grid);
        EXPECT_EQ(pitch.played("Sound_ok" + std::to_string(c.rounds_after)), 1);
        EXPECT_EQ(pitch.played("Sound_special"), c.perfect ? 1 : 0);
        EXPECT_EQ(pitch.obj("Porteria/Marker").activeSelf(), c.goal_opens);
        EXPECT_TRUE(pitch.mate().next_round);
        EXPECT_FALSE(pitch.buttonShown());
        EXPECT_FALSE(p.can_shoot);
        EXPECT_FALSE(pitch.row().active);
        EXPECT_FALSE(pitch.obj("SoccerBall").get<MeshRenderer>().enabled);
    }
}

TEST(DestinationPass, APassDuringTheTransitionIsIgnored) {
    Pitch pitch;
    pitch.pass();
    pitch.steps(1);
    pitch.pass();
    EXPECT_EQ(pitch.player().rounds, 1);
    EXPECT_EQ(pitch.grid().text, "+");
}

// "Round" glides to z -5.37 at the player's y while the player steps back 3.685704 at 3 units per
// second; then the section jumps to z 20 and comes in to -1.75 at 9 units per second.
TEST(DestinationTransition, StepsBackThenSlidesTheNewSectionIn) {
    Pitch pitch;
    SceneObject& round = pitch.obj("Round");
    SceneObject& player = pitch.obj("Player");
    const glm::vec3 player_start = player.position();
    const float mate_x = pitch.obj("Friend_hit").position().x;
    const glm::vec3 round_target{0.0f, player_start.y, -5.37f};
    pitch.pass();
    pitch.steps(1);
    EXPECT_NEAR(glm::length(round.position() - glm::vec3(0.0f, 0.0f, kRoundZ)), 0.06f, 1e-5f);
    EXPECT_NEAR(glm::length(round_target - round.position()),
                glm::length(round_target - glm::vec3(0.0f, 0.0f, kRoundZ)) - 0.06f, 1e-5f);
    EXPECT_NEAR(player.position().z, player_start.z - 0.06f, 1e-5f);
    // 3.62 units along z and 0.696 along y at 3 units per second: about 1.23 s.
    int frames = 1;
    while (pitch.mate().status == 0 && frames < 200) {
        pitch.steps(1);
        ++frames;
    }
    EXPECT_EQ(frames, 62);
    EXPECT_EQ(pitch.mate().status, 1);
    EXPECT_FLOAT_EQ(round.position().z, 20.0f);
    EXPECT_FLOAT_EQ(round.position().y, player_start.y);
    // The player took the teammate's old side position, back at its start depth.
    EXPECT_FLOAT_EQ(player.position().x, mate_x);
    EXPECT_FLOAT_EQ(player.position().z, player_start.z);
    EXPECT_FALSE(pitch.obj("Ball").get<Collider>().enabled);
    EXPECT_TRUE(pitch.obj("SoccerBall").get<MeshRenderer>().enabled);
    EXPECT_TRUE(pitch.row().active);
    pitch.steps(1);
    EXPECT_NEAR(round.position().z, 20.0f - 9.0f * 0.02f, 1e-4f);
    pitch.untilSettled();
    EXPECT_EQ(pitch.mate().status, 2);
    EXPECT_FLOAT_EQ(round.position().z, kRoundZ);
    EXPECT_FLOAT_EQ(round.position().y, 0.0f);
    EXPECT_TRUE(pitch.obj("Ball").get<Collider>().enabled);
    EXPECT_FALSE(pitch.mate().next_round);
    EXPECT_TRUE(pitch.buttonShown());
    EXPECT_TRUE(pitch.player().can_shoot);
}

// The last pass of a round: the row sinks at 1.2 s, the player kicks at 1.5 s, everything comes
// back at 3.5 s; the action button returns 7 s after the section arrived in view 1.
TEST(DestinationBigHit, RowSinksPlayerKicksAndTheTeammateStaysClosed) {
    Pitch pitch;
    pitch.player().rounds = 4;
    const glm::vec3 row_local = pitch.obj("Enem_row").localPosition();
    pitch.pass();
    EXPECT_FALSE(pitch.obj("Friend_hit").get<Outline>().enabled);
    pitch.seconds(1.1f);
    EXPECT_FLOAT_EQ(pitch.obj("Enem_row").localPosition().y, row_local.y);
    pitch.seconds(0.2f);
    EXPECT_FLOAT_EQ(pitch.obj("Enem_row").localPosition().y, -2.0f);
    EXPECT_FALSE(pitch.obj("Friend_hit/Body").activeSelf());
    EXPECT_FALSE(pitch.ball().before_kick);
    pitch.seconds(0.3f);
    EXPECT_TRUE(pitch.ball().before_kick || pitch.ball().after_kick || pitch.ball().follow_kick);
    pitch.seconds(2.0f);
    EXPECT_FLOAT_EQ(pitch.obj("Plane_start").get<ScrollTex>().ScrollY, -0.25f);
    EXPECT_FLOAT_EQ(pitch.obj("Enem_row").localPosition().y, row_local.y);
    EXPECT_TRUE(pitch.obj("Friend_hit/Body").activeSelf());
    EXPECT_TRUE(pitch.obj("Friend_hit").get<Outline>().enabled);
    // Closed for passes until the round reset disables it.
    const int rounds = pitch.player().rounds;
    pitch.pass();
    EXPECT_EQ(pitch.player().rounds, rounds);
    pitch.mate().Disable();
    pitch.pass();
    EXPECT_EQ(pitch.player().rounds, rounds + 1);
}

TEST(DestinationBigHit, ButtonReturnsSevenSecondsAfterArrivalInViewOneFiveInViewTwo) {
    for (int view : {1, 2}) {
        SCOPED_TRACE(view);
        Pitch pitch;
        pitch.obj("Main Camera").get<CameraController>().cam_index = view;
        pitch.player().rounds = 4;
        pitch.pass();
        pitch.untilSettled();
        ASSERT_EQ(pitch.mate().status, 2);
        EXPECT_FALSE(pitch.buttonShown());
        const float wait = view == 1 ? 7.0f : 5.0f;
        pitch.seconds(wait - 0.1f);
        EXPECT_FALSE(pitch.buttonShown());
        pitch.seconds(0.2f);
        EXPECT_TRUE(pitch.buttonShown());
    }
}

// The teammate's flash: full outline, then off, on, off, on every 0.2 s, ending as a silhouette.
TEST(DestinationPass, TeammateFlashesFourTimes) {
    Pitch pitch;
    Outline& outline = pitch.obj("Friend_hit").get<Outline>();
    pitch.pass();
    EXPECT_EQ(outline.outlineMode(), Outline::Mode::OutlineAll);
    bool seen[4];
    for (bool& s : seen) {
        pitch.seconds(0.2f);
        s = outline.enabled;
    }
    EXPECT_FALSE(seen[0]);
    EXPECT_TRUE(seen[1]);
    EXPECT_FALSE(seen[2]);
    EXPECT_TRUE(seen[3]);
    EXPECT_EQ(outline.outlineMode(), Outline::Mode::SilhouetteOnly);
}

// A shot held on the teammate: the physics step reports the contact and the pass counts once.
TEST(DestinationPass, AShotThatReachesTheTeammateCounts) {
    Pitch pitch;
    BallMoveController& ball = pitch.ball();
    const glm::vec3 mate = pitch.obj("Friend_hit").position();
    ball.active = false;
    ball.free = true;
    ball.speed = 0.0f;
    ball.pos = mate;
    ball.object().setParent(nullptr);
    ball.object().setPosition(mate);
    pitch.steps(2);
    EXPECT_EQ(pitch.player().rounds, 1);
    EXPECT_EQ(pitch.grid().text, "+");
}

// ---- Defenders: the fail rules ----

TEST(RowsFail, FailThenFailWithProgressCostsAStepAndFalls) {
    Pitch pitch;
    PlayerController& p = pitch.player();
    p.rounds = 3;
    p.classic_adventage = true;
    pitch.hitDefender();
    EXPECT_EQ(pitch.grid().text, "-");
    EXPECT_TRUE(p.classic_failed);
    EXPECT_FALSE(p.classic_adventage);
    EXPECT_EQ(p.total_failed, 1);
    EXPECT_EQ(pitch.played("Sound_error"), 1);
    EXPECT_TRUE(pitch.obj("SoccerBall").get<Outline>().enabled);
    EXPECT_EQ(pitch.device.vibrations(), 1);
    // A second defender during the same pass does nothing.
    pitch.hitDefender("Enem3");
    EXPECT_EQ(p.total_failed, 1);
    EXPECT_EQ(pitch.device.vibrations(), 1);

    pitch.ballBack();
    pitch.hitDefender();
    EXPECT_EQ(p.total_failed, 0);
    EXPECT_EQ(p.rounds, 2);
    EXPECT_EQ(pitch.grid().text, "-");
    EXPECT_EQ(pitch.played("Sound_failed"), 1);
    EXPECT_EQ(pitch.played("Sound_error"), 1);
    EXPECT_FALSE(pitch.obj("SoccerBall").get<Outline>().enabled);
    // The Classic fall pulls the camera far back.
    EXPECT_FLOAT_EQ(pitch.obj("Main Camera").get<CameraController>().new_pos.z, -26.0f);

    // A third fail counts as a first fail again, and the grid already ends in "-".
    pitch.ballBack();
    pitch.hitDefender();
    EXPECT_EQ(p.total_failed, 1);
    EXPECT_EQ(p.rounds, 2);
    EXPECT_EQ(pitch.grid().text, "-");
}

TEST(RowsFail, DoubleFailWithoutProgressOnlySoundsAndFlashes) {
    Pitch pitch;
    PlayerController& p = pitch.player();
    Outline& ball_outline = pitch.obj("SoccerBall").get<Outline>();
    p.total_failed = 1;
    pitch.hitDefender();
    EXPECT_EQ(p.total_failed, 0);
    EXPECT_EQ(p.rounds, 0);
    EXPECT_EQ(pitch.played("Sound_error"), 1);
    EXPECT_EQ(pitch.played("Sound_failed"), 0);
    EXPECT_TRUE(ball_outline.enabled);
    EXPECT_NE(pitch.obj("Main Camera").get<CameraController>().new_pos.z, -26.0f);
    EXPECT_EQ(pitch.grid().text, "");
    pitch.seconds(0.8f);
    EXPECT_TRUE(ball_outline.enabled);
    pitch.seconds(0.2f);
    EXPECT_FALSE(ball_outline.enabled);
}

// The match clock's fail makes no sound, with or without a double.
TEST(RowsFail, SilentFailFromTheClock) {
    Pitch pitch;
    SingleEnemyRowController& enem1 = pitch.obj("Enem1").get<SingleEnemyRowController>();
    enem1.PlayerFail(false);
    pitch.player().classic_failed = false;
    enem1.PlayerFail(false);
    EXPECT_EQ(pitch.played("Sound_error"), 0);
    EXPECT_EQ(pitch.grid().text, "-");
    EXPECT_EQ(pitch.device.vibrations(), 2);
}

// A defender contact blocks the teammate for one second; right after a pass it is no fail.
TEST(RowsFail, ContactBlocksTheTeammateForOneSecond) {
    for (bool after_pass : {false, true}) {
        SCOPED_TRACE(after_pass);
        Pitch pitch;
        if (after_pass) pitch.pass();
        pitch.hitDefender();
        EXPECT_FALSE(pitch.mateCollider().enabled);
        EXPECT_EQ(pitch.player().classic_failed, !after_pass);
        EXPECT_EQ(pitch.grid().text, after_pass ? "+" : "-");
        pitch.seconds(0.9f);
        EXPECT_FALSE(pitch.mateCollider().enabled);
        pitch.seconds(0.2f);
        EXPECT_TRUE(pitch.mateCollider().enabled);
    }
}

// A new layout may switch off the defender that was hit before its second is over; the
// teammate must still open again, or no pass could ever count.
TEST(RowsFail, TeammateOpensAgainWhenTheHitDefenderIsSwitchedOff) {
    Pitch pitch;
    pitch.hitDefender("Enem3");
    EXPECT_FALSE(pitch.mateCollider().enabled);
    pitch.obj("Enem3").setActive(false);
    pitch.seconds(1.1f);
    EXPECT_TRUE(pitch.mateCollider().enabled);
}

TEST(RowsFail, OnlyTheFreeBallCounts) {
    Pitch pitch;
    {
        pitch.ball().free = false;
        pitch.engine.deliverTriggerEntered(pitch.obj("Enem1"), pitch.obj("Ball").get<Collider>());
    }
    EXPECT_EQ(pitch.player().total_failed, 0);
    EXPECT_TRUE(pitch.mateCollider().enabled);
}

}  // namespace
}  // namespace golazor::test
