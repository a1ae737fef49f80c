#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The runaway supermarket cart. It rolls down the aisle at the player on its own, faster than
/// the shop comes; the first touch of the ball, held or loose, sends it crashing through the
/// display: the barrier "Vallas" goes, the stacked boxes of "Estructura" jump and the balls of
/// "Balls_other" fly. It crashes once per scene.
class CartController : public Controller {
  public:
    /// World units per second along -z, on top of the shop's own speed; set in the scene.
    float speed = 0.0f;

  private:
    /// Still to crash.
    bool active = true;

  public:
    // Entry points, in the order they run.
    void onTriggerEntered(Collider& other) override;
    void onFrame() override;

  private:
    void crash();
};

}  // namespace golazor
