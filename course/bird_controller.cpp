/*
 * Runs a bird on two independent paths. Each physics step compares its world z with a narrow band
 * and may start the scream. A hit by the loose ball hides child 0, spawns one of two template
 * copies and starts a sequence that undoes both after a wait; the ball's current power-up picks
 * the template, turn, push and sounds.
 */
#include "course/bird_controller.h"

#include <glm/gtc/quaternion.hpp>

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
#include "player/ball_move_controller.h"

namespace golazor {

GOLAZOR_REGISTER(BirdController) {
    type.field("bird_bomb", &BirdController::bird_bomb)
        .field("bird_hit", &BirdController::bird_hit)
        .field("can_scream", &BirdController::can_scream);
}

namespace {

// The band of world z, open at both ends, in which a screaming bird screams.
constexpr float kScreamNear = 14.0f;
constexpr float kScreamFar = 15.0f;
// The hit copy appears at this world height, whatever the bird's own.
constexpr float kFallHeight = 1.0f;
constexpr glm::vec3 kBombImpulse{0.0f, 5.0f, 2.0f};
constexpr glm::vec3 kHitImpulse{0.0f, 0.0f, 2.0f};
constexpr float kBombYaw = -90.0f;
constexpr float kHitYaw = 180.0f;

}  // namespace

void BirdController::onPhysicsStep() {
    const float z = object().position().z;
    if (!can_scream || z <= kScreamNear || z >= kScreamFar) return;
    if (!sound_bird) {
        // The preference is read only when the sound is looked up, so a later change does not
        // switch a scream already chosen.
        const bool censured = prefs().getInt("Censured") == 1;
        sound_bird = &find(censured ? "Sound_bird_attack2" : "Sound_bird_attack").get<SoundSource>();
    }
    // The bird can stay in the band for several steps; without this test each step would start the
    // scream over.
    if (!sound_bird->isPlaying()) sound_bird->play();
}

void BirdController::onTriggerEntered(Collider& other) {
    if (!isLooseBall(other.object(), true)) return;
    object().child(0).setActive(false);
    const bool is_bomb = find("Ball").get<BallMoveController>().powerup == "bomb";
    SceneObject& copy =
        is_bomb ? fallAway(bird_bomb, kBombYaw, kBombImpulse) : fallAway(bird_hit, kHitYaw, kHitImpulse);
    if (!is_bomb) find("Sound_hit").get<SoundSource>().play();
    Countdown(&copy, is_bomb);
}

SceneObject& BirdController::fallAway(const TemplateRef& copy, float yaw, const glm::vec3& impulse) {
    const glm::vec3 at = object().position();
    SceneObject& made = scene().instantiate(copy.name);
    // A bird at (2, 3, 8) leaves its copy at (2, 1, 8).
    made.setPosition(glm::vec3(at.x, kFallHeight, at.z));
    made.setRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
    made.get<RigidBody>().addImpulse(impulse);
    return made;
}

Sequence BirdController::Countdown(Ref<SceneObject> obj, bool is_bomb) {
    find(is_bomb ? "Sound_chicken_fire" : "Sound_bird_damage").get<SoundSource>().play();
    co_await seconds(2.0f);
    object().child(0).setActive(true);
    // The copy may be gone after two seconds, so the reference is tested before it is destroyed.
    if (SceneObject* made = obj.get()) scene().destroy(*made);
}

}  // namespace golazor
