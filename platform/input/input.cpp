/*
 * Turns key and button states fed from outside into levels, one-frame edges and two axes. Within a
 * frame the feeding comes first, then advance moves the smoothed axes towards the held keys, and
 * at the end endFrame wipes the edges but keeps what is held down. An axis override hides the
 * keys' value from readers, though smoothing goes on underneath it.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace golazor {
namespace {

constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Space", "Q",    "E",     "C", "Escape", "Return", "Tab", "Backspace", "Up",
    "Down",  "Left", "Right", "W", "A",      "S",      "D",   "F11"};

constexpr std::array<std::string_view, static_cast<size_t>(PadButton::Count)> kPadNames = {
    "A",      "B",          "X",           "Y",           "Start",
    "Back",   "LeftBumper", "RightBumper", "LeftTrigger", "RightTrigger",
    "DpadUp", "DpadDown",   "DpadLeft",    "DpadRight"};

// The position of a name is the enum value, so both tables must keep the order of their enums:
// "Escape" sits at position 4, as Key::Escape does.
template <class E, size_t N>
std::optional<E> byName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    return byName<Key>(kKeyNames, name);
}
std::optional<PadButton> padButtonFromName(std::string_view name) {
    return byName<PadButton>(kPadNames, name);
}

void Input::set(State& s, bool down) {
    // Edges come from changes only, so a repeated down does not press again; a tap within one
    // frame leaves both edges set and down false.
    if (down && !s.down) s.pressed = true;
    if (!down && s.down) s.released = true;
    s.down = down;
}

void Input::setKey(Key key, bool down) {
    // Tested before set overwrites the old state: a held key reported down again must not take the
    // source back from a pad.
    if (down && !keys_[index(key)].down) last_source_ = InputSource::Keys;
    set(keys_[index(key)], down);
}

void Input::setPadButton(PadButton button, bool down) {
    if (down && !pad_[index(button)].down) last_source_ = InputSource::Pad;
    set(pad_[index(button)], down);
}

float Input::keyAxis(std::string_view name) const {
    if (name == "Horizontal")
        return (keyDown(Key::Right) || keyDown(Key::D) ? 1.0f : 0.0f) -
               (keyDown(Key::Left) || keyDown(Key::A) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (keyDown(Key::Up) || keyDown(Key::W) ? 1.0f : 0.0f) -
               (keyDown(Key::Down) || keyDown(Key::S) ? 1.0f : 0.0f);
    return 0.0f;
}

float Input::axis(std::string_view name) const {
    auto it = axis_overrides_.find(name);
    if (it != axis_overrides_.end()) return std::clamp(it->second, -1.0f, 1.0f);
    if (name == "Horizontal") return smooth_horizontal_;
    if (name == "Vertical") return smooth_vertical_;
    return 0.0f;
}

// Keys pressed against the current value snap it through 0 first, so a reversal never drags
// through the old direction.
float Input::smoothTowards(float current, float target, float step) {
    // At 1/60 s a step is 0.05: from 0.5 with the keys now at -1, the value drops to 0 and then to
    // -0.05 in the same call.
    if (target != 0.0f && current != 0.0f && (target > 0.0f) != (current > 0.0f)) current = 0.0f;
    if (current < target) return std::min(current + step, target);
    return std::max(current - step, target);
}

void Input::advance(float real_seconds) {
    const float step = kAxisSpeed * std::max(real_seconds, 0.0f);
    smooth_horizontal_ = smoothTowards(smooth_horizontal_, keyAxis("Horizontal"), step);
    smooth_vertical_ = smoothTowards(smooth_vertical_, keyAxis("Vertical"), step);
}

float Input::axisRaw(std::string_view name) const {
    auto it = axis_overrides_.find(name);
    if (it != axis_overrides_.end()) return std::clamp(it->second, -1.0f, 1.0f);
    return keyAxis(name);
}

void Input::setAxisOverride(std::string_view name, std::optional<float> value) {
    if (value)
        axis_overrides_[std::string(name)] = *value;
    else if (auto it = axis_overrides_.find(name); it != axis_overrides_.end())
        axis_overrides_.erase(it);
}

void Input::releaseAll() {
    // Going through set gives held keys their released edge; zeroing the smoothed axes below stops
    // them from gliding on over later frames.
    for (State& s : keys_) set(s, false);
    for (State& s : pad_) set(s, false);
    axis_overrides_.clear();
    smooth_horizontal_ = smooth_vertical_ = 0.0f;
}

void Input::endFrame() {
    for (State& s : keys_) s.pressed = s.released = false;
    for (State& s : pad_) s.pressed = s.released = false;
}

}  // namespace golazor
