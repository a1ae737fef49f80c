#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// A spinning collectable of the course sections: it turns on the spot and is removed when an
/// object named exactly "Player" touches it. It counts for nothing.
class ItemController : public Controller {
  public:
    /// Turning speed, degrees per second of scaled time, clockwise seen from above.
    float speed = 0.0f;

    void onLateFrame() override;
    void onTriggerEntered(Collider& other) override;
};

}  // namespace golazor
