#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The eased distance bar on "SliderDistance".
class SliderClassicController : public Controller {
  public:
    /// Target value of the bar.
    float value = 0.0f;
};

}  // namespace golazor
