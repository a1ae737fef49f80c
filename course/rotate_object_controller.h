#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

/// Turns `object` in place (its position stays) by `degrees` about the world axis `axis`.
void turnAbout(SceneObject& object, const glm::vec3& axis, float degrees);

/// A purely visual spinner: turns its object in place about the world's downward axis.
class RotateObjectController : public Controller {
  public:
    /// Degrees per second of scaled time; set in the scene.
    int speed = 0;

    void onLateFrame() override;
};

}  // namespace golazor
