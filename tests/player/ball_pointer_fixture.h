#pragma once

// The playing scene of the player's tests for the ball and the aim pointer: the game's own
// player with the ball at its feet, pointer, camera rig (its post-processing profile trimmed as
// a test asks) and shell, and obstacles named as the ball's shots tell them apart. Physics is
// installed, so shots really fly and touch the pointer.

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
#include "tests/player/player_fixture.h"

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

/// The player's playing scene of the mode, its camera rig as the test asks, and the obstacles
/// whose names the ball's shots tell apart.
inline json ballScene(const BallSceneOptions& o, json camera) {
    PlayerSceneOptions player;
    player.mode = o.mode;
    player.can_slowmo = o.can_slowmo;
    json scene = player_scene::playerScene(player);
    player_scene::topLevel(scene, "Camera_rig") = std::move(camera);
    player_scene::topLevel(scene, "Rock") = obstacle("Rock");
    json extra = json::array({obstacle("Rock_bomb"),
                              obstacle("Rock_nohit"),
                              obstacle("Loose", "Untagged"),
                              {{"name", "Pasillo"},
                               {"position", vec3Json(-40.0f, 0.0f, 40.0f)},
                               {"components", {boxCollider(1.0f, 1.0f, 1.0f, true)}}}});
    player_scene::insertBeforePlayer(scene, extra);
    return scene;
}

/// The scene above on the real engine with physics, stepped at 60 frames per second.
struct BallRig : EngineHarness {
    explicit BallRig(const BallSceneOptions& options = {}) {
        device.setSdkLevel(options.sdk_level);
        tutorialRead(prefs, options.mode);
        start(options.mode, ballScene(options, cameraRig(engine.library(), options)));
        // Held from the start: a detached ball is no longer found below the player.
        ball_ = &object("Player/Ball").get<BallMoveController>();
        mesh_ = &object("Player/Ball/Spin").get<BallController>();
        ball_start = ball_->object().position();
        // The ball looks its effect up when it explodes; without one there is nothing to show.
        if (!options.ball_effect) scene().destroy(object("Ball_Effect"));
        frames(1);
    }

    /// The object at `path`, active or not; fails the test when there is none.
    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("fixture has no object " + path);
        return *found;
    }
    /// Where the scene puts the ball: at the player's feet.
    glm::vec3 ball_start;
    BallMoveController& ball() { return *ball_; }
    BallController& mesh() { return *mesh_; }
    SceneObject& ballObject() { return ball_->object(); }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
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
