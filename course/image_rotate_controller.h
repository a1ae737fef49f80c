#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

/// A purely visual spinner that turns its object about its own z axis at every physics step.
class ImageRotateController : public Controller {
  public:
    /// Degrees per second of scaled time; set in the scene.
    float speed = 0.0f;

  private:
    /// The object's world Euler angles in degrees, counted from (0, 0, 0) at the start.
    glm::vec3 rotationEuler{0.0f};

  public:
    void onPhysicsStep() override;
};

}  // namespace golazor
