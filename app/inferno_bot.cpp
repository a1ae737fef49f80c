#include "app/inferno_bot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/scripted_player.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"

namespace golazor {

namespace {

// Asteroids are worth a shot while they roll between these distances ahead of the player, world z.
constexpr float kRangeNear = 5.0f;
constexpr float kRangeFar = 12.0f;
// Aim mode opens on an asteroid this far ahead or nearer.
constexpr float kOpenFar = 16.0f;
// The asteroid's own roll along -z besides its velocity, and the ball's mean speed, units per second.
constexpr float kRollSpeed = 10.0f;
constexpr float kBallSpeed = 7.0f;
// The pointer is close enough to its mark within this, world units.
constexpr float kOnTarget = 0.2f;
// Asteroids nearer than this ahead, and within this sideways, are coming for the player.
constexpr float kDangerAhead = 5.0f;
constexpr float kDangerSide = 1.3f;
// Jumps clear an asteroid or the flame wall that is this close ahead, world z.
constexpr float kJumpAhead = 1.4f;
// Real seconds after which a shot not taken is given up.
constexpr float kAimPatience = 2.5f;

float rollSpeed(const SceneObject& asteroid) {
    const RigidBody* body = asteroid.tryGet<RigidBody>();
    return kRollSpeed - (body ? body->velocity().z : 0.0f);
}

}  // namespace

void InfernoBot::step(Scene& scene, Input& input, float frame_time) {
    wanted_.clear();
    if (hands_ == Hands::Screen) {
        input.setAxisOverride("Horizontal", 0.0f);
        input.setAxisOverride("Vertical", 0.0f);
    }
    play(scene, input, frame_time);
    if (hands_ == Hands::Keys) applyKeys(input);
}

void InfernoBot::play(Scene& scene, Input& input, float frame_time) {
    if (&scene != last_scene_.get()) {
        last_scene_ = &scene;
        return;
    }
    if (scene.engine().time().timeScale() == 0.0f) {
        // Dead: the restart in place, with three hearts.
        if (scene.tryFind("Gameover/Info") && hands_ == Hands::Screen) press(scene, "ButtonRestart");
        return;
    }
    SceneObject* player_object = scene.tryFind("Player");
    if (!player_object) return;
    PlayerController& player = player_object->get<PlayerController>();
    if (!player.is_active) return;
    if (player.in_flames && !player.show_pointer) {
        press(scene, "ButtonRoll");
        return;
    }
    if (player.show_pointer) {
        aiming_ += frame_time;
        const SceneObject* mark = target(scene);
        // A target that got away or took too long: the shot goes anyway.
        if (mark && aiming_ < kAimPatience)
            aim(scene, input, *mark);
        else
            press(scene, "ButtonAction");
        return;
    }
    aiming_ = 0.0f;
    const SceneObject* mark = target(scene);
    if (mark && player.has_ball && player.stamina_full && player.can_shoot &&
        mark->position().z - player_object->position().z < kOpenFar) {
        press(scene, "ButtonAction");
        return;
    }
    dodge(scene, input);
}

// The nearest asteroid ahead that is still an obstacle (not yet shot).
const SceneObject* InfernoBot::target(Scene& scene) const {
    SceneObject* asteroids = scene.tryFind("Asteroids");
    SceneObject* player = scene.tryFind("Player");
    if (!asteroids || !player) return nullptr;
    const SceneObject* best = nullptr;
    for (const SceneObject* a : asteroids->children()) {
        if (!a->activeInHierarchy() || !a->compareTag("Obstacle")) continue;
        const float ahead = a->position().z - player->position().z;
        if (ahead < kRangeNear * 0.5f || ahead > kOpenFar + 4.0f) continue;
        if (!best || a->position().z < best->position().z) best = a;
    }
    return best;
}

// The pointer goes where the ball will meet the asteroid, and the shot goes once the asteroid is
// in range and the pointer on its mark.
void InfernoBot::aim(Scene& scene, Input& input, const SceneObject& mark) {
    SceneObject& pointer = scene.find("Pointer");
    if (!pointer.get<PointerController>().can_move) return;
    const glm::vec3 player = scene.find("Player").position();
    const float ahead = mark.position().z - player.z;
    const float closing = rollSpeed(mark) + kBallSpeed;
    const float meet = std::max(ahead / closing, 0.0f);
    const RigidBody* body = mark.tryGet<RigidBody>();
    const float drift = body ? body->velocity().x * meet : 0.0f;
    const float want_x = mark.position().x + drift;
    const float want_y = std::clamp(mark.position().y + 0.2f, 0.2f, 1.2f);
    const glm::vec3 at = pointer.position();
    push(input, true, axisPush((want_x - at.x) * 6.0f));
    push(input, false, axisPush((want_y - at.y) * 6.0f));
    const bool on = std::abs(want_x - at.x) < kOnTarget && std::abs(want_y - at.y) < kOnTarget * 2.0f;
    if (on && ahead < kRangeFar && ahead > kRangeNear * 0.5f) press(scene, "ButtonAction");
}

// Sideways away from the asteroid that comes for the player, and a jump over it or over the
// flame wall when it is about to arrive.
void InfernoBot::dodge(Scene& scene, Input& input) {
    const glm::vec3 at = scene.find("Player").position();
    bool jump = false;
    if (SceneObject* wall = scene.tryFind("Wallflame")) {
        const float ahead = wall->position().z - at.z;
        jump = ahead > 0.0f && ahead < kJumpAhead;
    }
    if (SceneObject* asteroids = scene.tryFind("Asteroids")) {
        for (const SceneObject* a : asteroids->children()) {
            if (!a->activeInHierarchy() || !a->compareTag("Obstacle")) continue;
            const float ahead = a->position().z - at.z;
            const float side = a->position().x - at.x;
            if (ahead < 0.0f || ahead > kDangerAhead || std::abs(side) > kDangerSide) continue;
            push(input, true, side > 0.0f ? -1.0f : 1.0f);
            jump = jump || ahead < kJumpAhead;
        }
    }
    if (jump) press(scene, "ButtonJump");
}

// A key is all or nothing: a small push holds none, so the pointer settles on its mark.
void InfernoBot::push(Input& input, bool horizontal, float value) {
    constexpr float kKeyDeadBand = 0.5f;
    if (hands_ == Hands::Screen) {
        input.setAxisOverride(horizontal ? "Horizontal" : "Vertical", value);
        return;
    }
    if (std::abs(value) < kKeyDeadBand) return;
    if (horizontal)
        wanted_.push_back(value > 0.0f ? Key::Right : Key::Left);
    else
        wanted_.push_back(value > 0.0f ? Key::Up : Key::Down);
}

bool InfernoBot::press(Scene& scene, const char* button) {
    if (hands_ == Hands::Screen) return pressButton(scene, button);
    const std::string_view name(button);
    if (name == "ButtonAction")
        wanted_.push_back(Key::E);
    else if (name == "ButtonJump")
        wanted_.push_back(Key::Space);
    else if (name == "ButtonRoll")
        wanted_.push_back(Key::Q);
    return true;
}

// The steering keys stay down while wanted; a key for an action goes up after each press, so the
// next press is a new one.
void InfernoBot::applyKeys(Input& input) {
    const auto has = [](const std::vector<Key>& keys, Key key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    std::vector<Key> now;
    for (Key key : {Key::Left, Key::Right, Key::Up, Key::Down, Key::E, Key::Space, Key::Q}) {
        const bool action = key == Key::E || key == Key::Space || key == Key::Q;
        const bool was = has(down_, key);
        const bool want = has(wanted_, key) && !(action && was);
        if (want != was) input.setKey(key, want);
        if (want) now.push_back(key);
    }
    down_ = std::move(now);
}

}  // namespace golazor
