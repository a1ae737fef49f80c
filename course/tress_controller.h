#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The trees at the side of a section: every pass gives each child tree a new world x.
class TressController : public Controller {
  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;

    /// Every child tree at a random world x in [-3.1, 1.1], its y and z kept.
    void Restart();
};

}  // namespace golazor
