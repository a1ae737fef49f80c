#include "platform/ui/sdl_ui_input.h"

#include <SDL.h>

#include "platform/ui/ui_system.h"

namespace golazor {
namespace {

// SDL's finger ids are 64-bit and only unique while the finger is down; the low bits serve.
int fingerPointer(SDL_FingerID id) {
    return static_cast<int>(static_cast<uint64_t>(id) & 0x3fffffffu);
}

}  // namespace

// On high-density screens the drawable has more pixels than the window has points.
glm::vec2 SdlUiInput::mousePoint(uint32_t window_id, int x, int y) const {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(window_id)) SDL_GetWindowSize(window, &w, &h);
    const glm::vec2 point(static_cast<float>(x), static_cast<float>(y));
    if (w <= 0 || h <= 0) return point;
    return point * glm::vec2(static_cast<float>(ui_.width()) / static_cast<float>(w),
                             static_cast<float>(ui_.height()) / static_cast<float>(h));
}

bool SdlUiInput::handle(const SDL_Event& event) {
    const glm::vec2 size(static_cast<float>(ui_.width()), static_cast<float>(ui_.height()));
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return false;
            const glm::vec2 point = mousePoint(event.button.windowID, event.button.x, event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                ui_.pointerDown(UiSystem::kMousePointer, point);
            else
                ui_.pointerUp(UiSystem::kMousePointer, point);
            return true;
        }
        case SDL_MOUSEMOTION:
            // With no button down the mouse hovers, which the UI tells from a drag by what it holds.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            ui_.pointerMove(UiSystem::kMousePointer,
                            mousePoint(event.motion.windowID, event.motion.x, event.motion.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
#ifdef SDL_MOUSE_TOUCHID
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
#endif
            // Fingers come in fractions of the window.
            const glm::vec2 point = glm::vec2(event.tfinger.x, event.tfinger.y) * size;
            const int id = fingerPointer(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN)
                ui_.pointerDown(id, point);
            else if (event.type == SDL_FINGERUP)
                ui_.pointerUp(id, point);
            else
                ui_.pointerMove(id, point);
            return true;
        }
        case SDL_TEXTINPUT:
            ui_.textInput(event.text.text);
            return true;
        default:
            return false;
    }
}

}  // namespace golazor
