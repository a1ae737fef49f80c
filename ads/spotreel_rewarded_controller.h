#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The rewarded advertisement offer on "SpotreelRewarded".
class SpotreelRewardedController : public Controller {
  public:
    /// True once the advertisement has been asked for since the last game over.
    bool inactive = false;
};

}  // namespace golazor
