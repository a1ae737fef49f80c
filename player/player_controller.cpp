#include "player/player_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(PlayerController) {}

}  // namespace golazor
