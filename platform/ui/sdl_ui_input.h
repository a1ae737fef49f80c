#pragma once

#include <cstdint>
#include <glm/glm.hpp>

union SDL_Event;

namespace golazor {

class UiSystem;

/// Hands SDL's fingers, mouse and typed text to the UI, in the UI's window size (set it to the
/// drawable size the renderer draws at; mouse positions in screen points are scaled to it). The mouse
/// is one more finger; the copies SDL makes of touches as mouse events (and of mouse clicks as
/// touches) are dropped, so nothing is pressed twice.
class SdlUiInput {
  public:
    explicit SdlUiInput(UiSystem& ui) : ui_(ui) {}

    /// Takes one SDL event; returns true when it was one for the UI.
    bool handle(const SDL_Event& event);

  private:
    glm::vec2 mousePoint(uint32_t window_id, int x, int y) const;

    UiSystem& ui_;
};

}  // namespace golazor
