/*
 * Spins an object by adding a small turn to its rotation in each late frame, through a free
 * function that takes the axis and angle.
 */
#include "course/rotate_object_controller.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"

namespace golazor {

GOLAZOR_REGISTER(RotateObjectController) {
    type.field("speed", &RotateObjectController::speed);
}

void turnAbout(SceneObject& object, const glm::vec3& axis, float degrees) {
    // The axis may have any length except zero, which has no direction to normalize.
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Multiplying on the left turns about the world axis; on the right the axis would tilt with
    // the object.
    object.setRotation(turn * object.rotation());
}

void RotateObjectController::onLateFrame() {
    turnAbout(object(), glm::vec3(0.0f, -1.0f, 0.0f), static_cast<float>(speed) * time().deltaTime());
}

}  // namespace golazor
