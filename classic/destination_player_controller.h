#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The teammate who receives passes, on "Friend_hit". Only what the camera rig calls for now.
class DestinationPlayerController : public Controller {
  public:
    /// Hides the on-screen action button while the Classic fall plays.
    void HideActionButton() {}
    /// Shows the on-screen action button again.
    void ShowActionButton() {}
};

}  // namespace golazor
