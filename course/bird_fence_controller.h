#pragma once

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

/// A fence group with three birds perched on it. The ball, held or free, sends the birds flying
/// once per pass; the fence pieces under its child "Fences" are put back on every "Start".
class BirdFenceController : public Controller {
  private:
    /// The birds have taken off on this pass.
    bool active = false;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;

    /// Every fence piece active and at rest again, and the birds ready to take off. The birds
    /// themselves stay as they are: once flown they do not come back.
    void Restart();

  private:
    Sequence Countdown();
};

}  // namespace golazor
