#include "classic/destination_player_controller.h"

#include "platform/core/registry.h"

namespace golazor {

GOLAZOR_REGISTER(DestinationPlayerController) {
    type.action("HideActionButton", &DestinationPlayerController::HideActionButton)
        .action("ShowActionButton", &DestinationPlayerController::ShowActionButton);
}

}  // namespace golazor
