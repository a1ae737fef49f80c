#include "classic/enemy_row_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(EnemyRowController) {
    type.action("Randomize", &EnemyRowController::Randomize);
}

}  // namespace golazor
