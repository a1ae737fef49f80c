#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The player character on "Player", and the record of the run. The rest of the record and the
/// actions arrive with the player's movement; the shell already reads and writes these two.
class PlayerController : public Controller {
  public:
    /// Aim mode is open.
    bool show_pointer = false;
    /// The player accepts actions; false during pause and while a jump or roll recovers.
    bool is_active = false;

    void onStarted() override { is_active = true; }
};

}  // namespace golazor
