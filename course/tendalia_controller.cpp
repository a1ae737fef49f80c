/*
 * Plays a sound when a collider whose object's name contains "Player" enters the trigger, looking
 * the source up at each entry instead of keeping a reference.
 */
#include "course/tendalia_controller.h"

#include "course/fence_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(TendaliaController) {}

void TendaliaController::onTriggerEntered(Collider& other) {
    if (nameContains(other.object().name(), "Player")) find("Sound_tendalia").get<SoundSource>().play();
}

}  // namespace golazor
