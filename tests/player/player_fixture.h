#pragma once

// A small playing scene around the player: the player with its four collision shapes, hearts and
// dash effect, the ball at its feet, the pointer ahead, the game's own camera rig (its profile,
// image effect and the flames in front of it), the on-screen joysticks, the sensitivity panel,
// the stamina ring, the game-over panel with its offer, the sounds, and per mode the course, run
// timer and boss. Physics is installed, so the kinematic moves and the double jump's impulse
// really happen.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "classic/camera_controller.h"
#include "course/obstacle_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/joystick.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "player/ball_controller.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "shell/custom_post_processing.h"
#include "shell/menu_controller.h"
#include "tests/platform/engine_fixture.h"
#include "tests/player/ball_components.h"

namespace golazor::test {

/// What a test may change in the scene before it starts.
struct PlayerSceneOptions {
    /// The scene's name, which is also the mode.
    std::string mode = "Endless";
    /// The stored camera view ("cam"); 0 counts as view 1.
    int cam = 1;
    bool can_slowmo = true;
    bool can_jump = true;
    bool can_roll = true;
    /// Stored before the scene starts, unless `fresh_install`.
    int fixed_joystick = 0;
    float stored_sensitivity = 1.0f;
    /// Nothing stored at all, as on the first start ever.
    bool fresh_install = false;
};

/// The player's height on the pitch: where the double jump lands.
inline constexpr float kPitchY = -0.6960974f;

namespace player_scene {

using nlohmann::json;

inline json v3(float x, float y, float z) {
    return json::array({x, y, z});
}

inline json named(const std::string& name, json components = json::array(), json children = json::array(),
                  bool active = true) {
    json o = {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
    if (!active) o["active"] = false;
    return o;
}

// The loops of the game play until stopped; the other sounds last a second.
inline json sound(const std::string& name) {
    const bool loop =
        name == "Music" || name == "Sound_stamina" || name == "Sound_burn" || name == "Sound_train_motor";
    return named(name, {{{"type", "SoundSource"}, {"length", 1.0f}, {"loop", loop}}});
}

inline json label(const std::string& name, const std::string& text = "") {
    return named(name, {{{"type", "Label"}, {"text", text}}});
}

inline json image(const std::string& name) {
    return named(name, {{{"type", "Image"}}});
}

inline json button(const std::string& name) {
    return named(name, {{{"type", "Button"}}});
}

// A panel holder: always active, its child 0 the panel itself, hidden.
inline json holder(const std::string& name, json panel_children = json::array()) {
    return named(name, json::array(), {named("Info", json::array(), std::move(panel_children), false)});
}

inline json player(const PlayerSceneOptions& o) {
    json shapes = json::array();
    const char* shape_names[] = {"Player_body", "Player_Roll", "Player_jump", "Player_jump2"};
    for (int i = 0; i < 4; ++i) {
        json shape = named(
            shape_names[i],
            {{{"type", "Collider"}, {"shape", "box"}, {"size", v3(0.5f, 1.6f, 0.3f)}, {"trigger", true}}},
            json::array(), i == 0);
        shapes.push_back(shape);
    }
    json hearts = json::array();
    for (int i = 0; i < 3; ++i)
        hearts.push_back(
            named("Heart" + std::to_string(i), {{{"type", "SpriteRenderer"}, {"sprite", "heart_full"}}}));
    json ball = named("Ball", ballComponents(),
                      {named("SoccerBall", {{{"type", "BallController"}, {"speed", 1000}}})});
    ball["position"] = v3(0.0f, 0.7760974f, -0.112999916f);
    json p =
        named("Player",
              {{{"type", "RigidBody"}, {"mass", 1.0f}, {"gravity", true}, {"constraints", 116}},
               {{"type", "Animator"}},
               {{"type", "PlayerController"},
                {"speed", 3.0f},
                {"anim", "Player"},
                {"ball", "Player/Ball"},
                {"pointer", "Pointer"},
                {"can_move", true},
                {"can_slowmo", o.can_slowmo},
                {"can_jump", o.can_jump},
                {"can_roll", o.can_roll}}},
              {named("Player_colliders", json::array(), shapes), named("Life", json::array(), hearts),
               named("Effect", json::array(), {named("Dash", json::array(), json::array(), false)}), ball});
    p["position"] = v3(0.69f, kPitchY, 0.0f);
    return p;
}

inline json pointer() {
    json p =
        named("Pointer",
              {{{"type", "Collider"}, {"shape", "box"}, {"size", v3(1.0f, 1.0f, 0.3f)}, {"trigger", true}},
               {{"type", "PointerController"},
                {"speed", 1.0f},
                {"anim", "Player"},
                {"ball", "Player/Ball"},
                {"player", "Player"}}},
              {named("Marker")});
    p["position"] = v3(0.69f, 0.5f, 6.0f);
    return p;
}

inline json canvas() {
    return named(
        "Canvas", json::array(),
        {named("FixedJoystick", {{{"type", "Joystick"}}}, json::array(), false),
         named("FloatingJoystick", {{{"type", "Joystick"}, {"floating", true}}}, json::array(), false),
         named("Buttons")});
}

inline json sensitivity() {
    json slider = named(
        "SliderSensitivity",
        {{{"type", "Slider"},
          {"value", 1.0f},
          {"min_value", 0.1f},
          {"max_value", 2.0f},
          {"on_value_changed",
           {{{"target", "Player"}, {"type", "PlayerController"}, {"action", "SliderSensitivityChange"}}}}}});
    json panel = named(
        "Sensitivity", json::array(),
        {slider, label("TextJoystickSensitivity"), label("TextJoystickSensitivityLabel", "Sensitivity")});
    panel["position"] = v3(0.0f, 2.0f, 5.0f);
    return panel;
}

inline json playerScene(const PlayerSceneOptions& o) {
    json objects =
        // The camera rig is the game's own; the name is spelled out for the tests that look
        // through the list by name.
        json::array({{{"template", "Camera_rig"}, {"name", "Main Camera"}},
                     pointer(),
                     canvas(),
                     sensitivity(),
                     named("CircleStamina", {{{"type", "MeshRenderer"}, {"mesh", "Plane"}}}),
                     named("FlameRopa", json::array(), {named("Fire", json::array(), json::array(), false)}),
                     image("ButtonAction"),
                     image("ButtonJump"),
                     image("ButtonRoll"),
                     label("PowerupText"),
                     named("ButtonPowerup", json::array(), {button("Power")})});
    objects.push_back(holder("Gameover", {label("TextResult"), button("ButtonRestart")}));
    json one_life =
        named("OneLife", json::array(), {named("Offer", json::array(), {button("ButtonOneLife")})});
    objects.push_back(one_life);
    objects.push_back(holder("Paused"));
    objects.push_back(holder("Loading"));
    objects.push_back(named("MenuController", {{{"type", "MenuController"}}}));
    objects.push_back(
        named("SpotreelRewarded", {{{"type", "SpotreelRewardedController"}, {"inactive", true}}}));
    objects.push_back(
        named("SpotreelInterstitial", {{{"type", "SpotreelInterstitialController"}, {"inactive", true}}}));
    if (o.mode != "Classic") objects.push_back(named("GameController", {{{"type", "GameController"}}}));
    if (o.mode == "Endless") {
        objects.push_back(named(
            "Obstacles", {{{"type", "ObstacleController"}, {"multiplier", 1.2f}, {"multiplier_aux", 1.2f}}}));
        objects.push_back(
            named("SliderDistance", {{{"type", "Slider"}, {"max_value", 10.0f}, {"value", 4.0f}},
                                     {{"type", "SliderClassicController"}, {"value", 4.0f}}}));
    }
    if (o.mode == "Inferno") {
        objects.push_back(named("Titan", {{{"type", "TitanController"}}}));
        objects.push_back(named("Heart"));
        // The boss's life bar and the fire of its second phase, which a full revive resets.
        json bar = named("EnemyLifeSlider", {{{"type", "Slider"}, {"value", 1.0f}, {"max_value", 1.0f}}});
        objects.push_back(named("BossLife", json::array(), {bar}));
        objects.push_back(
            named("Wallfire", json::array(), {named("Fire", json::array(), json::array(), false)}));
    }
    json rock = named("Rock", {{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}}});
    rock["tag"] = "Obstacle";
    rock["position"] = v3(40.0f, 0.0f, 40.0f);
    json flame = named("Wallflame", {{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}}});
    flame["position"] = v3(-40.0f, 0.0f, 40.0f);
    objects.push_back(rock);
    objects.push_back(flame);
    for (const char* name : {"Music", "Sound_pause", "Sound_stamina", "Sound_target", "Sound_cam",
                             "Sound_jump", "Sound_roll", "Sound_dash", "Sound_hurt1", "Sound_hurt2",
                             "Sound_kick1", "Sound_kick2", "Sound_kick3", "Sound_burn", "Sound_die",
                             "Sound_heart", "Sound_monster_laught", "Sound_train_motor", "Sound_bomb"})
        objects.push_back(sound(name));
    // Last: its onCreated looks up the camera and the joysticks, and an object later in the file
    // is not active yet while the objects before it are created.
    objects.push_back(player(o));
    return sceneOf(objects);
}

}  // namespace player_scene

/// The scene above on the real engine with physics. Frames are 0.02 s long, one physics step
/// each, so a kinematic move asked for in one frame is carried out at the start of the next.
struct PlayerRig : EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit PlayerRig(const PlayerSceneOptions& options = {}) {
        if (!options.fresh_install) {
            prefs.setInt("cam", options.cam);
            prefs.setInt("FixedJoystick", options.fixed_joystick);
            prefs.setFloat("SliderSensitivity", options.stored_sensitivity);
        }
        start(options.mode, player_scene::playerScene(options));
        frames(1);
    }

    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    PlayerController& player() { return object("Player").get<PlayerController>(); }
    SceneObject& playerObject() { return object("Player"); }
    PointerController& pointer() { return object("Pointer").get<PointerController>(); }
    BallMoveController& ball() { return object("Player/Ball").get<BallMoveController>(); }
    CameraController& rig() { return object("Main Camera").get<CameraController>(); }
    Camera& camera() { return object("Main Camera").get<Camera>(); }
    CustomPostProcessing& imageEffect() { return object("Main Camera").get<CustomPostProcessing>(); }
    MenuController& menu() { return object("MenuController").get<MenuController>(); }
    Animator& animator() { return object("Player").get<Animator>(); }
    SoundSource& sound(const std::string& name) { return object(name).get<SoundSource>(); }
    Collider& ballCollider() { return object("Player/Ball").get<Collider>(); }
    float timeScale() { return engine.time().timeScale(); }
    void setTimeScale(float s) { engine.time().setTimeScale(s); }
    float arc() {
        return object("CircleStamina").get<MeshRenderer>().sharedMaterial().getFloat("_Arc2", -1.0f);
    }
    int played(const std::string& name) { return audio.count(name); }

    /// Index of the one active child of "Player_colliders"; -1 when none or several are active.
    int activeShape() {
        int found = -1;
        SceneObject& shapes = object("Player/Player_colliders");
        for (int i = 0; i < shapes.childCount(); ++i) {
            if (!shapes.child(i).activeSelf()) continue;
            if (found != -1) return -1;
            found = i;
        }
        return found;
    }
    const std::string& heart(int i) { return object("Player/Life").child(i).get<SpriteRenderer>().sprite; }
    bool shown(const std::string& path) { return scene().tryFind(path) != nullptr; }

    /// Runs frames of 0.02 s of real time until `s` seconds have passed.
    void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f), kStep); }
    /// Runs `n` frames of 0.02 s.
    void steps(int n) { frames(n, kStep); }
    /// Holds a key for exactly one frame.
    void tap(Key key) {
        input.setKey(key, true);
        steps(1);
        input.setKey(key, false);
    }
    void tapPad(PadButton button) {
        input.setPadButton(button, true);
        steps(1);
        input.setPadButton(button, false);
    }
    /// Sends the ball away as a shot would and holds it far ahead, so it cannot be picked up.
    void ballAway() {
        BallMoveController& b = ball();
        b.free = true;
        b.active = false;
        b.speed = 0.0f;
        b.pos = {0.69f, 0.7760974f, 30.0f};
        b.object().setParent(nullptr);
        b.object().setPosition(b.pos);
        player().has_ball = false;
    }
    /// Hands a contact with the object at `path` to the player, as the physics step would.
    void touch(const std::string& path) {
        engine.deliverTriggerEntered(playerObject(), object(path).get<Collider>());
    }
};

}  // namespace golazor::test
