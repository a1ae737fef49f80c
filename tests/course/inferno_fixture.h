#pragma once

// The player scene of "Inferno" with the boss and its four asteroids, for the tests of the fight's
// controllers. The boss stands far ahead (its head at z 100), so an asteroid sent back to it flies
// for seconds before it arrives; the asteroids start high up on the boss's side.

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
using player_scene::named;
using player_scene::v3;

inline constexpr float kHeadZ = 100.0f;

// A holder whose child 0 is hidden until the game shows it.
inline json shownLater(const std::string& name) {
    return named(name, json::array(), {named(name + "_child", json::array(), json::array(), false)});
}

inline json asteroid(int index) {
    const std::string name = "Asteroid" + std::to_string(index);
    json a = named(name,
                   {{{"type", "RigidBody"}, {"mass", 1.0f}, {"gravity", true}},
                    {{"type", "Collider"}, {"shape", "sphere"}, {"radius", 0.5f}},
                    {{"type", "Animator"}},
                    {{"type", "AsteroidController"}, {"anim", "Asteroids/" + name}}},
                   {named("Effect", json::array(), {named("Fire")}),
                    named("Rock", json::array(), {named("Stone", json::array(), json::array(), index != 4)})},
                   index != 4);
    a["position"] = v3(-3.0f + 2.0f * static_cast<float>(index), 12.0f, 40.0f);
    a["tag"] = "Obstacle";
    return a;
}

inline json titan(float damage) {
    json head = named("mixamorig_Head");
    head["position"] = v3(0.0f, 6.0f, kHeadZ);
    json t =
        named("Titan",
              {{{"type", "Animator"}},
               {{"type", "Collider"}, {"shape", "box"}, {"size", v3(6.0f, 12.0f, 2.0f)}, {"trigger", true}},
               {{"type", "TitanController"}, {"damage", damage}}},
              {head});
    t["position"] = v3(0.0f, 4.0f, kHeadZ);
    return t;
}

inline json infernoScene(float damage, const PlayerSceneOptions& options) {
    json scene = player_scene::playerScene(options);
    json& objects = scene["objects"];
    for (json& object : objects) {
        if (object["name"] == "Titan") object = titan(damage);
        if (object["name"] == "Heart") {
            object = named("Heart",
                           {{{"type", "Collider"}, {"shape", "sphere"}, {"radius", 0.3f}, {"trigger", true}},
                            {{"type", "HeartController"}, {"speed", 5.0f}}});
            object["position"] = v3(0.0f, -10.0f, 0.0f);
        }
        if (object["name"] == "Wallflame") object["components"].push_back({{"type", "WallflameController"}});
    }
    json start = named(
        "Start",
        {{{"type", "Collider"}, {"shape", "box"}, {"size", v3(40.0f, 10.0f, 4.0f)}, {"trigger", true}}});
    start["position"] = v3(0.0f, 0.0f, -60.0f);
    json asteroids = json::array();
    for (int i = 1; i <= 4; ++i) asteroids.push_back(asteroid(i));
    // The flames in front of the camera come with the camera rig.
    json extra = json::array({shownLater("FaceEffect"), named("Pointer_final"), start,
                              named("Asteroids", json::array(), asteroids)});
    for (const char* name : {"Sound_monster_hit", "Sound_boss_end", "Sound_wind", "Sound_explode1"})
        extra.push_back(player_scene::sound(name));
    // Before the player, which must stay last.
    objects.insert(objects.end() - 1, extra.begin(), extra.end());
    return scene;
}

}  // namespace inferno_scene

/// The fight on the real engine with physics, in frames of 0.02 s; "Stats" is an empty scene.
struct InfernoRig : EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit InfernoRig(float damage = 0.2f, int cam = 1) {
        prefs.setInt("cam", cam);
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
    PlayerController& player() { return object("Player")->get<PlayerController>(); }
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
