#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The run timer of "Endless" and "Inferno", on "GameController".
class GameController : public Controller {
  public:
    /// Seconds of scaled time since the scene started or the last full restart.
    float timer = 0.0f;

    void onFrame() override;
};

}  // namespace golazor
