#pragma once

// A playing scene around the player, made of the game's own objects: the mode's scene file gives
// the playing shell (menu, panels, joysticks, sensitivity, sounds), the camera rig, the player
// rig (its four collision shapes, hearts, flames, dash, stamina ring and ball) and the pointer
// rig, and per mode the course's controller, distance counter and power-up button, or the boss
// with its heart, life bar and fire. The fixture adds only the obstacles the tests touch the
// player with. Physics is installed, so the kinematic moves and the double jump's impulse really
// happen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "classic/camera_controller.h"
#include "course/obstacle_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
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

/// The name a top-level object of a scene text goes by: its own, or its template's.
inline std::string keyOf(const json& object) {
    return object.value("name", object.value("template", ""));
}

/// The game's scene that `mode` is played in; a mode the game has no scene for plays in "Endless".
inline std::string sceneFileOf(const std::string& mode) {
    return mode == "Classic" || mode == "Inferno" ? mode : "Endless";
}

/// The game's scene file of `mode`.
inline const json& realScene(const std::string& mode) {
    static std::map<std::string, json> read;
    const std::string file = sceneFileOf(mode);
    auto found = read.find(file);
    if (found != read.end()) return found->second;
    std::ifstream in(std::filesystem::path(defaultSceneDir()) / (file + ".json"));
    return read[file] = json::parse(in);
}

/// The top-level object of the game's `mode` scene that is named `name` or, unnamed, starts from
/// the template `name`.
inline json realObject(const std::string& mode, const std::string& name) {
    for (const json& o : realScene(mode)["objects"])
        if (keyOf(o) == name) return o;
    ADD_FAILURE() << "the " << mode << " scene has no object " << name;
    return named(name);
}

/// Changes designer values of the `type` component of a scene text's object: through "set" on a
/// template's instance, else on the component itself.
inline void setValues(json& object, const std::string& type, const json& values) {
    if (object.contains("template")) {
        object["set"]["."][type].update(values);
        return;
    }
    for (json& c : object["components"])
        if (c["type"] == type) c.update(values);
}

/// The course's controller with its sections standing still and empty: their obstacles would
/// run down the lane into the player, and the picker only needs a section to switch on.
inline json stillCourse(json course) {
    for (json& section : course["children"]) {
        section.erase("children");
        setValues(section, "OneObstacleController", {{"speed", 0.0f}});
    }
    return course;
}

inline json playerScene(const PlayerSceneOptions& o) {
    const std::string& m = o.mode;
    // The shell, camera rig, player and pointer as the mode's scene places them, with its own
    // "set"s (the player's size, the ball's collider, the Classic buttons).
    json objects = json::array({realObject(m, "PlayingShell"), realObject(m, "Camera_rig")});
    // The pause panel's help button opens the mode's tutorial.
    objects.push_back(realObject(m, "Tutorial_" + sceneFileOf(m)));
    if (m == "Endless") {
        objects.push_back(stillCourse(realObject(m, "Obstacles")));
        for (const char* name : {"KMController", "Powerup", "Course_sounds"})
            objects.push_back(realObject(m, name));
    }
    if (m == "Inferno")
        for (const char* name : {"Character_Boss", "Heart", "BossLife", "Wallfire"})
            objects.push_back(realObject(m, name));
    // What the tests touch the player with, far from its path: the contacts are handed over by
    // the test itself.
    json rock = named("Rock", {{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}}});
    rock["tag"] = "Obstacle";
    rock["position"] = v3(40.0f, 0.0f, 40.0f);
    // "Inferno" has a flame wall of its own, moved off the lane here.
    json flame = m == "Inferno"
                     ? realObject(m, "Wallflame")
                     : named("Wallflame", {{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}}});
    flame["position"] = v3(-40.0f, 0.0f, 40.0f);
    objects.push_back(rock);
    objects.push_back(flame);
    // The abilities a test asks for, over the mode's own.
    json player = realObject(m, "Player_rig");
    setValues(player, "PlayerController",
              {{"can_slowmo", o.can_slowmo}, {"can_jump", o.can_jump}, {"can_roll", o.can_roll}});
    // Last, as in the game: the player's onCreated looks up the camera and the joysticks, and an
    // object later in the file is not active yet while the objects before it are created.
    objects.push_back(player);
    objects.push_back(realObject(m, "Pointer_rig"));
    return sceneOf(objects);
}

/// The object named `name` at or below `object` in a scene text, or nullptr.
inline const json* namedIn(const json& object, const std::string& name) {
    if (object.value("name", "") == name) return &object;
    const auto children = object.find("children");
    if (children == object.end()) return nullptr;
    for (const json& child : *children)
        if (const json* found = namedIn(child, name)) return found;
    return nullptr;
}

/// Where the game's template `template_name` places its object `name`, as written there.
inline glm::vec3 placedIn(SceneLibrary& library, const std::string& template_name, const std::string& name) {
    const json* found = namedIn(library.templateJson(template_name), name);
    if (!found) throw std::runtime_error(template_name + " has no object " + name);
    const json at = found->value("position", v3(0.0f, 0.0f, 0.0f));
    return {at[0].get<float>(), at[1].get<float>(), at[2].get<float>()};
}

/// Puts `extra` before the player and its pointer, which come last in the file.
inline void insertBeforePlayer(json& scene, const json& extra) {
    json& objects = scene["objects"];
    objects.insert(objects.end() - 2, extra.begin(), extra.end());
}

/// The top-level object of `scene` that goes by `name`; fails the test when there is none.
inline json& topLevel(json& scene, const std::string& name) {
    for (json& o : scene["objects"])
        if (keyOf(o) == name) return o;
    throw std::runtime_error("the scene has no object " + name);
}

}  // namespace player_scene

/// How far an object's collision shape sits from its place; nothing without a shape.
inline glm::vec3 shapeOffset(const SceneObject& object) {
    const Collider* shape = object.tryGet<Collider>();
    return shape ? shape->center : glm::vec3(0.0f);
}

/// Where `mover` goes so that its collision shape sits on the shape of `target`: the game's ball
/// carries its sphere below its own place, at the ball's mesh.
inline glm::vec3 meetingPlace(const SceneObject& mover, const SceneObject& target) {
    return target.position() + shapeOffset(target) - shapeOffset(mover);
}

/// Stores the mode's tutorial as read on an earlier start, so that it closes at once and the
/// game runs: the fixtures play after it unless a test is about the first start.
inline void tutorialRead(PreferenceStore& prefs, const std::string& mode) {
    prefs.setInt("Tutorial_" + mode, 1);
}

/// The scene above on the real engine with physics. Frames are 0.02 s long, one physics step
/// each, so a kinematic move asked for in one frame is carried out at the start of the next.
struct PlayerRig : EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit PlayerRig(const PlayerSceneOptions& options = {}) {
        if (!options.fresh_install) {
            prefs.setInt("cam", options.cam);
            prefs.setInt("FixedJoystick", options.fixed_joystick);
            prefs.setFloat("SliderSensitivity", options.stored_sensitivity);
            tutorialRead(prefs, options.mode);
        }
        start(options.mode, player_scene::playerScene(options));
        player_start = playerObject().position();
        pointer_start = object("Pointer").position();
        frames(1);
    }

    /// Where the scene places the player and the pointer.
    glm::vec3 player_start;
    glm::vec3 pointer_start;

    /// The object at `path`, active or not; fails the test when there is none.
    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("fixture has no object " + path);
        return *found;
    }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
    SceneObject& playerObject() { return object("/Player"); }
    PointerController& pointer() { return object("Pointer").get<PointerController>(); }
    BallMoveController& ball() { return object("Player/Ball").get<BallMoveController>(); }
    CameraController& rig() { return object("Main Camera").get<CameraController>(); }
    Camera& camera() { return object("Main Camera").get<Camera>(); }
    CustomPostProcessing& imageEffect() { return object("Main Camera").get<CustomPostProcessing>(); }
    MenuController& menu() { return object("MenuController").get<MenuController>(); }
    Animator& animator() { return object("Player/Model").get<Animator>(); }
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
    /// Where the sensitivity panel stands when shown: the playing shell's own place for it.
    glm::vec3 sensitivityShown() {
        return player_scene::placedIn(engine.library(), "PlayingShell", "Sensitivity");
    }
    /// Shows the power-up button and hands the power-up over, as a trolley's award does.
    void givePowerup(const std::string& name) {
        object("ButtonPowerup").child(0).setActive(true);
        player().SetPowerup(name);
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
