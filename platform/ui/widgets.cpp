// The designer values of the screen widgets, and their small behaviours.

#include <algorithm>
#include <cmath>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"

namespace golazor {

GOLAZOR_REGISTER(Label) {
    type.field("text", &Label::text)
        .field("color", &Label::color)
        .field("font_size", &Label::font_size)
        .field("alignment", &Label::alignment);
}

GOLAZOR_REGISTER(Image) {
    type.field("color", &Image::color).field("sprite", &Image::sprite);
}

GOLAZOR_REGISTER(Slider) {
    type.field("value", &Slider::value)
        .field("min_value", &Slider::min_value)
        .field("max_value", &Slider::max_value)
        .field("whole_numbers", &Slider::whole_numbers)
        .field("on_value_changed", &Slider::on_value_changed);
}

GOLAZOR_REGISTER(Button) {
    type.field("on_click", &Button::on_click).field("interactable", &Button::interactable);
}

GOLAZOR_REGISTER(Joystick) {
    type.field("floating", &Joystick::floating)
        .field("horizontal", &Joystick::horizontal)
        .field("vertical", &Joystick::vertical);
}

float Slider::clampValue(float v) const {
    const float lo = std::min(min_value, max_value);
    const float hi = std::max(min_value, max_value);
    const float clamped = std::clamp(v, lo, hi);
    return whole_numbers ? std::round(clamped) : clamped;
}

void Slider::setValueQuietly(float v) {
    value = clampValue(v);
}

void Slider::setValue(float v) {
    const float next = clampValue(v);
    if (next == value) return;
    value = next;
    for (const ActionBinding& b : on_value_changed) b.invoke(ActionArg{value});
}

void Button::press() {
    if (!interactable || !object().activeInHierarchy()) return;
    for (const ActionBinding& b : on_click) b.invoke();
}

void Joystick::set(float h, float v) {
    horizontal = std::clamp(h, -1.0f, 1.0f);
    vertical = std::clamp(v, -1.0f, 1.0f);
}

}  // namespace golazor
