#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The settings screen's own keys, on "Config" beside its MenuController: Escape, Backspace and the
/// pad's B go back to "Menu", and the sensitivity chosen last is marked when the screen opens, like
/// the other settings.
class ConfigController : public Controller {
  public:
    void onStarted() override;
    void onFrame() override;
};

}  // namespace golazor
