#pragma once

#include "platform/core/controller.h"

namespace golazor {

class Slider;

/// The eased distance bar on "SliderDistance": every physics step the slider closes a part of
/// the gap to `value`, and jumps to 0 at once when `value` is 0.
class SliderClassicController : public Controller {
  public:
    /// Share of the gap closed per second of scaled time (a step closes step time × speed of it).
    float speed = 0.0f;
    /// Target value of the bar, written by the distance counter and the player's revive.
    float value = 0.0f;

    void onStarted() override;
    void onPhysicsStep() override;

  private:
    /// The slider on the same object.
    Ref<Slider> slider;
};

}  // namespace golazor
