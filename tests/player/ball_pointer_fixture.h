#pragma once

// A small playing scene for the ball and the aim pointer: the player at its feet with the ball,
// the pointer ahead on the pitch, the game's own camera rig with its post-processing profile,
// and the few objects the player and the rig look up. Physics is installed, so shots really fly
// and touch the pointer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "classic/camera_controller.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "player/ball_controller.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "tests/platform/engine_fixture.h"
#include "tests/player/ball_components.h"

namespace golazor::test {

using nlohmann::json;

/// What a test may change in the scene before it starts.
struct BallSceneOptions {
    /// The scene's name, which is also the mode.
    std::string mode = "Endless";
    /// The main camera's profile carries a lens distortion (the chromatic aberration always).
    bool lens_distortion = true;
    /// The profile carries a vignette.
    bool vignette = true;
    /// "Ball_Effect" exists below the ball.
    bool ball_effect = true;
    /// Aim mode in slow motion.
    bool can_slowmo = true;
    /// The device's Android SDK level; 0 off Android.
    int sdk_level = 0;
};

inline json vec3Json(float x, float y, float z) {
    return json::array({x, y, z});
}

inline json boxCollider(float sx, float sy, float sz, bool trigger) {
    return {{"type", "Collider"}, {"shape", "box"}, {"size", vec3Json(sx, sy, sz)}, {"trigger", trigger}};
}

inline json sound(const std::string& name, float length = 1.0f) {
    return {{"name", name}, {"components", {{{"type", "SoundSource"}, {"length", length}}}}};
}

/// An obstacle far from every path of the ball, for contacts handed over by the test itself.
inline json obstacle(const std::string& name, const std::string& tag = "Obstacle") {
    return {{"name", name},
            {"tag", tag},
            {"position", vec3Json(40.0f, 0.0f, 40.0f)},
            {"components", {boxCollider(1.0f, 1.0f, 1.0f, false)}}};
}

/// The game's own camera rig; a test that wants a profile without an effect takes it out.
inline json cameraRig(SceneLibrary& library, const BallSceneOptions& o) {
    json rig = library.templateJson("Camera_rig");
    for (json& c : rig["components"])
        if (c["type"] == "Camera") {
            if (!o.lens_distortion) c.erase("lens_distortion");
            if (!o.vignette) c.erase("vignette");
        }
    return rig;
}

inline json ballScene(const BallSceneOptions& o, json camera) {
    json ball_children = json::array(
        {{{"name", "SoccerBall"}, {"components", {{{"type", "BallController"}, {"speed", 1000}}}}}});
    if (o.ball_effect)
        ball_children.push_back(
            {{"name", "Ball_Effect"}, {"children", {{{"name", "Explosion"}, {"active", false}}}}});
    json ball = {{"name", "Ball"},
                 {"position", vec3Json(0.0f, 0.7760974f, -0.112999916f)},
                 {"components", ballComponents()},
                 {"children", ball_children}};

    json player = {{"name", "Player"},
                   {"position", vec3Json(0.69f, 0.0f, 0.0f)},
                   {"components",
                    {{{"type", "RigidBody"}, {"kinematic", true}, {"gravity", false}},
                     {{"type", "Animator"}},
                     {{"type", "PlayerController"},
                      {"speed", 3.0f},
                      {"anim", "Player"},
                      {"ball", "Player/Ball"},
                      {"pointer", "Pointer"},
                      {"can_move", true},
                      {"can_slowmo", o.can_slowmo}}}},
                   {"children",
                    {{{"name", "Player_colliders"},
                      {"children",
                       {{{"name", "Player_body"},
                         {"position", vec3Json(0.0f, 0.8f, 0.0f)},
                         {"components", {boxCollider(0.5f, 1.6f, 0.3f, false)}}}}}},
                     ball}}};

    json pointer = {{"name", "Pointer"},
                    {"position", vec3Json(0.69f, 0.7760974f, 6.0f)},
                    {"components",
                     {boxCollider(1.0f, 1.0f, 0.3f, true),
                      {{"type", "PointerController"},
                       {"speed", 1.0f},
                       {"anim", "Player"},
                       {"ball", "Player/Ball"},
                       {"player", "Player"}}}},
                    {"children", {{{"name", "Marker"}}}}};

    json canvas = {{"name", "Canvas"},
                   {"children",
                    {{{"name", "FixedJoystick"}, {"active", false}, {"components", {{{"type", "Joystick"}}}}},
                     {{"name", "FloatingJoystick"},
                      {"active", false},
                      {"components", {{{"type", "Joystick"}, {"floating", true}}}}},
                     {{"name", "Buttons"}}}}};
    json sensitivity = {
        {"name", "Sensitivity"},
        {"children",
         {{{"name", "SliderSensitivity"},
           {"components", {{{"type", "Slider"}, {"value", 1.0f}, {"min_value", 0.1f}, {"max_value", 2.0f}}}}},
          {{"name", "TextJoystickSensitivity"}, {"components", {{{"type", "Label"}}}}},
          {{"name", "TextJoystickSensitivityLabel"},
           {"components", {{{"type", "Label"}, {"text", "Sensitivity"}}}}}}}};
    json ring = {{"name", "CircleStamina"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "Plane"}}}}};
    json buttons = json::array();
    for (const char* name : {"ButtonAction", "ButtonJump", "ButtonRoll"})
        buttons.push_back({{"name", name}, {"components", {{{"type", "Image"}}}}});

    // The player looks up the joysticks as it is created, and objects come alive in tree order,
    // so the on-screen input stands before it.
    json objects = json::array({camera, canvas, sensitivity, ring, pointer, player});
    for (const json& b : buttons) objects.push_back(b);
    for (const char* name : {"Sound_kick1", "Sound_kick2", "Sound_kick3", "Sound_stamina", "Sound_target",
                             "Sound_cam", "Sound_jump", "Sound_roll", "Sound_hurt", "Sound_dash"})
        objects.push_back(sound(name));
    objects.push_back(sound("Sound_bomb", 2.0f));
    // The heart pickup the camera rig tilts in "Inferno".
    objects.push_back({{"name", "Heart"}});
    objects.push_back(obstacle("Rock"));
    objects.push_back(obstacle("Rock_bomb"));
    objects.push_back(obstacle("Rock_nohit"));
    objects.push_back(obstacle("Loose", "Untagged"));
    objects.push_back({{"name", "Pasillo"},
                       {"position", vec3Json(-40.0f, 0.0f, 40.0f)},
                       {"components", {boxCollider(1.0f, 1.0f, 1.0f, true)}}});
    return sceneOf(objects);
}

/// The scene above on the real engine with physics, stepped at 60 frames per second.
struct BallRig : EngineHarness {
    explicit BallRig(const BallSceneOptions& options = {}) {
        device.setSdkLevel(options.sdk_level);
        start(options.mode, ballScene(options, cameraRig(engine.library(), options)));
        // Held from the start: a detached ball is no longer found below the player.
        ball_ = &object("Player/Ball").get<BallMoveController>();
        mesh_ = &object("Player/Ball/SoccerBall").get<BallController>();
        frames(1);
    }

    /// The object at `path`, active or not; fails the test when there is none.
    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("fixture has no object " + path);
        return *found;
    }
    BallMoveController& ball() { return *ball_; }
    BallController& mesh() { return *mesh_; }
    SceneObject& ballObject() { return ball_->object(); }
    PlayerController& player() { return object("Player").get<PlayerController>(); }
    PointerController& pointer() { return object("Pointer").get<PointerController>(); }
    CameraController& rig() { return object("Main Camera").get<CameraController>(); }
    Camera& camera() { return object("Main Camera").get<Camera>(); }
    Collider& collider(const std::string& path) { return object(path).get<Collider>(); }
    float timeScale() { return engine.time().timeScale(); }

    /// Runs frames until `seconds` of real time have passed.
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

  private:
    BallMoveController* ball_ = nullptr;
    BallController* mesh_ = nullptr;
};

}  // namespace golazor::test
