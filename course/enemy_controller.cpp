#include "course/enemy_controller.h"

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyController) {
    type.field("anim", &EnemyController::anim)
        .field("is_follow", &EnemyController::is_follow)
        .action("Die", &EnemyController::Die)
        .action("Restart", &EnemyController::Restart);
}

namespace {

// The band of world z, open at both ends, in which the kicker kicks: a few metres in front of
// the player, so the kick arrives a moment after it starts.
constexpr float kKickNear = 2.0f;
constexpr float kKickFar = 3.0f;

}  // namespace

bool insideBand(float z, float near, float far) {
    return z > near && z < far;
}

void keepToLane(SceneObject& enemy, const SceneObject& player) {
    glm::vec3 at = enemy.position();
    at.x = player.position().x;
    enemy.setPosition(at);
}

void EnemyController::onCreated() {
    player = &find("Player");
    collider_aux = &object().find("Collider").child(0);
}

void EnemyController::onStarted() {
    sound_kick = &find("Sound_hurricane_kick").get<SoundSource>();
}

void EnemyController::onPhysicsStep() {
    if (!is_kick && is_follow) keepToLane(object(), use(player, "player"));
    // A tag the ball has cleared holds the kick back until the ball's handler restores it.
    if (insideBand(object().position().z, kKickNear, kKickFar) && !is_kick && object().compareTag("Obstacle"))
        startKick();
}

void EnemyController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start")
        Restart();
    else if (isLooseBall(other.object(), true))
        Die();
}

void EnemyController::startKick() {
    is_kick = true;
    use(anim, "anim").SetBool("Kick", true);
    object().setTag("Untagged");
    object().get<Collider>().setEnabled(false);
    SceneObject& kick = use(collider_aux, "collider_aux");
    kick.setActive(true);
    kick.setTag("Obstacle");
    SoundSource& sound = use(sound_kick, "sound_kick");
    if (!sound.isPlaying()) sound.play();
}

// The body stands in again for the ball and the player; the kick's volume stays where it is but
// harms no more, also when the knock-out comes before the kick.
void EnemyController::Die() {
    Animator& animator = use(anim, "anim");
    animator.SetTrigger("Die");
    animator.SetBool("Kick", false);
    object().get<Collider>().setEnabled(true);
    use(collider_aux, "collider_aux").get<Collider>().setEnabled(false);
    find("Sound_hit").get<SoundSource>().play();
}

void EnemyController::Restart() {
    object().setTag("Obstacle");
    is_kick = false;
    use(anim, "anim").SetBool("Kick", false);
    object().get<Collider>().setEnabled(true);
    SceneObject& kick = use(collider_aux, "collider_aux");
    kick.get<Collider>().setEnabled(true);
    kick.setActive(false);
}

}  // namespace golazor
