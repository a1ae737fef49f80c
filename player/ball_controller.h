#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

/// Spins the ball's mesh; the ball's mover sets the spin rate as the dribble turns.
class BallController : public Controller {
  public:
    /// Spin in degrees per second of scaled time; the mover writes 800 or 1000.
    int speed = 0;
    /// The world axis of the spin.
    glm::vec3 direction{1.0f, 0.0f, 0.0f};

    /// Turns the mesh about its own position by frame time × `speed` degrees around `direction`.
    void onLateFrame() override;
};

}  // namespace golazor
