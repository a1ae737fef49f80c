#pragma once

// The player's playing scene of "Endless" with one course section in front of it that holds one
// of each course obstacle, side by side along x, each in a lane of its own at z 30 where the
// free ball can be put. The section stands first in the file, as the course does in the game,
// and is switched on after the first frame, as the section picker does.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"
#include "tests/player/player_fixture.h"

namespace golazor::test::obstacles {

namespace course_scene {

using nlohmann::json;
using player_scene::named;
using player_scene::v3;

/// Where the free ball is put to meet an obstacle: the lanes' common z and the ball's height.
inline constexpr float kLaneZ = 30.0f;
inline constexpr float kBallY = 0.7760974f;

inline json box(float size, bool trigger) {
    return {{"type", "Collider"}, {"shape", "box"}, {"size", v3(size, size, size)}, {"trigger", trigger}};
}

inline json at(json object, float x, float y, float z) {
    object["position"] = v3(x, y, z);
    return object;
}

/// A body frozen in every axis, as obstacles rest in the scene.
inline json restingBody() {
    return {{"type", "RigidBody"}, {"mass", 1.0f}, {"gravity", true}, {"constraints", 126}};
}

/// The game's fence piece.
inline json fencePiece(const std::string& name, float x, float y, float z) {
    return at({{"template", "Course_fence"}, {"name", name}}, x, y, z);
}

inline json fences(int count, float x0) {
    json pieces = json::array();
    for (int i = 0; i < count; ++i)
        pieces.push_back(fencePiece("Fence" + std::to_string(i), x0 + static_cast<float>(i), 0.0f, 0.0f));
    return named("Fences", json::array(), pieces);
}

inline json birdFenceGroup() {
    json birds = json::array();
    json group_children = json::array(
        {fences(2, 2.0f), named("Bird_parent", json::array(),
                                {named("Perched"), named("Flying", json::array(), json::array(), false)})});
    for (const char* bird : {"Bird1", "Bird2", "Bird3"})
        group_children.push_back(named(bird, json::array(), {named("Bird_body", {{{"type", "Animator"}}})}));
    return at(named("Bird_fence", {box(0.5f, true), {{"type", "BirdFenceController"}}}, group_children),
              40.0f, kBallY, kLaneZ);
}

inline json cowFenceGroup() {
    json cow = named("Cow", {restingBody(), box(0.3f, false), {{"type", "CowController"}}});
    cow["tag"] = "Obstacle";
    return at(named("Cow_fence", {box(0.5f, true), {{"type", "CowFenceController"}}}, {fences(5, 1.0f), cow}),
              20.0f, kBallY, kLaneZ);
}

/// The game's bird, with its own burnt and hit copies.
inline json bird(const std::string& name, float x, float z, bool can_scream) {
    return at({{"template", "Course_bird"},
               {"name", name},
               {"set", {{".", {{"BirdController", {{"can_scream", can_scream}}}}}}}},
              x, kBallY, z);
}

inline json section() {
    // The game's tree trigger over three trees of the tests' own, each at a height and depth of its own.
    json trees = {{"template", "Course_tree_trigger"},
                  {"children",
                   {at(named("Tree0"), 0.0f, 0.5f, 31.0f), at(named("Tree1"), 0.0f, 1.5f, 35.0f),
                    at(named("Tree2"), 0.0f, 2.5f, 39.0f)}}};
    json trolley = at({{"template", "Course_carrito"}, {"name", "Trolley"}}, 100.0f, kBallY, kLaneZ);
    json children = json::array(
        {at(fencePiece("Fence_piece", 0.0f, 0.0f, 0.0f), 10.0f, kBallY, kLaneZ), cowFenceGroup(),
         birdFenceGroup(), bird("Bird", 50.0f, kLaneZ, false), bird("Screamer", 60.0f, 10.0f, true),
         at(trees, 70.0f, 0.0f, 0.0f),
         at({{"template", "Course_alert"}, {"name", "Alert"}}, 80.0f, kBallY, 40.0f),
         at(named("Flames", {box(0.4f, true), {{"type", "WallflameController"}}}), 90.0f, kBallY, 40.0f),
         trolley,
         at(named("Spinner", {{{"type", "RotateObjectController"}, {"speed", 90}}}), 110.0f, 0.0f, 0.0f),
         at(named("Wheel", {{{"type", "ImageRotateController"}, {"speed", 45.0f}}}), 120.0f, 0.0f, 0.0f)});
    return named("Section", json::array(), children, false);
}

inline json courseScene(const PlayerSceneOptions& o) {
    json scene = player_scene::playerScene(o);
    // The course's sounds come with the game's "Endless". The pass marker stands behind the
    // player, reached only when a test says so.
    player_scene::insertBeforePlayer(
        scene, json::array({at(named("Start", {box(1.0f, true)}), 0.0f, 0.0f, -60.0f),
                            // A loose object whose name only contains "Ball", as the
                            // supermarket's "Balls_other".
                            at(named("Balls_other", {box(0.2f, true)}), -20.0f, 0.0f, -60.0f)}));
    json& objects = scene["objects"];
    objects.insert(objects.begin(), section());
    return scene;
}

}  // namespace course_scene

/// The scene above on the real engine with physics, in frames of 0.02 s with one step each.
struct CourseRig : EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit CourseRig(const PlayerSceneOptions& options = {}, int censured = 0) {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, options.mode);
        prefs.setInt("Censured", censured);
        start(options.mode, course_scene::courseScene(options));
        steps(1);
        object("Section").setActive(true);
        steps(1);
    }

    /// The object at `path`, active or not; fails the test when there is none.
    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("fixture has no object " + path);
        return *found;
    }
    template <class T>
    T& get(const std::string& path) {
        return object(path).get<T>();
    }
    PlayerController& player() { return get<PlayerController>("/Player"); }
    SceneObject& playerObject() { return object("/Player"); }
    BallMoveController& ball() { return get<BallMoveController>("Ball"); }
    RigidBody& body(const std::string& path) { return get<RigidBody>(path); }
    int played(const std::string& name) { return audio.count(name); }

    void steps(int n) { frames(n, kStep); }
    void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }

    /// Sends the ball away as a shot does, carrying `powerup`, and holds it still far ahead.
    void ballAway(const std::string& powerup = "") {
        BallMoveController& b = ball();
        b.free = true;
        b.active = false;
        b.speed = 0.0f;
        b.powerup = powerup;
        b.pos = {0.69f, course_scene::kBallY, 60.0f};
        b.object().setParent(nullptr);
        b.object().setPosition(b.pos);
        player().has_ball = false;
        steps(1);
    }
    /// Puts the collision shape of the object at `mover` onto the shape of `target`; the next
    /// step finds the contact.
    void meet(const std::string& mover, const std::string& target) {
        const glm::vec3 at = meetingPlace(object(mover), object(target));
        object(mover).setPosition(at);
        if (mover == "Ball") ball().pos = at;
        steps(1);
    }
    /// The loose ball, carrying `powerup`, flies into the object at `target`.
    void shootAt(const std::string& target, const std::string& powerup = "") {
        ballAway(powerup);
        meet("Ball", target);
    }
};

}  // namespace golazor::test::obstacles
