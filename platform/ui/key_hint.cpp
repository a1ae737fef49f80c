#include "platform/ui/key_hint.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/ui/label.h"

namespace golazor {

GOLAZOR_REGISTER(KeyHint) {
    type.field("keys", &KeyHint::keys)
        .field("keys_spanish", &KeyHint::keys_spanish)
        .field("pad", &KeyHint::pad)
        .field("pad_spanish", &KeyHint::pad_spanish);
}

std::string KeyHint::textFor(InputSource source) const {
    const bool spanish = device().isSpanish();
    auto pick = [spanish](const std::string& english, const std::string& in_spanish) {
        return spanish && !in_spanish.empty() ? in_spanish : english;
    };
    switch (source) {
        case InputSource::Keys:
            return pick(keys, keys_spanish);
        case InputSource::Pad:
            return pick(pad, pad_spanish);
        case InputSource::Touch:
            break;
    }
    return "";
}

void KeyHint::onStarted() {
    show();
}

// Checked every frame, also while paused: a hand that moves from the keys to the pad sees the
// pad's names on the next frame.
void KeyHint::onFrame() {
    show();
}

void KeyHint::show() {
    const std::string text = textFor(input().lastSource());
    SceneObject& cap = object().child(0);
    if (text.empty()) {
        if (cap.activeSelf()) cap.setActive(false);
        return;
    }
    if (!cap.activeSelf()) cap.setActive(true);
    Label& label = cap.get<Label>();
    if (label.text != text) label.text = text;
}

}  // namespace golazor
