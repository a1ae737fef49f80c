#include "course/enemy_dash_controller.h"

#include "course/enemy_controller.h"
#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyDashController) {
    type.field("anim", &EnemyDashController::anim)
        .field("is_follow", &EnemyDashController::is_follow)
        .action("Die", &EnemyDashController::Die)
        .action("Restart", &EnemyDashController::Restart);
}

namespace {

// The band of world z, open at both ends, in which the dasher dashes: farther out than the
// kicker's, as the dash covers the ground between.
constexpr float kDashNear = 4.0f;
constexpr float kDashFar = 5.0f;

}  // namespace

void EnemyDashController::onCreated() {
    player = &find("Player");
    collider_aux = &object().find("Collider").child(0);
}

void EnemyDashController::onStarted() {
    sound_dash = &find("Sound_dash_enemy").get<SoundSource>();
}

void EnemyDashController::onPhysicsStep() {
    if (!is_kick && is_follow) keepToLane(object(), use(player, "player"));
    if (insideBand(object().position().z, kDashNear, kDashFar) && !is_kick && object().compareTag("Obstacle"))
        startDash();
}

void EnemyDashController::onTriggerEntered(Collider& other) {
    if (other.object().name() == "Start")
        Restart();
    else if (isLooseBall(other.object(), true))
        Die();
}

// The colliders stay as they are: the hit volume already stands where the dash goes.
void EnemyDashController::startDash() {
    is_kick = true;
    use(anim, "anim").SetTrigger("Dash");
    object().setTag("Untagged");
    SoundSource& sound = use(sound_dash, "sound_dash");
    if (!sound.isPlaying()) sound.play();
}

void EnemyDashController::Die() {
    Animator& animator = use(anim, "anim");
    animator.SetTrigger("Die");
    animator.SetBool("Kick", false);
    find("Sound_hit").get<SoundSource>().play();
    use(collider_aux, "collider_aux").setActive(false);
}

void EnemyDashController::Restart() {
    object().setTag("Obstacle");
    is_kick = false;
    use(anim, "anim").SetBool("Kick", false);
    use(collider_aux, "collider_aux").setActive(true);
}

}  // namespace golazor
