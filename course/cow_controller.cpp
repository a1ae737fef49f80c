/*
 * Adds the cow's own contact rules to the fence piece it inherits from: the loose ball sets
 * `active`, plays two sounds and knocks the cow away with its own impulse, while the player only
 * draws a moo.
 */
#include "course/cow_controller.h"

#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"

namespace golazor {

GOLAZOR_REGISTER(CowController) {
    type.action("Restart", &CowController::Restart);
}

namespace {

constexpr glm::vec3 kCowImpulse{0.0f, 10.0f, 5.0f};

}  // namespace

void CowController::onTriggerEntered(Collider& other) {
    const SceneObject& touched = other.object();
    if (isLooseBall(touched, true)) {
        active = true;
        find("Sound_cow").get<SoundSource>().play();
        find("Sound_hit").get<SoundSource>().play();
        knockAway(kCowImpulse);
    } else if (nameContains(touched.name(), "Player")) {
        find("Sound_cow").get<SoundSource>().play();
    }
}

}  // namespace golazor
