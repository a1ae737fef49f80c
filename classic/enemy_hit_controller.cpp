/*
 * Maps trigger contacts to the two states of a defender's body: "Start" restores its tag, and a
 * ball without a parent sets off the fall and its sound.
 */
#include "classic/enemy_hit_controller.h"

#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyHitController) {
    type.field("anim", &EnemyHitController::anim)
        .action("Restart", &EnemyHitController::Restart)
        .action("Die", &EnemyHitController::Die);
}

void EnemyHitController::onTriggerEntered(Collider& other) {
    SceneObject& touched = other.object();
    if (touched.name() == "Start") Restart();
    // Only the free ball counts; at the player's feet it hangs below "Player".
    if (touched.name() == "Ball" && !touched.parent()) Die();
}

void EnemyHitController::Restart() {
    object().setTag("Obstacle");
}

// Works on the animator and the sound alone; the tag that Restart sets stays as it is.
void EnemyHitController::Die() {
    use(anim, "anim").SetTrigger("Die");
    find("Sound_hit").get<SoundSource>().play();
}

}  // namespace golazor
