#pragma once

#include "platform/core/controller.h"

namespace golazor {

class MenuController;

/// The settings screen's own part, on "Config" beside its MenuController: Escape, Backspace and the
/// pad's B go back to "Menu"; the stored sensitivity is marked when the screen opens (MIN before any
/// choice), like the other settings; and the sound and music switches, stored as "Sound" and "Music" (1 on,
/// the default while never chosen; 0 off).
class ConfigController : public Controller {
  public:
    void onStarted() override;
    void onFrame() override;

    /// Sound effects off (0) or on (1).
    void ButtonSound(int value);
    /// Music off (0) or on (1); music playing now falls silent or comes back at once.
    void ButtonMusic(int value);

  private:
    MenuController& menu() const;
    void refreshMusic();
};

}  // namespace golazor
