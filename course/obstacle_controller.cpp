#include "course/obstacle_controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(ObstacleController) {
    type.field("total_in_row", &ObstacleController::total_in_row)
        .field("multiplier", &ObstacleController::multiplier)
        .field("multiplier_aux", &ObstacleController::multiplier_aux)
        .action("Restart", &ObstacleController::Restart);
}

void ObstacleController::onStarted() {
    player = &find("Player").get<PlayerController>();
}

// The section under way keeps running; its pass makes pick number 0 of the new run.
void ObstacleController::Restart() {
    total_in_row = -1;
    multiplier = 1.0f;
    multiplier_aux = 1.0f;
    use(player, "player").score = 0.0f;
}

}  // namespace golazor
