#include "course/obstacle_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(ObstacleController) {
    type.field("multiplier", &ObstacleController::multiplier)
        .field("multiplier_aux", &ObstacleController::multiplier_aux);
}

}  // namespace golazor
