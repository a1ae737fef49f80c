#include "course/image_rotate_controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/time.h"

namespace golazor {

GOLAZOR_REGISTER(ImageRotateController) {
    type.field("speed", &ImageRotateController::speed);
}

// Whatever rotation the object had in the scene is replaced at the first step.
void ImageRotateController::onPhysicsStep() {
    rotationEuler.z += speed * time().deltaTime();
    object().setEulerAngles(rotationEuler);
}

}  // namespace golazor
