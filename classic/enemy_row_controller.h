#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// A sliding row of defenders, on "Enem_row". Only what the camera rig calls for now.
class EnemyRowController : public Controller {
  public:
    /// Picks a new defender layout.
    void Randomize() {}
};

}  // namespace golazor
