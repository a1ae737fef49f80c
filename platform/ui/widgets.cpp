// The designer values of the screen widgets, and their small behaviours.

#include <algorithm>
#include <cmath>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"

namespace golazor {
namespace {

// Adds the two focus-related fields shared by Slider, Button and InputField, so each of their
// registrations calls this once after its own fields.
template <class T>
void selectableFields(TypeBuilder<T>& type) {
    // The members belong to Selectable, so `&Selectable::interactable` is a `bool Selectable::*`;
    // the cast turns it into a pointer to a member of T, the type being registered.
    type.field("interactable", static_cast<bool T::*>(&Selectable::interactable))
        .field("navigable", static_cast<bool T::*>(&Selectable::navigable));
}

}  // namespace

GOLAZOR_REGISTER(UiRect) {
    type.field("anchor_min", &UiRect::anchor_min)
        .field("anchor_max", &UiRect::anchor_max)
        .field("pivot", &UiRect::pivot)
        .field("size", &UiRect::size);
}

GOLAZOR_REGISTER(Canvas) {
    type.field("reference_size", &Canvas::reference_size).field("sort_order", &Canvas::sort_order);
}

GOLAZOR_REGISTER(Label) {
    type.field("text", &Label::text)
        .field("color", &Label::color)
        .field("font_size", &Label::font_size)
        .field("alignment", &Label::alignment);
}

GOLAZOR_REGISTER(Image) {
    type.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("blocks_touches", &Image::blocks_touches);
}

GOLAZOR_REGISTER(Slider) {
    type.field("value", &Slider::value)
        .field("min_value", &Slider::min_value)
        .field("max_value", &Slider::max_value)
        .field("whole_numbers", &Slider::whole_numbers)
        .field("on_value_changed", &Slider::on_value_changed)
        .field("read_only", &Slider::read_only)
        .field("track_color", &Slider::track_color)
        .field("fill_color", &Slider::fill_color)
        .field("handle_color", &Slider::handle_color);
    selectableFields(type);
}

GOLAZOR_REGISTER(Button) {
    type.field("on_click", &Button::on_click);
    selectableFields(type);
}

GOLAZOR_REGISTER(InputField) {
    type.field("text", &InputField::text)
        .field("placeholder", &InputField::placeholder)
        .field("character_limit", &InputField::character_limit)
        .field("text_label", &InputField::text_label)
        .field("color", &InputField::color)
        .field("font_size", &InputField::font_size)
        .field("on_value_changed", &InputField::on_value_changed)
        .field("on_end_edit", &InputField::on_end_edit);
    selectableFields(type);
}

GOLAZOR_REGISTER(Joystick) {
    type.field("floating", &Joystick::floating)
        .field("horizontal", &Joystick::horizontal)
        .field("vertical", &Joystick::vertical)
        .field("base_size", &Joystick::base_size)
        .field("dead_zone", &Joystick::dead_zone);
}

// Focus. Each control keeps its own flag, so a destroyed control can never leave a dangling focus.

Selectable* focusedControl(const Scene& scene) {
    // The first flagged control in scene order wins, even if it is disabled or inactive, so
    // callers test whether it is usable.
    for (const auto& object : scene.objects())
        for (const auto& c : object->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->focused()) return s;
    return nullptr;
}

void clearFocusedControl(Scene& scene) {
    for (const auto& object : scene.objects())
        for (const auto& c : object->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get())) s->focused_ = false;
}

void setFocusedControl(SceneObject& object) {
    Selectable& target = object.get<Selectable>();
    // Clearing walks the target too, so its flag has to be set afterwards.
    clearFocusedControl(object.scene());
    target.focused_ = true;
}

// Slider.

float Slider::clampValue(float v) const {
    // The limits may be given in reverse (10 to 0), and std::clamp needs its low bound first.
    const float lo = std::min(min_value, max_value);
    const float hi = std::max(min_value, max_value);
    const float clamped = std::clamp(v, lo, hi);
    return whole_numbers ? std::round(clamped) : clamped;
}

void Slider::setValueQuietly(float v) {
    value = clampValue(v);
}

void Slider::setValue(float v) {
    // Comparing after clamping keeps a drag quiet while nothing changes: with whole numbers, 3.1
    // and 3.4 both become 3 and the actions run at most once.
    const float next = clampValue(v);
    if (next == value) return;
    value = next;
    for (const ActionBinding& b : on_value_changed) b.invoke(ActionArg{value});
}

float Slider::fraction() const {
    const float range = max_value - min_value;
    if (range == 0.0f) return 0.0f;
    // A reversed range works as well: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75. The
    // clamp covers a `value` assigned directly, outside the limits.
    return std::clamp((value - min_value) / range, 0.0f, 1.0f);
}

void Slider::setFraction(float f) {
    // A held finger may slide past either end of the track, so fractions below 0 or above 1 arrive
    // here and stop at the limits.
    setValue(min_value + (max_value - min_value) * std::clamp(f, 0.0f, 1.0f));
}

void Slider::step(int direction) {
    // Without whole numbers a step is a tenth of the range: from 0.95 in 0 to 1, a step up gives
    // 1.05, which setValue clamps to 1.
    const float unit = whole_numbers ? 1.0f : (max_value - min_value) * 0.1f;
    setValue(value + unit * static_cast<float>(direction));
}

// Button.

void Button::press() {
    // UiSystem tests only the rectangle on release, so a button switched off or hidden since the
    // touch began is stopped here.
    if (!interactable || !object().activeInHierarchy()) return;
    for (const ActionBinding& b : on_click) b.invoke();
}

// Joystick.

void Joystick::set(float h, float v) {
    horizontal = std::clamp(h, -1.0f, 1.0f);
    vertical = std::clamp(v, -1.0f, 1.0f);
}

void Joystick::touch(glm::vec2 center, glm::vec2 point, float radius_px) {
    center_ = center;
    // drag divides by the radius, so it must not be zero; centre and radius have to be stored
    // before the first drag.
    radius_px_ = std::max(radius_px, 1.0f);
    drag(point);
}

// The knob stays inside the ring: a finger beyond it gives a unit vector in its direction.
// Window y grows downwards, the joystick's vertical value upwards.
void Joystick::drag(glm::vec2 point) {
    // With centre (100, 100) and radius 50, a finger at (100, 25) gives (0, -1.5), flipped to (0,
    // 1.5) and shortened to (0, 1).
    glm::vec2 v = (point - center_) / radius_px_;
    v.y = -v.y;
    const float length = glm::length(v);
    if (length > 1.0f) v /= length;
    // Values past the dead zone are not rescaled: with a dead zone of 0.2 the output jumps from 0
    // to 0.2.
    if (length < dead_zone) v = glm::vec2(0.0f);
    set(v.x, v.y);
}

void Joystick::letGo() {
    UiControl::letGo();
    release();
}

// InputField.

int utf8Length(std::string_view text) {
    // Counts code points by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts once.
    int n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

void InputField::onAttached() {
    // An empty text leaves the label showing what it already had.
    if (text_label && !text.empty()) text_label->text = text;
}

namespace {

// Appends whole UTF-8 characters of `utf8` while the limit allows; line breaks are dropped.
void appendWithin(std::string& text, std::string_view utf8, int limit) {
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the character's length; the next line shortens it when the input
        // ends in mid-character.
        size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        len = std::min(len, utf8.size() - i);
        if (utf8[i] != '\n' && utf8[i] != '\r') {
            // A limit of zero or less means no limit. Text already present counts: with "abcd" and
            // a limit of 5, typing "éf" adds only "é".
            if (limit > 0 && utf8Length(text) >= limit) return;
            text.append(utf8.substr(i, len));
        }
        i += len;
    }
}

}  // namespace

// Applies the same limit and line-break rule as typing, but runs no actions.
void InputField::setText(std::string value) {
    text.clear();
    appendWithin(text, value, character_limit);
    if (text_label) text_label->text = text;
}

void InputField::type(std::string_view utf8) {
    const size_t before = text.size();
    appendWithin(text, utf8, character_limit);
    // appendWithin only ever appends, so an equal size means nothing was added, as when the field
    // is full.
    if (text.size() != before) changed();
}

void InputField::erase() {
    if (text.empty()) return;
    // Steps back over continuation bytes to remove a whole character: in "aé" (61 C3 A9) the cut
    // moves from 2 to 1, leaving "a".
    size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.erase(cut);
    changed();
}

void InputField::changed() {
    // The label is updated before the actions run, so they find it in step with `text`.
    if (text_label) text_label->text = text;
    for (const ActionBinding& b : on_value_changed) b.invoke(ActionArg{text});
}

// Runs the actions even when the text has not changed, and leaves both text and focus as they are.
void InputField::submit() {
    if (!interactable) return;
    for (const ActionBinding& b : on_end_edit) b.invoke(ActionArg{text});
}

}  // namespace golazor
