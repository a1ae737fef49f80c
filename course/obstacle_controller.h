#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The Endless section picker on "Obstacles".
class ObstacleController : public Controller {
  public:
    /// Current speed factor of the course, read every frame by the section movers.
    float multiplier = 1.0f;
    /// Base speed factor, copied back into `multiplier` when a speed dash ends.
    float multiplier_aux = 1.0f;
};

}  // namespace golazor
