#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// A fence group with a gap that its cow, the child "Cow", stands in. Every pass draws a new
/// gap, fence piece 2 or 3, and puts the cow there.
class CowFenceController : public Controller {
  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;

    /// Every fence piece at rest, a new gap, and the cow at rest in it.
    void Restart();
};

}  // namespace golazor
