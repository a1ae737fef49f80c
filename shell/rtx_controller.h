#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// Upgrades the look of its object when the stored "RTX" setting is on: the object's renderer
/// gets a lit "Standard" copy of its material, so others sharing that material keep theirs. The
/// setting is read once at start, so a change shows from the next scene start.
class RTXController : public Controller {
  public:
    /// Gives the renderer on this object its own "Standard" material when "RTX" is 1.
    void onStarted() override;
};

}  // namespace golazor
