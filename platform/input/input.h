#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace golazor {

/// The keys the game and the menus read.
enum class Key : uint8_t {
    Space,
    Q,
    E,
    C,
    Escape,
    Return,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    W,
    A,
    S,
    D,
    F11,
    Count
};

/// The buttons of the combined gamepad: what any connected pad presses counts.
enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Start,
    Back,
    LeftBumper,
    RightBumper,
    LeftTrigger,
    RightTrigger,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// Where the player's hands last were: on the keys, on a gamepad, or on the screen (a finger or a
/// mouse button).
enum class InputSource : uint8_t { Keys, Pad, Touch };

/// "Escape" -> Key::Escape; nothing for an unknown name.
std::optional<Key> keyFromName(std::string_view name);
std::optional<PadButton> padButtonFromName(std::string_view name);

/// What the player's hands do, frame by frame. Backends (SDL, a test script) feed it; the game
/// reads it. "Pressed" means went down in this frame; the edges clear at the end of each frame.
class Input {
  public:
    bool keyDown(Key key) const { return keys_[index(key)].down; }
    bool keyPressed(Key key) const { return keys_[index(key)].pressed; }
    bool keyReleased(Key key) const { return keys_[index(key)].released; }
    bool padDown(PadButton button) const { return pad_[index(button)].down; }
    bool padPressed(PadButton button) const { return pad_[index(button)].pressed; }
    bool padReleased(PadButton button) const { return pad_[index(button)].released; }

    /// The axes "Horizontal" and "Vertical" in [-1, 1]: a value set by a backend (a stick, a
    /// script) wins as it is; otherwise the arrows and WASD, smoothed: the value moves towards the
    /// keys' -1, 0 or 1 by kAxisSpeed units per second of `advance`, and jumps to 0 first when the
    /// keys reverse. 0 for other names.
    float axis(std::string_view name) const;
    /// The same without smoothing: the stick's value, or the keys' -1, 0 or 1.
    float axisRaw(std::string_view name) const;
    /// Moves the smoothed axes on by one frame of `real_seconds`; called once per frame, before the
    /// engine's frame.
    void advance(float real_seconds);

    /// Units per second at which a smoothed key axis rises towards the keys and falls back to 0.
    static constexpr float kAxisSpeed = 3.0f;

    /// Where the last input came from; keys until anything else is used, as a desktop starts. A key
    /// or pad button going down, a stick leaving its rest and a touch on the screen each count;
    /// releases do not.
    InputSource lastSource() const { return last_source_; }
    /// Records a use of `source` that comes through no key or button: a stick moved, a finger or
    /// mouse button down on the screen.
    void noteSource(InputSource source) { last_source_ = source; }

    void setKey(Key key, bool down);
    void setPadButton(PadButton button, bool down);
    /// Sets an axis from a stick or a script; nullopt hands it back to the keys.
    void setAxisOverride(std::string_view name, std::optional<float> value);
    /// Releases everything (a window losing focus, a pad unplugged).
    void releaseAll();
    /// Clears this frame's edges; the engine calls it at the end of every frame.
    void endFrame();

  private:
    struct State {
        bool down = false;
        bool pressed = false;
        bool released = false;
    };
    static void set(State& s, bool down);
    template <class E>
    static size_t index(E e) {
        return static_cast<size_t>(e);
    }
    float keyAxis(std::string_view name) const;
    static float smoothTowards(float current, float target, float step);

    std::array<State, static_cast<size_t>(Key::Count)> keys_{};
    std::array<State, static_cast<size_t>(PadButton::Count)> pad_{};
    std::map<std::string, float, std::less<>> axis_overrides_;
    float smooth_horizontal_ = 0.0f;
    float smooth_vertical_ = 0.0f;
    InputSource last_source_ = InputSource::Keys;
};

}  // namespace golazor
