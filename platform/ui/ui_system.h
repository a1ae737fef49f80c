#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace golazor {

class Input;
class Scene;
class Selectable;
class UiControl;
struct UiLayout;

/// Brings fingers, the mouse, keys and gamepads to the screen widgets of the active scene.
/// Pointer events are queued as they arrive and delivered by `update`, once per frame before the
/// engine's frame, so every control acts inside the frame like the rest of the game.
class UiSystem {
  public:
    /// The pointer id of the mouse, which acts as one more finger.
    static constexpr int kMousePointer = -1;

    /// Window size in pixels; layout and hit tests use it.
    void setWindowSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    /// A finger (or the mouse) touches, moves or lifts at a point in window pixels, y down. The
    /// mouse moving with no button held hovers: the control under it takes the focus.
    void pointerDown(int id, glm::vec2 point);
    void pointerMove(int id, glm::vec2 point);
    void pointerUp(int id, glm::vec2 point);
    /// Typed text (UTF-8) for the focused input field.
    void textInput(std::string_view utf8);

    /// Delivers the queued pointer events and this frame's navigation, Enter / A, Backspace and typed
    /// text to the scene's widgets. `input` holds this frame's key and pad edges.
    void update(Scene& scene, const Input& input);
    /// Drops queued events (a scene that is about to change).
    void clearQueue() { events_.clear(); }

  private:
    struct Event {
        enum class Kind { Down, Move, Up, Text } kind;
        int id;
        glm::vec2 point;
        std::string text;
    };
    void deliver(Scene& scene, const UiLayout& layout, const Event& e);
    void down(Scene& scene, const UiLayout& layout, int id, glm::vec2 point);
    void hover(const UiLayout& layout, glm::vec2 point);
    void navigate(Scene& scene, const UiLayout& layout, const Input& input);

    int width_ = 1280;
    int height_ = 720;
    std::vector<Event> events_;
};

/// The control that a touch at `point` reaches: the topmost one under it, unless a picture that
/// blocks touches or an open Panel lies above it. nullptr when there is none.
UiControl* controlAt(const UiLayout& layout, glm::vec2 point);

/// True when a touch at the middle of `control` reaches it: keys and pads reach only such
/// controls, and only such a control shows the focus frame.
bool reachable(const UiLayout& layout, const Selectable& control);

/// The control that focus moves to from `from` in direction `dir` ((1, 0) right, (0, -1) up in window
/// pixels), or nullptr. Left and Right follow the reading order (rows from the top, each from the
/// left); Up and Down go to the nearest control that way. With no reachable `from`, the first
/// control in reading order.
Selectable* neighbour(const UiLayout& layout, const Selectable* from, glm::vec2 dir);

}  // namespace golazor
