#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

/// The flame wall that chases the player along -z; the pass marker "Start" sends it back to
/// where it began. Its collider's object is named "Wallflame", which sets the player on fire.
class WallflameController : public Controller {
  private:
    /// World position at onStarted.
    glm::vec3 pos_start{0.0f};

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onLateFrame() override;
};

}  // namespace golazor
