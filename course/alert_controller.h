#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

/// One frame of a hazard rushing at the player along -z at `speed` world units per second,
/// whatever the course multiplier: `speed` × `seconds`, but never more than `speed` itself.
glm::vec3 rushStep(const glm::vec3& position, float speed, float seconds);

/// A hazard that rushes at the player on its own; the ball or the pass marker "Start" sends it
/// back to where it began.
class AlertController : public Controller {
  private:
    /// World position at onStarted.
    glm::vec3 pos_default{0.0f};

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onFrame() override;
};

}  // namespace golazor
