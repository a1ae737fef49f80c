#pragma once

#include "platform/core/controller.h"

namespace golazor {

class PlayerController;

/// The Endless section picker on "Obstacles".
class ObstacleController : public Controller {
  public:
    /// Sections started in this run; `Restart` sets -1 so that the next pick is number 0.
    int total_in_row = 0;
    /// Current speed factor of the course, read every frame by the section movers.
    float multiplier = 1.0f;
    /// Base speed factor, copied back into `multiplier` when a speed dash ends.
    float multiplier_aux = 1.0f;

    void onStarted() override;

    /// A new run from the section now under way: no sections counted, both speed factors 1 and
    /// the player's score 0.
    void Restart();

  private:
    Ref<PlayerController> player;
};

}  // namespace golazor
