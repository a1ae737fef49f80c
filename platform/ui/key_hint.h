#pragma once

#include <string>

#include "platform/core/controller.h"

namespace golazor {

enum class InputSource : uint8_t;

/// Names the key or pad button of the on-screen control it sits beside, while the player's last
/// input came from the keys or a pad; hidden while the screen is touched or clicked, and while an
/// open panel (the game-over panel, the pause panel, a tutorial) lies above it, since its key
/// does nothing then. It holds its
/// cap as child 0 (a picture with a Label), shown and hidden by activation, and writes the cap's
/// text in the device's language.
class KeyHint : public Controller {
  public:
    /// The key's name ("E", "Space"); shown after keys.
    std::string keys;
    /// The same in Spanish ("Espacio"); "" when it reads the same.
    std::string keys_spanish;
    /// The gamepad button ("LB", "Y"); shown after a pad. "" shows no hint after a pad.
    std::string pad;
    /// The same in Spanish; "" when it reads the same.
    std::string pad_spanish;

    void onStarted() override;
    void onFrame() override;

    /// The text for `source` in the device's language; "" for a touch.
    std::string textFor(InputSource source) const;

  private:
    void show();
};

}  // namespace golazor
