// The end of a Classic round at the goal: the three ways a shot ends (the net, the keeper, the
// outside of the net), what Finish records and resets, and the 2.5 s reset sequence. The field
// is the player's own small scene with the goal end of the pitch, the result grid and the
// teammate added.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "classic/camera_controller.h"
#include "classic/goal_controller.h"
#include "classic/portero_controller.h"
#include "classic/scroll_tex.h"
#include "classic/share_controller.h"
#include "platform/ui/label.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;
using player_scene::named;
using player_scene::v3;

constexpr float kStep = 0.02f;
// The goal end of the field, well ahead of the player.
constexpr float kGoalZ = 22.0f;

json box(const glm::vec3& size, bool trigger = true) {
    return {
        {"type", "Collider"}, {"shape", "box"}, {"size", v3(size.x, size.y, size.z)}, {"trigger", trigger}};
}

json at(json o, float x, float y, float z) {
    o["position"] = v3(x, y, z);
    return o;
}

json repeated(const std::string& name, int count) {
    json out = json::array();
    for (int i = 0; i < count; ++i) out.push_back(at(named(name), -1.0f + 0.8f * i, 0.0f, 0.0f));
    return out;
}

// The goal, its frame and marker, the keeper with its markers and the outside net, nearer than
// in the game so that a round's shots are short; and the game's result panels, pitch scroller,
// result grid and sounds.
json goalEnd() {
    json keeper =
        named("Enem_row2", {box({0.5f, 1.5f, 0.4f}), {{"type", "PorteroController"}, {"speed", 1.5f}}},
              {named("Enem_hit", json::array(), {named("Body", {{{"type", "Animator"}}})})});
    json objects = json::array({
        at(named("football_goal", {box({3.0f, 2.0f, 1.0f}), {{"type", "GoalController"}}}), 0.0f, 0.5f,
           kGoalZ),
        at(named("Porteria", json::array(), {named("Marker", json::array(), json::array(), false)}), 0.0f,
           0.0f, kGoalZ),
        at(keeper, 0.0f, 0.5f, kGoalZ - 1.0f),
        at(named("Cube_start", {box({0.2f, 1.0f, 1.0f})}), -2.5f, 0.5f, kGoalZ - 1.0f),
        at(named("Cube_end", {box({0.2f, 1.0f, 1.0f})}), 2.5f, 0.5f, kGoalZ - 1.0f),
        at(named("OutsideNet", {box({1.0f, 2.0f, 1.0f}), {{"type", "OutsideNetController"}}}), 4.0f, 0.5f,
           kGoalZ),
    });
    for (const char* name : {"Goal", "RoundParent", "Plane_start", "Sound_goal", "Sound_miss_goal"})
        objects.push_back(player_scene::realObject("Classic", name));
    return objects;
}

// The game's result grid with its bar and label, and the teammate with the row it lays out.
json middleOfThePitch() {
    json objects = json::array({
        player_scene::realObject("Classic", "ShareController"),
        player_scene::realObject("Classic", "Hud"),
        named("Round", json::array(), {named("Section")}),
        at(named("Enem_row", {{{"type", "EnemyRowController"}, {"speed", 0.0f}}}, repeated("Place", 5)), 0.0f,
           0.0f, 8.0f),
        at(named("Pasillos", json::array(), repeated("Pasillo", 5)), 0.0f, 0.0f, 8.0f),
        at(named("Friend_hit",
                 {box({0.5f, 1.6f, 0.5f}, false),
                  {{"type", "Outline"}},
                  {{"type", "DestinationPlayerController"}}},
                 {named("Body")}),
           0.69f, -0.6960974f, 12.0f),
    });
    for (const char* name :
         {"Sound_special", "Sound_ok1", "Sound_ok2", "Sound_ok3", "Sound_ok4", "Sound_ok5", "Sound_ok6"})
        objects.push_back(player_scene::realObject("Classic", name));
    return objects;
}

struct GoalRig : test::EngineHarness {
    // `missing` names a top-level object left out of the field.
    explicit GoalRig(int cam = 1, const std::string& missing = "") {
        prefs.setInt("cam", cam);
        tutorialRead(prefs, "Classic");
        prefs.setInt("FixedJoystick", 0);
        prefs.setFloat("SliderSensitivity", 1.0f);
        PlayerSceneOptions options;
        options.mode = "Classic";
        options.cam = cam;
        json file = player_scene::playerScene(options);
        // In front of the player, whose creation looks up the result grid.
        json objects = goalEnd();
        for (json& o : middleOfThePitch()) objects.push_back(std::move(o));
        for (json& o : file["objects"]) objects.push_back(std::move(o));
        json kept = json::array();
        for (json& o : objects)
            if (player_scene::keyOf(o) != missing) kept.push_back(std::move(o));
        file["objects"] = std::move(kept);
        start("Classic", std::move(file));
        // The teammate's first transition lays out the row and brings the section in.
        frames(150, kStep);
    }

    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    GoalController& goal() { return object("football_goal").get<GoalController>(); }
    PorteroController& keeper() { return object("Enem_row2").get<PorteroController>(); }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
    ShareController& grid() { return object("ShareController").get<ShareController>(); }
    CameraController& rig() { return object("Main Camera").get<CameraController>(); }
    ScrollTex& scroller() { return object("Plane_start").get<ScrollTex>(); }
    SceneObject& porteria() { return object("Porteria"); }
    bool resultShown() { return object("Goal").child(0).activeSelf(); }
    bool goalMessage() { return object("Goal").child(0).child(0).activeSelf(); }
    bool missMessage() { return object("Goal").child(0).child(1).activeSelf(); }
    void steps(int n) { frames(n, kStep); }
    // Sends the ball away as a shot would and holds it still, free of the player.
    void ballAway() {
        BallMoveController& b = object("Player/Ball").get<BallMoveController>();
        b.free = true;
        b.active = false;
        b.speed = 0.0f;
        b.pos = {0.69f, 0.7760974f, 15.0f};
        b.object().setParent(nullptr);
        b.object().setPosition(b.pos);
        player().has_ball = false;
    }
    // Hands the ball's contact to `receiver`, as the physics step would.
    void ballTouches(const std::string& receiver) {
        engine.deliverTriggerEntered(object(receiver), object("Ball").get<Collider>());
    }
};

struct Ending {
    const char* receiver;
    bool goal;
};

TEST(GoalRound, EachWayOfEndingRecordsOneShotAndOneRound) {
    const Ending endings[] = {{"football_goal", true}, {"Enem_row2", false}, {"OutsideNet", false}};
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.receiver);
        GoalRig rig;
        rig.player().rounds = 5;
        rig.ballTouches(e.receiver);

        EXPECT_TRUE(rig.resultShown());
        EXPECT_EQ(rig.goalMessage(), e.goal);
        EXPECT_EQ(rig.missMessage(), !e.goal);
        EXPECT_EQ(rig.audio.count("Sound_goal"), e.goal ? 1 : 0);
        EXPECT_EQ(rig.audio.count("Sound_miss_goal"), e.goal ? 0 : 1);
        EXPECT_FLOAT_EQ(rig.player().score, e.goal ? 1.0f : 0.0f);
        EXPECT_EQ(rig.object("TextGoals").get<Label>().text, e.goal ? "1" : "0");
        EXPECT_EQ(rig.grid().text, e.goal ? "v\n" : "x\n");
        EXPECT_EQ(rig.grid().rounds, 2);
        EXPECT_EQ(rig.player().total_shoots_goal, 1);
        EXPECT_EQ(rig.player().rounds, 0);
        EXPECT_TRUE(rig.object("RoundParent").child(0).activeSelf());
        EXPECT_FLOAT_EQ(rig.rig().speed, 0.0001f);
        EXPECT_FALSE(rig.keeper().active);
    }
}

TEST(GoalRound, OnlyTheBallEndsARound) {
    GoalRig rig;
    for (const char* receiver : {"football_goal", "Enem_row2", "OutsideNet"})
        rig.engine.deliverTriggerEntered(rig.object(receiver),
                                         rig.object("Player/Player_colliders/Player").get<Collider>());
    EXPECT_FALSE(rig.resultShown());
    EXPECT_EQ(rig.player().total_shoots_goal, 0);
    EXPECT_EQ(rig.grid().text, "");
}

TEST(GoalRound, EveryFinishCountsEvenDuringAReset) {
    GoalRig rig;
    rig.goal().Finish(true);
    rig.steps(50);
    rig.goal().Finish(false);
    rig.goal().Finish(true);
    EXPECT_FLOAT_EQ(rig.player().score, 2.0f);
    EXPECT_EQ(rig.player().total_shoots_goal, 3);
    EXPECT_EQ(rig.grid().text, "v\nx\nv\n");
    EXPECT_EQ(rig.grid().rounds, 4);
    EXPECT_EQ(rig.audio.count("Sound_goal"), 2);
}

TEST(GoalRound, FinishPutsPlayerBallAndKeeperBack) {
    GoalRig rig;
    SceneObject& player = rig.object("Player");
    SceneObject& keeper = rig.object("Enem_row2");
    const glm::vec3 keeper_start{0.0f, 0.5f, kGoalZ - 1.0f};
    ASSERT_NE(keeper.position().x, keeper_start.x);
    rig.ballAway();
    rig.player().rounds = 3;
    rig.player().can_move = false;

    rig.goal().Finish(false);
    EXPECT_EQ(keeper.position(), keeper_start);
    EXPECT_EQ(rig.player().rounds, 0);
    EXPECT_TRUE(rig.player().can_move);
    // The ball is at the player's feet again and the camera aims at its start.
    EXPECT_EQ(rig.object("Player/Ball").parent(), &player);
    EXPECT_FALSE(rig.object("Player/Ball").get<BallMoveController>().free);
    EXPECT_FALSE(rig.rig().follow_ball);
}

// A look-up that finds nothing ends Finish at that step: what came before stays done.
TEST(GoalRound, MissingRoundParentStopsFinishBeforeTheBallAndTheReset) {
    GoalRig rig(1, "RoundParent");
    rig.ballAway();
    rig.player().rounds = 2;
    rig.ballTouches("OutsideNet");
    EXPECT_EQ(rig.logLines("RoundParent").size(), 1u);
    EXPECT_EQ(rig.grid().text, "x\n");
    EXPECT_FLOAT_EQ(rig.rig().speed, 0.0001f);
    EXPECT_EQ(rig.player().rounds, 0);
    EXPECT_FLOAT_EQ(rig.scroller().ScrollY, -0.5f);
    EXPECT_TRUE(rig.object("Ball").get<BallMoveController>().free);
    EXPECT_TRUE(rig.keeper().active);
    rig.steps(150);
    EXPECT_TRUE(rig.resultShown());
}

TEST(GoalRound, ResetSequenceFollowsItsTimes) {
    GoalRig rig;
    rig.object("Porteria").child(0).setActive(true);
    const glm::vec3 frame_start = rig.porteria().position();
    rig.goal().Finish(true);
    // The pitch runs backwards while the round resets, whatever it ran at before.
    EXPECT_FLOAT_EQ(rig.scroller().ScrollY, 0.5f);

    rig.steps(73);  // 1.46 s
    EXPECT_FLOAT_EQ(rig.scroller().ScrollY, 0.5f);
    EXPECT_FLOAT_EQ(rig.rig().speed, 0.0001f);
    EXPECT_FALSE(rig.keeper().active);
    EXPECT_EQ(rig.porteria().position().x, frame_start.x);
    EXPECT_NEAR(rig.porteria().position().z - frame_start.z, 14.6f, 0.21f);

    rig.steps(4);  // 1.54 s
    EXPECT_FLOAT_EQ(rig.scroller().ScrollY, -0.5f);
    EXPECT_FLOAT_EQ(rig.rig().speed, 1.0f);
    EXPECT_TRUE(rig.keeper().active);

    rig.steps(22);  // 1.98 s: the frame has glided about 20 of its 30 units
    EXPECT_NEAR(rig.porteria().position().z - frame_start.z, 19.8f, 0.21f);
    EXPECT_TRUE(rig.resultShown());

    rig.steps(3);  // 2.04 s
    EXPECT_EQ(rig.porteria().position(), frame_start);
    rig.steps(10);
    EXPECT_EQ(rig.porteria().position(), frame_start);
    EXPECT_TRUE(rig.resultShown());
    EXPECT_TRUE(rig.object("Porteria").child(0).activeSelf());

    rig.steps(25);  // 2.54 s
    EXPECT_FALSE(rig.resultShown());
    EXPECT_FALSE(rig.object("Porteria").child(0).activeSelf());
    EXPECT_FLOAT_EQ(rig.scroller().ScrollY, -0.5f);
    EXPECT_TRUE(rig.logLines("GoalController").empty()) << rig.logLines("GoalController").front();
    rig.steps(100);
    EXPECT_FLOAT_EQ(rig.scroller().ScrollY, -0.5f);
}

TEST(GoalRound, ResetWaitsWhileTimeStands) {
    GoalRig rig;
    rig.goal().Finish(false);
    rig.engine.time().setTimeScale(0.0f);
    rig.steps(200);
    EXPECT_FALSE(rig.keeper().active);
    EXPECT_TRUE(rig.resultShown());
    EXPECT_FLOAT_EQ(rig.scroller().ScrollY, 0.5f);
    rig.engine.time().setTimeScale(1.0f);
    rig.steps(130);
    EXPECT_TRUE(rig.keeper().active);
    EXPECT_FALSE(rig.resultShown());
}

// The high view's framing, lost to the big kick, comes back at the end of the reset; the low
// view's camera is left where it is.
TEST(GoalRound, EndOfResetRestoresOnlyTheHighView) {
    for (int cam : {1, 2}) {
        SCOPED_TRACE(cam);
        GoalRig rig(cam);
        ASSERT_EQ(rig.rig().cam_index, cam);
        SceneObject& camera = rig.object("Main Camera");
        const glm::quat view_rotation = camera.rotation();
        rig.goal().Finish(true);
        const glm::vec3 aim_after_finish = rig.rig().new_pos;
        // The big kick levels the camera.
        camera.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        rig.steps(130);
        if (cam == 2) {
            EXPECT_NEAR(glm::dot(camera.rotation(), view_rotation), 1.0f, 1e-5f);
            EXPECT_NE(rig.rig().new_pos, aim_after_finish);
        } else {
            EXPECT_EQ(camera.rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            EXPECT_EQ(rig.rig().new_pos, aim_after_finish);
        }
    }
}

TEST(GoalRound, ShotFlyingIntoTheNetScores) {
    GoalRig rig;
    rig.ballAway();
    // The ball crosses the goal line during the next physics step.
    SceneObject& ball = rig.object("Ball");
    ball.setPosition({-1.0f, 0.5f, kGoalZ - 0.6f});
    rig.steps(1);
    ball.setPosition({-1.0f, 0.5f, kGoalZ});
    rig.steps(2);
    EXPECT_FLOAT_EQ(rig.player().score, 1.0f);
    EXPECT_EQ(rig.grid().text, "v\n");
}

}  // namespace
}  // namespace golazor::test
