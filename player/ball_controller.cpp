/*
 * Each late frame adds a rotation proportional to the signed `speed`, so zero holds the mesh still
 * and a negative value reverses it.
 */
#include "player/ball_controller.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"

namespace golazor {

GOLAZOR_REGISTER(BallController) {
    type.field("speed", &BallController::speed).field("direction", &BallController::direction);
}

void BallController::onLateFrame() {
    // A zero axis has no rotation to give.
    if (glm::length(direction) == 0.0f) return;
    const float degrees = time().deltaTime() * static_cast<float>(speed);
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(direction));
    // Multiplying on the left keeps `direction` a world axis; swapped, the spin would follow the
    // mesh's own tilt.
    object().setRotation(turn * object().rotation());
}

}  // namespace golazor
