#include "app/endless_bot.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/scripted_player.h"
#include "course/enemy_bounce_controller.h"
#include "course/one_obstacle_controller.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"

namespace golazor {

namespace {

// Where the player may stand in the low view, world x (inside the lane limits).
constexpr float kLaneLeft = -0.43f;
constexpr float kLaneRight = 1.76f;
// Half the width of the player's body plus some room, world units.
constexpr float kHalfBody = 0.42f;
// How far ahead the bot looks to choose its place in the lane, world units along z.
constexpr float kLookAhead = 9.0f;
// Half the depth of the player's body, world units: what lies ahead is measured from its front.
constexpr float kHalfDepth = 0.225f;
// Seconds before contact at which the bot jumps or rolls; the double jump of the "jump" power-up
// lifts the player only 0.5 s after the press, so it goes earlier.
constexpr float kJumpLead = 0.1f;
constexpr float kRollLead = 0.12f;
constexpr float kDoubleJumpLead = 0.62f;
// Seconds a roll keeps the player from acting.
constexpr float kRollSeconds = 1.0f;
// The jump clears what ends below this height; a roll passes under what starts above this one.
constexpr float kJumpClears = 0.58f;
constexpr float kRollPasses = 0.95f;
// Fences between these distances are worth a shot, and the bot tries one in this share of cases.
constexpr float kShotNear = 5.0f;
constexpr float kShotFar = 11.0f;
constexpr float kShotChance = 0.35f;
// Seconds of a pacer's walk the bot allows for, at most.
constexpr float kWalkForesight = 0.5f;
// Real seconds the bot keeps aim mode open before it gives up on a shot.
constexpr float kAimPatience = 0.6f;

bool overlaps(float a0, float a1, float b0, float b1) {
    return a0 < b1 && b0 < a1;
}

}  // namespace

void EndlessBot::step(Scene& scene, Input& input, float frame_time) {
    input.setAxisOverride("Horizontal", 0.0f);
    input.setAxisOverride("Vertical", 0.0f);
    // Paused, tutorial shown or game over: hands off.
    if (scene.engine().time().timeScale() == 0.0f) return;
    if (&scene != last_scene_.get()) {
        last_scene_ = &scene;
        endFenceShot();
        walkers_.clear();
        return;
    }
    SceneObject* player_object = scene.tryFind("Player");
    if (!player_object || !scene.tryFind("Obstacles")) return;
    PlayerController& player = player_object->get<PlayerController>();
    const glm::vec3 at = player_object->position();
    std::erase_if(walkers_, [](const Walker& w) { return !w.object; });
    const std::vector<Thing> things = lookAhead(scene, at, sectionSpeed(scene));
    shot_wait_ = std::max(0.0f, shot_wait_ - frame_time);
    // Aim mode stays open a moment after the shot; the bot plays on meanwhile.
    if (player.show_pointer && fence_shot_) {
        aiming_ += frame_time;
        aimAtFence(scene, input, things, at.x);
        return;
    }
    aiming_ = 0.0f;
    endFenceShot();
    if (!player.is_active) return;
    // A roll puts the fire out; the bot waits for a stretch the roll can take without a jump.
    if (player.in_flames && clearFor(things, sectionSpeed(scene) * kRollSeconds) &&
        press(scene, "ButtonRoll"))
        return;
    if (act(scene, things, at.x, sectionSpeed(scene))) return;
    if (aimAtFence(scene, input, things, at.x)) return;
    input.setAxisOverride("Horizontal", axisPush((chooseLane(things, at.x) - at.x) * 5.0f));
}

// What harms or helps in the section under way, from just behind the player's front to the look-ahead.
// A collider switched off (a knocked-out kicker's kick) harms no one.
std::vector<EndlessBot::Thing> EndlessBot::lookAhead(Scene& scene, const glm::vec3& player_at, float speed) {
    std::vector<Thing> out;
    SceneObject& obstacles = scene.find("Obstacles");
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        const Collider* collider = o.tryGet<Collider>();
        const bool trolley = o.name() == "Carrito";
        if (collider && collider->enabled &&
            (o.compareTag("Obstacle") || o.name() == "Wallflame" || trolley)) {
            const glm::vec3 scale = o.lossyScale();
            const glm::vec3 centre = o.position() + collider->center * scale;
            const glm::vec3 half = collider->size * scale * 0.5f;
            Thing t{&o,
                    centre.x - half.x,
                    centre.x + half.x,
                    centre.y - half.y - player_at.y,
                    centre.y + half.y - player_at.y,
                    centre.z - half.z - player_at.z,
                    trolley,
                    o.name().find("Fence") != std::string::npos || o.name() == "Cow"};
            if (o.tryGet<EnemyBounceController>()) foreseeWalk(t, speed);
            if (t.ahead > -0.4f && t.ahead < kLookAhead) out.push_back(t);
        }
        for (const SceneObject* c : o.children()) walk(*c);
    };
    for (const SceneObject* section : obstacles.children())
        if (section->activeSelf())
            for (const SceneObject* c : section->children()) walk(*c);
    std::sort(out.begin(), out.end(), [](const Thing& a, const Thing& b) { return a.ahead < b.ahead; });
    return out;
}

// A pacer walks on while it comes: the stretch it covers before it reaches the player counts as
// taken. Which way it walks shows from where it stood at the last look.
void EndlessBot::foreseeWalk(Thing& thing, float speed) {
    const auto& walker = thing.object->get<EnemyBounceController>();
    const float x = thing.object->position().x;
    const auto last = std::find_if(walkers_.begin(), walkers_.end(),
                                   [&](const Walker& w) { return w.object.get() == thing.object; });
    const float step = last == walkers_.end() ? 0.0f : x - last->x;
    if (last == walkers_.end())
        walkers_.push_back({thing.object, x});
    else
        last->x = x;
    if (!walker.active || step == 0.0f || thing.ahead < 0.0f) return;
    const float seconds = std::min(thing.ahead / std::max(speed, 1.0f), kWalkForesight);
    const float reach = walker.speed * seconds;
    if (step > 0.0f)
        thing.right += reach;
    else
        thing.left -= reach;
}

// The place in the lane nearest to the player that the next harmful things leave free, or the
// middle of the nearest trolley; with no way through, the player stays where it is.
float EndlessBot::chooseLane(const std::vector<Thing>& things, float x) const {
    for (const Thing& t : things)
        if (t.trolley && t.object->compareTag("Obstacle"))
            return std::clamp((t.left + t.right) * 0.5f, kLaneLeft, kLaneRight);
    float best = x;
    float best_cost = 1e9f;
    for (float candidate = kLaneLeft; candidate <= kLaneRight + 1e-3f; candidate += 0.05f) {
        float cost = std::abs(candidate - x) * 0.2f;
        for (const Thing& t : things) {
            if (t.trolley || t.bottom > kRollPasses || t.ahead < 0.0f) continue;
            // What a jump clears costs less than what it does not.
            if (overlaps(candidate - kHalfBody, candidate + kHalfBody, t.left, t.right))
                cost += (t.top < kJumpClears ? 2.0f : 10.0f) / (1.0f + t.ahead);
        }
        if (cost < best_cost) {
            best_cost = cost;
            best = candidate;
        }
    }
    return best;
}

// Jumps, rolls or rolls into a trolley when the next thing in the player's way is about to arrive.
bool EndlessBot::act(Scene& scene, const std::vector<Thing>& things, float x, float speed) {
    PlayerController& player = scene.find("Player").get<PlayerController>();
    const bool double_jump = player.powerup == "jump";
    for (const Thing& t : things) {
        const float seconds = (t.ahead - kHalfDepth) / std::max(speed, 1.0f);
        if (seconds > kDoubleJumpLead || t.ahead < 0.0f) continue;
        if (!overlaps(x - kHalfBody + 0.1f, x + kHalfBody - 0.1f, t.left, t.right)) continue;
        if (t.trolley) {
            if (t.object->compareTag("Obstacle") && seconds < kRollLead) return press(scene, "ButtonRoll");
            continue;
        }
        if (!t.object->compareTag("Obstacle") && t.object->name() != "Wallflame") continue;
        if (t.bottom > kRollPasses || t.object->name() == "Wallflame") {
            if (seconds < kRollLead) return press(scene, "ButtonRoll");
        } else if (t.top < kJumpClears && seconds < (double_jump ? kDoubleJumpLead : kJumpLead)) {
            return press(scene, "ButtonJump");
        }
    }
    return false;
}

// Opens aim mode for a fence coming up in the lane now and then, steers the pointer onto it and
// shoots. Returns true while it has the controls.
bool EndlessBot::aimAtFence(Scene& scene, Input& input, const std::vector<Thing>& things, float x) {
    PlayerController& player = scene.find("Player").get<PlayerController>();
    if (!player.show_pointer || !fence_shot_) {
        if (player.show_pointer || shot_wait_ > 0.0f || !player.has_ball || !player.stamina_full ||
            !player.can_shoot)
            return false;
        for (const Thing& t : things) {
            if (!t.fence || !t.object->compareTag("Obstacle") || t.ahead < kShotNear || t.ahead > kShotFar)
                continue;
            if (!overlaps(x - kHalfBody, x + kHalfBody, t.left, t.right)) continue;
            // Decided once per fence: the next look at it waits until it is out of range.
            shot_wait_ = 1.0f;
            // What the player cannot jump is always worth the shot.
            if (t.top < kJumpClears && random_.value() > kShotChance) return false;
            fence_shot_ = true;
            aim_target_ = t.object;
            return press(scene, "ButtonAction");
        }
        return false;
    }
    SceneObject* pointer = scene.tryFind("Pointer");
    const Thing* target = nullptr;
    for (const Thing& t : things)
        if (t.object == aim_target_.get()) target = &t;
    if (!pointer || !target || aiming_ > kAimPatience) {
        press(scene, "ButtonAction");
        endFenceShot();
        return true;
    }
    const float want = (target->left + target->right) * 0.5f;
    const float from = pointer->position().x;
    input.setAxisOverride("Horizontal", axisPush((want - from) * 8.0f));
    if (std::abs(want - from) < 0.1f && pointer->get<PointerController>().can_move) {
        press(scene, "ButtonAction");
        endFenceShot();
    }
    return true;
}

void EndlessBot::endFenceShot() {
    fence_shot_ = false;
    aim_target_ = nullptr;
}

// True when nothing that harms comes within `distance` along z.
bool EndlessBot::clearFor(const std::vector<Thing>& things, float distance) {
    for (const Thing& t : things)
        if (!t.trolley && t.ahead < distance && t.object->compareTag("Obstacle")) return false;
    return true;
}

// World units per second of the section under way.
float EndlessBot::sectionSpeed(Scene& scene) {
    for (const SceneObject* section : scene.find("Obstacles").children())
        if (section->activeSelf())
            if (const auto* mover = section->tryGet<OneObstacleController>()) return mover->speed;
    return 10.0f;
}

bool EndlessBot::press(Scene& scene, const char* button) {
    return pressButton(scene, button);
}

}  // namespace golazor
