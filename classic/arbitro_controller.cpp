/*
 * Moves the referee and switches its animation and sounds on physics steps and trigger contacts.
 * Each step first follows the player, then tests the whistle band; is_Arbitro stops both once it
 * has whistled, until a "Start" trigger calls Restart. Objects are looked up by name when it is
 * created and started, before the steps that use them.
 */
#include "classic/arbitro_controller.h"

#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"

namespace golazor {

GOLAZOR_REGISTER(ArbitroController) {
    type.field("anim", &ArbitroController::anim)
        .field("is_follow", &ArbitroController::is_follow)
        .action("Restart", &ArbitroController::Restart)
        .action("Die", &ArbitroController::Die);
}

void ArbitroController::onCreated() {
    player = &find("Player");
}

void ArbitroController::onStarted() {
    sound_Arbitro = &find("Sound_arbitro").get<SoundSource>();
}

void ArbitroController::onPhysicsStep() {
    // Only x is taken from the player; y and z stay the referee's own.
    if (!is_Arbitro && is_follow) {
        const glm::vec3 at = object().position();
        object().setPosition({use(player, "player").position().x, at.y, at.z});
    }
    const float z = object().position().z;
    // The band is open: z 3.5 whistles, exactly 3.0 or 4.0 does not.
    if (z > kWhistleNear && z < kWhistleFar && !is_Arbitro) {
        is_Arbitro = true;
        use(anim, "anim").SetBool("Arbitro", true);
        SoundSource& whistle = use(sound_Arbitro, "sound_Arbitro");
        if (!whistle.isPlaying()) whistle.play();
    }
}

void ArbitroController::onTriggerEntered(Collider& other) {
    SceneObject& touched = other.object();
    if (touched.name() == "Start") Restart();
    // Only the free ball counts; at the player's feet it hangs below "Player".
    if (touched.name() == "Ball" && !touched.parent()) Die();
}

void ArbitroController::Restart() {
    object().setTag("Obstacle");
    // Also lets the referee follow the player again if is_follow is set.
    is_Arbitro = false;
    use(anim, "anim").SetBool("Arbitro", false);
}

// Leaves is_Arbitro as it was, so a fall does not ready the whistle again.
void ArbitroController::Die() {
    Animator& animator = use(anim, "anim");
    animator.SetBool("Arbitro", false);
    animator.SetTrigger("Die");
    use(sound_Arbitro, "sound_Arbitro").pause();
    find("Sound_hit").get<SoundSource>().play();
    find("Sound_death").get<SoundSource>().play();
}

}  // namespace golazor
