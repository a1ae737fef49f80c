#include "shell/game_controller.h"

#include "platform/core/registry.h"
#include "platform/loop/time.h"

namespace golazor {

GOLAZOR_REGISTER(GameController) {
    type.field("timer", &GameController::timer);
}

// Scaled time: the timer stands still while paused and runs slower in slow motion.
void GameController::onFrame() {
    timer += time().deltaTime();
}

}  // namespace golazor
