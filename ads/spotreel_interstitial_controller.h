#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The interstitial advertisement shown before a restart, on "SpotreelInterstitial".
class SpotreelInterstitialController : public Controller {
  public:
    /// True once the advertisement has been asked for since the last game over.
    bool inactive = false;
};

}  // namespace golazor
