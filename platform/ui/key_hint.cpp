#include "platform/ui/key_hint.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_layout.h"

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

namespace {

// Whether a panel lies above a hint does not depend on the window's shape, only on the order
// things are drawn in, so one size serves.
constexpr int kLayoutWidth = 1280;
constexpr int kLayoutHeight = 720;

// An open panel drawn after `object` keeps every key and pad press from what lies below it: the
// keys named there do nothing while it shows.
bool belowOpenPanel(const SceneObject& object) {
    const UiLayout layout = layoutScene(object.scene(), kLayoutWidth, kLayoutHeight);
    const UiNode* node = layout.find(object);
    if (!node) return false;
    for (const UiNode* n = node + 1; n != layout.nodes.data() + layout.nodes.size(); ++n)
        if (n->on_screen && n->object->tryGet<Panel>()) return true;
    return false;
}

}  // namespace

// The layout is made only while a hint could show, that is after keys or a pad.
void KeyHint::show() {
    std::string text = textFor(input().lastSource());
    if (!text.empty() && belowOpenPanel(object())) text.clear();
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
