/*
 * Looks the sound source up once at start and keeps the reference, then plays it whenever a
 * collider whose object's name contains "Player" enters the trigger.
 */
#include "course/one_sound_controller.h"

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(OneSoundController) {}

void OneSoundController::onStarted() {
    sound = &find("Sound_train1").get<SoundSource>();
}

// Any of the player's shapes sounds it ("Player_body", "Player_Roll", ...).
void OneSoundController::onTriggerEntered(Collider& other) {
    if (nameContains(other.object().name(), "Player")) use(sound, "sound").play();
}

}  // namespace golazor
