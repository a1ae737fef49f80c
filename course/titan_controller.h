#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The boss of "Inferno", on "Titan".
class TitanController : public Controller {
  public:
    /// Life back to full (the player's full revive).
    void Refill();
};

}  // namespace golazor
