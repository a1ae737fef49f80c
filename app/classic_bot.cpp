#include "app/classic_bot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/scripted_player.h"
#include "classic/enemy_row_controller.h"
#include "classic/portero_controller.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"

namespace golazor {

namespace {

// The ball leaves from this far in front of the player's origin (the kick spot), world z.
constexpr float kKickSpotZ = 0.16229594f;
// A free ball closes in on its target at up to twice its speed of 5, units per second.
constexpr float kShotSpeed = 10.0f;
// Half widths, world units: a defender's box and the ball's sphere, plus some room.
constexpr float kDefenderHalf = 0.13f;
constexpr float kBallRadius = 0.15f;
constexpr float kRoom = 0.06f;
// The goal mouth the bot aims the big kick into, world x either side of the middle.
constexpr float kMouthInner = 0.7f;
constexpr float kMouthOuter = 1.45f;
// Ball height (the "Ball" object) that keeps the steered kick inside the mouth.
constexpr float kKickHeight = 0.6f;
// One frame of the runner, real seconds.
constexpr float kFrame = 1.0f / 60.0f;
// Real seconds the bot steps sideways before it aims anyway, and waits for an opening before it
// shoots anyway.
constexpr float kStepTime = 1.5f;
constexpr float kPatience = 3.0f;
// Where the bot keeps the player sideways in the low view: inside the lane lines, world x.
constexpr float kLaneLeft = -0.43f;
constexpr float kLaneRight = 1.76f;
// Middle of the row's sideways sweep, local x under "Round".
constexpr float kRowMiddle = 0.3f;

}  // namespace

void ClassicBot::step(Scene& scene, Input& input, float frame_time) {
    input.setAxisOverride("Horizontal", 0.0f);
    input.setAxisOverride("Vertical", 0.0f);
    // Paused, tutorial shown or match over: hands off.
    if (scene.engine().time().timeScale() == 0.0f) return;
    // A scene's controllers start in its first frame; the bot looks from the second on.
    if (&scene != last_scene_.get()) {
        last_scene_ = &scene;
        return;
    }
    SceneObject* row = scene.tryFind("Enem_row");
    if (row && frame_time > 0.0f) {
        row_velocity_ = (row->position().x - last_row_x_) / frame_time;
        last_row_x_ = row->position().x;
    }
    SceneObject* player_object = scene.tryFind("Player");
    if (!player_object || !row) return;
    SceneObject* ball = scene.tryFind("Ball");
    // The steered flight of the big kick; back at the feet the ball is the player's child again.
    if (ball && ball->get<BallMoveController>().follow_kick && !ball->parent()) {
        steerKick(scene, input);
        return;
    }
    kick_planned_ = false;
    aim(scene, input);
}

void ClassicBot::choosePlan() {
    const float draw = random_.value();
    plan_ = draw < 0.35f ? Plan::Corridor : draw < 0.9f ? Plan::Gap : Plan::Careless;
    aim_offset_ = random_.range(-0.12f, 0.12f);
    waited_ = 0.0f;
    lined_up_ = false;
}

ClassicBot::Line ClassicBot::line(Scene& scene) const {
    Line l;
    l.kick_z = scene.find("Player").position().z + kKickSpotZ;
    l.pointer_z = scene.find("Pointer").position().z;
    const float row_z = scene.find("Enem_row").position().z;
    const float friend_z = scene.find("Friend_hit").position().z;
    l.at_row = (row_z - l.kick_z) / (l.pointer_z - l.kick_z);
    l.at_friend = (friend_z - l.kick_z) / (l.pointer_z - l.kick_z);
    return l;
}

// Where, across the row, the bot wants the ball to go this time: the middle of the gap's sweep,
// or of one of the corridors', world x.
float ClassicBot::crossingTarget(Scene& scene) const {
    SceneObject& row = scene.find("Enem_row");
    // The row sweeps either side of this local x.
    const float drift = kRowMiddle - row.localPosition().x;
    if (plan_ == Plan::Corridor) {
        if (SceneObject* corridors = scene.tryFind("Pasillos")) {
            std::vector<const SceneObject*> open;
            for (const SceneObject* c : corridors->children())
                if (c->activeSelf()) open.push_back(c);
            if (!open.empty()) return open[corridor_pick_ % open.size()]->position().x + drift;
        }
    }
    for (int i = 0; i < EnemyRowController::kPlaces; ++i)
        if (!row.child(i).activeSelf()) return row.child(i).position().x + drift;
    return row.position().x + drift;
}

void ClassicBot::aim(Scene& scene, Input& input) {
    PlayerController& player = scene.find("Player").get<PlayerController>();

    SceneObject* button = scene.tryFind("ButtonAction");
    if (!button || !player.is_active || !player.has_ball || !player.stamina_full) return;
    const float friend_x = scene.find("Friend_hit").position().x + aim_offset_;
    const float from = scene.find("Player").position().x;
    const Line l = line(scene);
    // The ball crosses the row at share r of the way from the player to the teammate.
    const float r = l.at_row / l.at_friend;
    if (!player.show_pointer) {
        if (!player.can_shoot) {
            lined_up_ = false;
            return;
        }
        if (!lined_up_) {
            choosePlan();
            corridor_pick_ = random_.range(0, 8);
            lined_up_ = true;
        }
        // First step sideways so the way to the teammate runs through the chosen opening.
        const float want =
            std::clamp((crossingTarget(scene) - r * friend_x) / (1.0f - r), kLaneLeft, kLaneRight);
        if (std::abs(want - from) > 0.05f && waited_ < kStepTime) {
            waited_ += kFrame;
            input.setAxisOverride("Horizontal", axisPush((want - from) * 4.0f));
            return;
        }
        waited_ = 0.0f;
        button->get<Button>().press();
        return;
    }
    SceneObject& pointer = scene.find("Pointer");
    if (!pointer.get<PointerController>().can_move) return;
    // The pointer goes beyond the teammate, so that the ball meets the teammate on its way.
    const float target = from + (friend_x - from) / l.at_friend;
    const float at = pointer.position().x;
    input.setAxisOverride("Horizontal", axisPush((target - at) * 8.0f));
    if (std::abs(target - at) > 0.04f) return;

    waited_ += kFrame;
    const float cross = from + (at - from) * l.at_row;
    bool shoot = false;
    switch (plan_) {
        case Plan::Careless:
            shoot = true;
            break;
        case Plan::Gap:
            shoot = clearShot(scene, cross) || waited_ > kPatience;
            break;
        case Plan::Corridor:
            shoot = corridorShot(scene, cross) || (waited_ > 0.25f && clearShot(scene, cross)) ||
                    waited_ > kPatience;
            break;
    }
    if (shoot) {
        button->get<Button>().press();
        lined_up_ = false;
    }
}

float ClassicBot::lead(Scene& scene) const {
    const Line l = line(scene);
    return row_velocity_ * ((scene.find("Enem_row").position().z - l.kick_z) / kShotSpeed + kFrame);
}

// Whether every defender stands clear of the crossing point when the ball gets there.
bool ClassicBot::clearShot(Scene& scene, float cross_x) const {
    SceneObject& row = scene.find("Enem_row");
    const float ahead = lead(scene);
    for (int i = 0; i < EnemyRowController::kPlaces; ++i) {
        const SceneObject& place = row.child(i);
        if (!place.activeSelf()) continue;
        if (std::abs(place.position().x + ahead - cross_x) < kDefenderHalf + kBallRadius + kRoom)
            return false;
    }
    return true;
}

// A shot through one of the narrow corridors between two defenders: the perfect pass.
bool ClassicBot::corridorShot(Scene& scene, float cross_x) const {
    SceneObject* corridors = scene.tryFind("Pasillos");
    if (!corridors) return false;
    SceneObject& row = scene.find("Enem_row");
    const float ahead = lead(scene);
    for (const SceneObject* corridor : corridors->children()) {
        if (!corridor->activeSelf() || std::abs(corridor->position().x + ahead - cross_x) > 0.05f) continue;
        // Tight, but the defenders either side must still miss the ball.
        for (int i = 0; i < EnemyRowController::kPlaces; ++i) {
            const SceneObject& place = row.child(i);
            if (place.activeSelf() &&
                std::abs(place.position().x + ahead - cross_x) < kDefenderHalf + kBallRadius)
                return false;
        }
        return true;
    }
    return false;
}

void ClassicBot::steerKick(Scene& scene, Input& input) {
    const SceneObject& ball = *scene.tryFind("Ball");
    const SceneObject* keeper = scene.tryFind("Enem_row2");
    const float keeper_x = keeper ? keeper->position().x : 0.0f;
    if (!kick_planned_) {
        kick_planned_ = true;
        // Mostly away from the keeper; now and then straight at him, and those get saved.
        const float side = keeper_x >= 0.0f ? -1.0f : 1.0f;
        kick_x_ = random_.value() < 0.75f ? side * random_.range(kMouthInner, kMouthOuter) : keeper_x;
    }
    const glm::vec3 at = ball.position();
    input.setAxisOverride("Horizontal", axisPush((kick_x_ - at.x) * 1.5f));
    input.setAxisOverride("Vertical", axisPush((kKickHeight - at.y) * 2.0f));
}

}  // namespace golazor
