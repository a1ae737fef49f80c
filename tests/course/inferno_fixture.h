#pragma once

// The player scene of "Inferno" with the game's own boss, asteroids, start marker and fight
// sounds, for the tests of the fight's controllers. The boss is moved far ahead (its head at z
// 100), so an asteroid sent back to it flies for seconds before it arrives; the asteroids start
// high up on the boss's side.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "course/asteroid_controller.h"
#include "course/heart_controller.h"
#include "course/titan_controller.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/slider.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {

namespace inferno_scene {

using nlohmann::json;
using player_scene::v3;

inline constexpr float kHeadZ = 100.0f;

inline json infernoScene(float damage, const PlayerSceneOptions& options) {
    json scene = player_scene::playerScene(options);
    json& boss = player_scene::topLevel(scene, "Character_Boss");
    boss["position"] = v3(0.0f, kPitchY, kHeadZ);
    player_scene::setValues(boss, "TitanController", {{"damage", damage}});
    json asteroids = player_scene::realObject("Inferno", "Asteroids");
    // Side by side, high up and well ahead of the player, so each throw is seen from its start.
    for (int i = 0; i < 4; ++i)
        asteroids["children"][i]["position"] = v3(-3.0f + 2.0f * static_cast<float>(i + 1), 12.0f, 40.0f);
    json start = player_scene::realObject("Inferno", "Start");
    // Behind the player and the camera, so an asteroid reaches it only when a test says so.
    start["position"] = v3(0.0f, 0.0f, -60.0f);
    json extra = json::array({player_scene::realObject("Inferno", "Pointer_final"), start, asteroids});
    for (const char* name : {"Sound_monster_hit", "Sound_boss_end", "Sound_wind", "Sound_explode1"})
        extra.push_back(player_scene::realObject("Inferno", name));
    player_scene::insertBeforePlayer(scene, extra);
    return scene;
}

}  // namespace inferno_scene

/// The fight on the real engine with physics, in frames of 0.02 s; "Stats" is an empty scene.
struct InfernoRig : EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit InfernoRig(float damage = 0.2f, int cam = 1) {
        prefs.setInt("cam", cam);
        tutorialRead(prefs, "Inferno");
        prefs.setFloat("SliderSensitivity", 1.0f);
        engine.library().addScene("Stats", sceneOf(nlohmann::json::array()));
        PlayerSceneOptions o;
        o.mode = "Inferno";
        o.cam = cam;
        start("Inferno", inferno_scene::infernoScene(damage, o));
        steps(1);
    }

    void steps(int n) { frames(n, kStep); }
    void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }
    SceneObject* object(const std::string& path) { return scene().tryFindAny(path); }
    TitanController& titan() { return object("Titan")->get<TitanController>(); }
    Slider& bar() { return object("EnemyLifeSlider")->get<Slider>(); }
    bool fire() { return object("Wallfire")->child(0).activeSelf(); }
    bool flash() { return object("FaceEffect")->child(0).activeSelf(); }
    /// Where a kicked asteroid flies to: two units above the boss's head.
    glm::vec3 aboveHead() { return object("mixamorig_Head")->position() + glm::vec3(0.0f, 2.0f, 0.0f); }
    PlayerController& player() { return object("/Player")->get<PlayerController>(); }
    BallMoveController& ball() { return object("Player/Ball")->get<BallMoveController>(); }
    SceneObject& asteroid(int i) { return *object("Asteroids/Asteroid" + std::to_string(i)); }
    AsteroidController& asteroidController(int i) { return asteroid(i).get<AsteroidController>(); }
    RigidBody& body(int i) { return asteroid(i).get<RigidBody>(); }
    HeartController& heart() { return object("Heart")->get<HeartController>(); }
    /// Brings the heart asteroid into the first slot, as the draw at "Start" does.
    void sendHeartAsteroid() {
        asteroid(4).setActive(true);
        asteroid(1).setActive(false);
        asteroid(4).find("Rock").child(0).setActive(true);
    }
    /// The ball, kicked or held, touches asteroid `i`.
    void touchBall(int i, bool kicked) {
        ball().free = kicked;
        engine.deliverTriggerEntered(asteroid(i), object("Player/Ball")->get<Collider>());
    }
    void reachTitan(int i) { engine.deliverTriggerEntered(asteroid(i), object("Titan")->get<Collider>()); }
    void reachStart(int i) { engine.deliverTriggerEntered(asteroid(i), object("Start")->get<Collider>()); }
};

}  // namespace golazor::test
