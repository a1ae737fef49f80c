#pragma once

#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace golazor {

class Input;

/// Feeds the game's Input from SDL: the keyboard, and the gamepad manager: every connected game
/// controller combined into one pad, plugged in or out while the game runs. A button is down while
/// any pad holds it; the left stick of the pad pushed furthest feeds the axes.
class SdlInput {
  public:
    explicit SdlInput(Input& input);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Takes one SDL event; returns true when it was an input event.
    bool handle(const SDL_Event& event);
    /// How many game controllers are connected now.
    int padCount() const { return static_cast<int>(controllers_.size()); }
    /// Rumbles every connected pad that can, at `strength` 0 to 1 for `milliseconds`; returns false
    /// when none could.
    bool rumble(float strength, int milliseconds);

  private:
    void openController(int device_index);
    void closeController(int instance_id);
    void refreshPad();

    Input& input_;
    std::vector<_SDL_GameController*> controllers_;
};

}  // namespace golazor
