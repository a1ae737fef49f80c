// The camera rig on the player's playing scene: the game's camera rig, player, ball, pointer and
// the display objects whose placement follows the view.

#include "classic/camera_controller.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <string>

#include "platform/render/camera.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "shell/custom_post_processing.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// Seconds per frame in steps(): it has to match the engine's fixed step, because the tests turn
// step counts into times with it, e.g. 95 steps are 1.9 s.
constexpr float kStep = 0.02f;
constexpr float kEps = 1e-4f;

// Builds one scene entry. Components and children default to empty arrays, so a bare name is
// enough for an object that is merely looked up or placed.
json object(const std::string& name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

// The player's playing scene of the mode, from the game's own files. `extra` adds
// scene-specific objects.
json field(const std::string& mode, json extra = json::array()) {
    PlayerSceneOptions options;
    options.mode = mode;
    json scene = player_scene::playerScene(options);
    // The extras go in ahead of the player, so they come earlier in the scene's object list than
    // the player that may look them up.
    player_scene::insertBeforePlayer(scene, extra);
    return scene;
}

// Compares per component, so a failure names the axis. An eps of 0 demands exact equality.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// The angle about x of a world rotation, in degrees, within (-180, 180].
float tilt(const glm::quat& q) {
    // Turning +z by an angle a about x gives (0, -sin a, cos a), so atan2(-y, z) returns a: 90
    // degrees yields (0, -1, 0) and atan2(1, 0) = 90. Positive means looking down. This holds for
    // rotations about x alone; callers pass local rotations as well as world ones.
    const glm::vec3 fwd = q * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(-fwd.y, fwd.z));
}

// Fixture that runs the real rig in a headless engine. Nothing is loaded until a test calls
// start(), so the look-ups below must come after it.
class CameraRig : public ::testing::Test {
  protected:
    // May be called repeatedly in one test: the engine and its prefs stay, so a stored view
    // carries over unless stored_cam replaces it. The default -1 leaves "cam" untouched, as on a
    // first run; 1 is the low view and 2 the high one. The value has to be stored before the scene
    // starts, since the rig takes its first view from it.
    void start(const std::string& scene_name = "Classic", json extra = json::array(), int stored_cam = -1) {
        if (stored_cam >= 0) engine.prefs.setInt("cam", stored_cam);
        tutorialRead(engine.prefs, scene_name);
        engine.start(scene_name, field(scene_name, std::move(extra)));
        // One frame without a physics step runs every onStarted.
        engine.frames(1, 0.001f);
    }
    // Searches the current scene at each call, so it still works after a second start(). A missing
    // path throws with its name instead of dereferencing null.
    SceneObject& obj(const std::string& path) {
        SceneObject* found = engine.scene().tryFindAny(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    CameraController& rig() { return obj("Main Camera").get<CameraController>(); }
    PlayerController& player() { return obj("/Player").get<PlayerController>(); }
    // The effect doubles as a sign of the placement in use: on in the low view, off in the high
    // one.
    bool effectOn() { return obj("Main Camera").get<CustomPostProcessing>().enabled; }
    // One frame with the key down and one with it up, so the next press counts as new. Both are 1
    // ms long to keep the physics practically still.
    void press(Key key) {
        engine.input.setKey(key, true);
        engine.frames(1, 0.001f);
        engine.input.setKey(key, false);
        engine.frames(1, 0.001f);
    }
    // Physics steps of exactly one fixed step each.
    void steps(int count) { engine.frames(count, kStep); }

    EngineHarness engine;
};

TEST_F(CameraRig, FirstRunStartsInTheLowViewAndCSwitchesAndStores) {
    start();
    EXPECT_EQ(rig().cam_index, 1);
    expectNear(rig().new_pos, {0.69f, 0.43f, -8.9f});
    EXPECT_NEAR(tilt(obj("Main Camera").rotation()), 0.0f, 1e-3f);
    EXPECT_TRUE(effectOn());
    EXPECT_EQ(engine.prefs.getInt("cam"), 0) << "the start stores nothing";

    // The switch also raises the approach speed from 1 to 7, so the camera travels quickly to its
    // new place.
    press(Key::C);
    EXPECT_EQ(rig().cam_index, 2);
    EXPECT_EQ(engine.prefs.getInt("cam"), 2);
    EXPECT_FLOAT_EQ(rig().speed, 7.0f);
    EXPECT_EQ(engine.audio.count("Sound_cam"), 1);

    engine.input.setPadButton(PadButton::RightBumper, true);
    engine.frames(1, 0.001f);
    engine.input.setPadButton(PadButton::RightBumper, false);
    EXPECT_EQ(rig().cam_index, 1);
    EXPECT_EQ(engine.prefs.getInt("cam"), 1);
}

TEST_F(CameraRig, ViewChangeIsRefusedWhileThePlayerIsNotActive) {
    start();
    player().is_active = false;
    press(Key::C);
    EXPECT_EQ(rig().cam_index, 1);
    EXPECT_EQ(engine.prefs.getInt("cam"), 0);
    EXPECT_EQ(engine.audio.count("Sound_cam"), 0);
    // A refused change must leave no trace: speed 7 here would mean that the switch had begun
    // before the player was checked.
    EXPECT_FLOAT_EQ(rig().speed, 1.0f);
}

TEST_F(CameraRig, SpeedReturnsToOneTwoSecondsAfterAViewChange) {
    start();
    press(Key::C);
    steps(95);  // 1.9 s
    EXPECT_FLOAT_EQ(rig().speed, 7.0f);
    // Ten more steps make 2.1 s, just past the two seconds; the checks sit on either side of the
    // limit, clear of rounding.
    steps(10);
    EXPECT_FLOAT_EQ(rig().speed, 1.0f);
}

// The high view's aim point depends on the scene; a scene outside the three keeps the one it had.
TEST_F(CameraRig, HighViewPlacementPerScene) {
    struct Case {
        const char* scene;
        glm::vec3 pos;
    };
    // Sandbox expects the low view's position: the switch from the low view finds no aim point for
    // that scene, so new_pos stays as it was.
    for (const Case& c : {Case{"Classic", {0.69f, 3.72f, -9.31f}}, Case{"Endless", {0.69f, 5.3f, -9.7f}},
                          Case{"Inferno", {0.69f, 5.3f, -9.7f}}, Case{"Sandbox", {0.69f, 0.43f, -8.9f}}}) {
        SCOPED_TRACE(c.scene);
        // Each case needs its own prefs. Pressing C stores view 2, and a shared engine would start
        // the next case in the high view, where C leads back to the low one.
        EngineHarness fresh;
        // One set of extras serves all the cases: the heart tilts with the view in Inferno, and
        // the roof is hidden in the high view in Endless.
        json extra =
            json::array({object("Heart"), object("Tendalia_techo", json::array(), {object("Roof")})});
        tutorialRead(fresh.prefs, c.scene);
        fresh.start(c.scene, field(c.scene, extra));
        fresh.frames(1, 0.001f);
        SceneObject& cam = *fresh.scene().tryFind("Main Camera");
        fresh.input.setKey(Key::C, true);
        fresh.frames(1, 0.001f);
        expectNear(cam.get<CameraController>().new_pos, c.pos);
        // The tilt is complete within this one short frame, while the position is checked through
        // its target, new_pos, which the camera approaches over physics steps.
        EXPECT_NEAR(tilt(cam.rotation()), 45.784f, 1e-3f);
        EXPECT_FALSE(cam.get<CustomPostProcessing>().enabled);
    }
}

TEST_F(CameraRig, StoredHighViewPlacesTheDisplayObjects) {
    json extra = json::array({object("Tendalia_techo", json::array(), {object("Roof")}), object("Heart")});
    // No key is pressed before the first checks: a stored view 2 must place everything during
    // start-up.
    start("Endless", extra, 2);
    EXPECT_EQ(rig().cam_index, 2);
    EXPECT_FALSE(obj("Tendalia_techo/Roof").activeSelf());
    expectNear(obj("Main Camera/DrippingFlamesCam").localPosition(), {-0.2f, 1.87f, 3.89f});
    expectNear(obj("Player/Life").localPosition(), {0.0f, 0.7f, -0.5f});
    expectNear(obj("Player/Life").localScale(), {4.0f, 4.0f, 1.0f});
    EXPECT_NEAR(tilt(obj("Player/Life").localRotation()), 90.0f, 1e-3f);
    expectNear(obj("Stamina/CircleStamina").localScale(), glm::vec3(0.5f));
    EXPECT_NEAR(tilt(obj("Stamina/CircleStamina").rotation()), 90.0f, 1e-3f);
    EXPECT_NEAR(tilt(obj("Pointer").rotation()), 16.0f, 1e-3f) << "the pointer tilts in the high view";

    // An inactive player would have the view change refused.
    player().is_active = true;
    press(Key::C);
    EXPECT_TRUE(obj("Tendalia_techo/Roof").activeSelf());
    expectNear(obj("Main Camera/DrippingFlamesCam").localPosition(), {-0.2f, -0.37f, 3.32f});
    // -156.608 about x, seen as its equivalent angle.
    EXPECT_NEAR(tilt(obj("Main Camera/DrippingFlamesCam").localRotation()), -156.608f, 1e-2f);
    expectNear(obj("Player/Life").localPosition(), {0.0f, 1.608f, 0.04f});
    expectNear(obj("Player/Life").localScale(), glm::vec3(1.0f));
    expectNear(obj("Stamina/CircleStamina").localScale(), glm::vec3(0.08f));
    EXPECT_NEAR(tilt(obj("Pointer").rotation()), 0.0f, 1e-3f);
    EXPECT_TRUE(effectOn());
}

TEST_F(CameraRig, InfernoHeartTiltsWithTheView) {
    start("Inferno", json::array({object("Heart")}), 2);
    EXPECT_NEAR(tilt(obj("Heart").rotation()), 30.0f, 1e-3f);
    press(Key::C);
    EXPECT_NEAR(tilt(obj("Heart").rotation()), 0.0f, 1e-3f);
}

// The player's lane limits follow the view: the right limit is 1.816 in the low view and 2.016
// in the high one, tested before the step.
TEST_F(CameraRig, LaneLimitsFollowTheView) {
    start();
    player().can_move = true;
    engine.input.setAxisOverride("Horizontal", 1.0f);
    // Three seconds of full input, enough to run into the limit.
    steps(150);
    const float low_stop = obj("Player").position().x;
    // As the limit is tested before moving, the last step can start just short of it and end
    // beyond. The stop therefore lies at or past the limit, with the margin allowing for that
    // overshoot.
    EXPECT_GE(low_stop, 1.81603503f);
    EXPECT_LT(low_stop, 1.81603503f + 0.1f);
    engine.input.setAxisOverride("Horizontal", 0.0f);
    // The player already stands at the low limit, so the further movement below is possible
    // because the view change widened the lane.
    press(Key::C);
    engine.input.setAxisOverride("Horizontal", 1.0f);
    steps(150);
    const float high_stop = obj("Player").position().x;
    EXPECT_GE(high_stop, 2.01603508f);
    EXPECT_LT(high_stop, 2.01603508f + 0.15f);
}

// The fraction covered per step is speed × fixed step, clamped to 0..1.
TEST_F(CameraRig, ApproachRate) {
    struct Case {
        float speed;
        float fraction;
    };
    // With 5 units to go, speed 10 covers 10 × 0.02 = 0.2 of them, from -8.9 to -7.9. Speed 80
    // would give 1.6 and is held at 1, so the camera lands on the target without overshooting; -3
    // is held at 0, so it does not back away.
    for (const Case& c :
         {Case{1.0f, 0.02f}, Case{10.0f, 0.2f}, Case{0.0f, 0.0f}, Case{-3.0f, 0.0f}, Case{80.0f, 1.0f}}) {
        SCOPED_TRACE(c.speed);
        start();
        SceneObject& cam = obj("Main Camera");
        cam.setPosition({0.69f, 0.43f, -8.9f});
        rig().new_pos = {0.69f, 0.43f, -3.9f};
        rig().speed = c.speed;
        steps(1);
        EXPECT_NEAR(cam.position().z, -8.9f + 5.0f * c.fraction, 1e-4f);
    }
}

TEST_F(CameraRig, FollowsTheBallHalfAUnitBehind) {
    start();
    rig().SetCameraBall();
    EXPECT_FLOAT_EQ(rig().speed, 10.0f);
    SceneObject& ball = obj("Player/Ball");
    // Detached from the player, the ball keeps the world position given here.
    ball.setParent(nullptr);
    ball.setPosition({3.0f, 1.0f, 12.0f});
    steps(1);
    expectNear(rig().new_pos, {3.0f, 1.0f, 11.5f});
    rig().SetCameraPlayer();
    EXPECT_FALSE(rig().follow_ball);
    expectNear(rig().new_pos, {0.69f, 0.43f, -8.9f});
}

// The boss's last asteroid: the time scale rises 0.005 a step for as long as the object lives.
TEST_F(CameraRig, FollowingAnObjectRaisesTheTimeScaleUntilItIsDestroyed) {
    start("Inferno", json::array({object("Heart"), object("Asteroid")}), 2);
    SceneObject& asteroid = obj("Asteroid");
    asteroid.setPosition({1.0f, 2.0f, 30.0f});
    rig().SetCameraObject(&asteroid);
    // In the Inferno high view the camera drops to the low placement at once; the view stays 2.
    expectNear(obj("Main Camera").position(), {0.69f, 0.43f, -8.9f});
    EXPECT_NEAR(tilt(obj("Main Camera").rotation()), 0.0f, 1e-3f);
    EXPECT_EQ(rig().cam_index, 2);
    EXPECT_FLOAT_EQ(rig().speed, 3.0f);

    // Ten steps of 0.005 lift the scale from 1 to 1.05. The target stays 7 units behind the
    // object: 30 - 7 = 23.
    steps(10);
    EXPECT_NEAR(engine.engine.time().timeScale(), 1.05f, 1e-4f);
    expectNear(rig().new_pos, {1.0f, 2.0f, 23.0f});

    engine.scene().destroy(asteroid);
    engine.frames(1, 0.001f);
    EXPECT_EQ(rig().follow_obj, nullptr);
    // The scale is not reset when the object goes; it just stops rising. Hence the comparison with
    // the value read here, not with 1.
    const float scale = engine.engine.time().timeScale();
    steps(5);
    EXPECT_FLOAT_EQ(engine.engine.time().timeScale(), scale);
}

TEST_F(CameraRig, BigHitDropsOnlyTheHighView) {
    start("Classic", json::array(), 1);
    // A position that no view uses, so an unwanted drop in the low view would show.
    obj("Main Camera").setPosition({0.0f, 9.0f, 0.0f});
    rig().FixCamBigHit();
    expectNear(obj("Main Camera").position(), {0.0f, 9.0f, 0.0f});

    engine.prefs.setInt("cam", 2);
    start("Classic", json::array(), 2);
    EXPECT_FALSE(effectOn());
    rig().FixCamBigHit();
    expectNear(obj("Main Camera").position(), {0.69f, 0.43f, -8.9f});
    expectNear(rig().new_pos, {0.69f, 0.43f, -8.9f});
    EXPECT_NEAR(tilt(obj("Main Camera").rotation()), 0.0f, 1e-3f);
    EXPECT_TRUE(effectOn());
    EXPECT_EQ(rig().cam_index, 2);
}

// Overlapping shakes end one second after the first; each jolt is at most `shaking` long.
TEST_F(CameraRig, ShakeLastsOneSecondFromTheFirst) {
    start();
    // Speed 0 stops the approach, leaving the shake as the one thing that moves the camera.
    rig().speed = 0.0f;
    rig().Shake();
    steps(25);
    rig().Shake();
    const glm::vec3 before = obj("Main Camera").position();
    steps(1);
    const float jolt = glm::length(obj("Main Camera").position() - before);
    EXPECT_LE(jolt, 0.1f + 1e-5f);
    EXPECT_TRUE(rig().is_shaking);
    // In total 52 steps, or 1.04 s, since the first shake but just 0.54 s since the second, so a
    // restarted timer would still be shaking.
    steps(26);
    EXPECT_FALSE(rig().is_shaking);
    const glm::vec3 still = obj("Main Camera").position();
    steps(5);
    expectNear(obj("Main Camera").position(), still, 0.0f);
}

class ClassicFallTest : public CameraRig {
  protected:
    // The teammate and the defender row that ClassicFall() needs to run to its end.
    json teammates() {
        return json::array({object("Friend_hit", {{{"type", "DestinationPlayerController"}}}),
                            object("Enem_row", {{{"type", "EnemyRowController"}}})});
    }
    float bloom() { return obj("Main Camera").get<Camera>().bloom.intensity; }
};

TEST_F(ClassicFallTest, PullsBackThenSettlesAtTheViewsDepth) {
    struct Case {
        int view;
        float settle_z;
    };
    // The high Classic view's own z is -9.31, but the fall settles at -9.7.
    for (const Case& c : {Case{1, -8.9f}, Case{2, -9.7f}}) {
        SCOPED_TRACE(c.view);
        start("Classic", teammates(), c.view);
        rig().ClassicFall();
        EXPECT_FLOAT_EQ(rig().new_pos.z, -26.0f);
        EXPECT_FLOAT_EQ(bloom(), 20.0f);
        EXPECT_FLOAT_EQ(rig().speed, 4.0f);
        // 24 steps are 0.48 s and two more make 0.52 s, which brackets the half second after which
        // the bloom clears and the target returns.
        steps(24);
        EXPECT_FLOAT_EQ(rig().new_pos.z, -26.0f);
        steps(2);
        EXPECT_FLOAT_EQ(bloom(), 0.0f);
        EXPECT_FLOAT_EQ(rig().new_pos.z, c.settle_z);
        // Each step covers a fraction of what is left, so the camera needs these 4 s to come
        // within 0.01.
        steps(200);
        EXPECT_NEAR(obj("Main Camera").position().z, c.settle_z, 0.01f);
    }
}

// Without the defender row the sequence ends at that look-up: the red-out stays.
TEST_F(ClassicFallTest, MissingDefenderRowEndsTheFallAtThatStep) {
    start("Classic", json::array({object("Friend_hit", {{{"type", "DestinationPlayerController"}}})}));
    guard(rig(), "ClassicFall", [&] { rig().ClassicFall(); });
    EXPECT_FLOAT_EQ(rig().speed, 4.0f);
    // 1.2 s is well past the half second at which a complete fall would have cleared the bloom and
    // moved the target back.
    steps(60);
    EXPECT_FLOAT_EQ(bloom(), 20.0f);
    EXPECT_FLOAT_EQ(rig().new_pos.z, -26.0f);
    EXPECT_FALSE(engine.logLines("Enem_row").empty());
}

TEST_F(CameraRig, ViewChangeClosesAnOpenAimMode) {
    start("Endless");
    player().TogglePointer();
    ASSERT_TRUE(player().show_pointer);
    press(Key::C);
    EXPECT_FALSE(player().show_pointer);
    // Closing the aim mode must also leave time running at normal speed.
    EXPECT_FLOAT_EQ(engine.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(rig().cam_index, 2);
}

TEST_F(CameraRig, RestartPutsTheCameraAtItsStart) {
    start();
    obj("Main Camera").setPosition({5.0f, 5.0f, 5.0f});
    // No frame runs before the check: Restart() has to place the camera itself, not just set a
    // target.
    rig().Restart();
    expectNear(obj("Main Camera").position(), {0.69f, 0.43f, -8.9f});
}

}  // namespace
}  // namespace golazor::test
