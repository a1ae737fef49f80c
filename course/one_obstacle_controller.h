#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class ObstacleController;

/// The mover of one course section (a child of "Obstacles"): slides the section along -z at the
/// course's speed and, once its far end meets the pass marker "Start", puts it back where it began
/// and asks the picker for the next section.
class OneObstacleController : public Controller {
  public:
    /// World units per second at course factor 1, as the designer sets it; from the first frame
    /// on it holds the effective speed (this times the course multiplier).
    float speed = 0.0f;

    void onStarted() override;
    void onFrame() override;
    void onTriggerEntered(Collider& other) override;

    /// Moves the section back to where it stood at start.
    void Restart();

  private:
    /// `speed` as the scene set it.
    float speed_default = 0.0f;
    /// World position at start.
    glm::vec3 pos_start{0.0f};
    Ref<ObstacleController> obstacle_controller;

    /// A finished pass: 0.2 s of scaled time, then back to the start and the next pick.
    Sequence Timeout();
};

}  // namespace golazor
