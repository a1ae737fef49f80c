#pragma once

#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace golazor {

class Input;

/// Feeds the game's Input from SDL: the keyboard, and every connected game controller combined
/// into one pad (plugged in or out while the game runs).
class SdlInput {
  public:
    explicit SdlInput(Input& input);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Takes one SDL event; returns true when it was an input event.
    bool handle(const SDL_Event& event);

  private:
    void openController(int device_index);
    void closeController(int instance_id);
    void refreshPad();

    Input& input_;
    std::vector<_SDL_GameController*> controllers_;
};

}  // namespace golazor
