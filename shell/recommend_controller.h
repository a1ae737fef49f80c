#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// A second pair of outward actions: post the promotion message on the social network's web share
/// page, and quit.
class RecommendController : public Controller {
  public:
    /// Opens the web share page with the promotion message in the device's language.
    void ButtonShare();
    /// Quits the application at the end of this frame, leaving the time scale as it is.
    void ButtonExit();
};

}  // namespace golazor
