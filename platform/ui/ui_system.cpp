#include "platform/ui/ui_system.h"

#include <cmath>
#include <limits>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layout.h"

namespace golazor {
namespace {

glm::vec2 centerOf(const glm::vec4& rect) {
    return glm::vec2(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
}

UiControl* controlOn(const SceneObject& object) {
    return object.tryGet<UiControl>();
}

bool usable(const Selectable& s) {
    return s.enabled && s.interactable && s.object().activeInHierarchy();
}

// Every control of the scene that `id` holds; usually one, none after a scene change. They are
// gathered first, since a button's action may add objects to the scene.
template <class F>
void forHeld(Scene& scene, int id, F&& call) {
    std::vector<UiControl*> held;
    for (const auto& object : scene.objects())
        for (const auto& c : object->components())
            if (auto* control = dynamic_cast<UiControl*>(c.get()); control && control->pointer() == id)
                held.push_back(control);
    for (UiControl* control : held) call(*control);
}

float sliderFraction(const UiNode& n, glm::vec2 point) {
    return n.rect.z > 0.0f ? (point.x - n.rect.x) / n.rect.z : 0.0f;
}

}  // namespace

UiControl* controlAt(const UiLayout& layout, glm::vec2 point) {
    for (auto it = layout.nodes.rbegin(); it != layout.nodes.rend(); ++it) {
        const UiNode& n = *it;
        if (!n.on_screen || !rectContains(n.rect, point)) continue;
        if (UiControl* c = controlOn(*n.object); c && c->enabled) return c;
        const Image* image = n.object->tryGet<Image>();
        if (!image || !image->blocks_touches) continue;
        // A picture inside a control (a button's icon) passes the touch to that control.
        for (int p = n.parent; p >= 0; p = layout.nodes[static_cast<size_t>(p)].parent)
            if (UiControl* c = controlOn(*layout.nodes[static_cast<size_t>(p)].object); c && c->enabled)
                return c;
        return nullptr;
    }
    return nullptr;
}

// Among the controls lying ahead in that direction, the best scores high for being straight ahead
// and near: the cosine of the angle over the distance.
Selectable* neighbour(const UiLayout& layout, const Selectable* from, glm::vec2 dir) {
    const UiNode* start = from ? layout.find(from->object()) : nullptr;
    Selectable* best = nullptr;
    float best_score = -std::numeric_limits<float>::infinity();
    for (const UiNode& n : layout.nodes) {
        auto* s = n.object->tryGet<Selectable>();
        if (!s || s == from || !n.on_screen || !s->navigable || !usable(*s)) continue;
        const glm::vec2 c = centerOf(n.rect);
        // Keys and pads reach what a finger reaches: a control under an open panel is left out.
        if (controlAt(layout, c) != s) continue;
        float score = 0.0f;
        if (start) {
            const glm::vec2 to = c - centerOf(start->rect);
            const float ahead = glm::dot(to, dir);
            if (ahead <= 0.0f) continue;
            score = ahead / glm::dot(to, to);
        } else {
            score = -(c.y * 4.0f + c.x);
        }
        if (score > best_score) {
            best_score = score;
            best = s;
        }
    }
    return best;
}

void UiSystem::setWindowSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void UiSystem::pointerDown(int id, glm::vec2 point) {
    events_.push_back({Event::Kind::Down, id, point, {}});
}
void UiSystem::pointerMove(int id, glm::vec2 point) {
    events_.push_back({Event::Kind::Move, id, point, {}});
}
void UiSystem::pointerUp(int id, glm::vec2 point) {
    events_.push_back({Event::Kind::Up, id, point, {}});
}
void UiSystem::textInput(std::string_view utf8) {
    events_.push_back({Event::Kind::Text, 0, glm::vec2(0.0f), std::string(utf8)});
}

void UiSystem::update(Scene& scene, const Input& input) {
    if (!events_.empty()) {
        const UiLayout layout = layoutScene(scene, width_, height_);
        std::vector<Event> events;
        events.swap(events_);
        for (const Event& e : events) deliver(scene, layout, e);
    }
    const bool keys = input.keyPressed(Key::Up) || input.keyPressed(Key::Down) ||
                      input.keyPressed(Key::Left) || input.keyPressed(Key::Right) ||
                      input.padPressed(PadButton::DpadUp) || input.padPressed(PadButton::DpadDown) ||
                      input.padPressed(PadButton::DpadLeft) || input.padPressed(PadButton::DpadRight) ||
                      input.keyPressed(Key::Return) || input.padPressed(PadButton::A) ||
                      input.keyPressed(Key::Backspace);
    if (keys) navigate(scene, layoutScene(scene, width_, height_), input);
}

void UiSystem::deliver(Scene& scene, const UiLayout& layout, const Event& e) {
    switch (e.kind) {
        case Event::Kind::Down:
            down(scene, layout, e.id, e.point);
            break;
        case Event::Kind::Move:
            forHeld(scene, e.id, [&](UiControl& c) {
                if (auto* stick = dynamic_cast<Joystick*>(&c)) stick->drag(e.point);
                if (auto* slider = dynamic_cast<Slider*>(&c))
                    if (const UiNode* n = layout.find(slider->object()))
                        slider->setFraction(sliderFraction(*n, e.point));
            });
            break;
        case Event::Kind::Up:
            forHeld(scene, e.id, [&](UiControl& c) {
                c.letGo();
                // A click is a press and a release on the same button.
                if (auto* button = dynamic_cast<Button*>(&c))
                    if (const UiNode* n = layout.find(button->object()); n && rectContains(n->rect, e.point))
                        button->press();
            });
            break;
        case Event::Kind::Text:
            if (auto* field = dynamic_cast<InputField*>(focusedControl(scene)); field && usable(*field))
                field->type(e.text);
            break;
    }
}

void UiSystem::down(Scene&, const UiLayout& layout, int id, glm::vec2 point) {
    UiControl* control = controlAt(layout, point);
    if (!control || control->held()) return;
    if (auto* s = dynamic_cast<Selectable*>(control); s && !s->interactable) return;
    const UiNode* n = layout.find(control->object());
    control->pointer_ = id;
    if (auto* stick = dynamic_cast<Joystick*>(control)) {
        const glm::vec2 center = stick->floating ? point : centerOf(n->rect);
        stick->touch(center, point, stick->base_size * n->scale * 0.5f);
    } else if (auto* slider = dynamic_cast<Slider*>(control)) {
        slider->setFraction(sliderFraction(*n, point));
    } else if (auto* field = dynamic_cast<InputField*>(control)) {
        setFocusedControl(field->object());
    }
}

void UiSystem::navigate(Scene& scene, const UiLayout& layout, const Input& input) {
    Selectable* focus = focusedControl(scene);
    if (focus && (!usable(*focus) || !layout.find(focus->object()))) focus = nullptr;
    auto pressed = [&](Key key, PadButton pad) { return input.keyPressed(key) || input.padPressed(pad); };
    if (focus && (input.keyPressed(Key::Return) || input.padPressed(PadButton::A))) {
        if (auto* button = dynamic_cast<Button*>(focus)) button->press();
        if (auto* field = dynamic_cast<InputField*>(focus)) field->submit();
        return;
    }
    auto* field = dynamic_cast<InputField*>(focus);
    if (field && input.keyPressed(Key::Backspace)) {
        field->erase();
        return;
    }
    glm::vec2 dir(0.0f);
    if (pressed(Key::Up, PadButton::DpadUp))
        dir = glm::vec2(0.0f, -1.0f);
    else if (pressed(Key::Down, PadButton::DpadDown))
        dir = glm::vec2(0.0f, 1.0f);
    else if (pressed(Key::Left, PadButton::DpadLeft))
        dir = glm::vec2(-1.0f, 0.0f);
    else if (pressed(Key::Right, PadButton::DpadRight))
        dir = glm::vec2(1.0f, 0.0f);
    if (dir == glm::vec2(0.0f)) return;
    // A focused slider takes Left and Right for its value.
    if (auto* slider = dynamic_cast<Slider*>(focus); slider && dir.y == 0.0f) {
        slider->step(dir.x > 0.0f ? 1 : -1);
        return;
    }
    if (Selectable* next = neighbour(layout, focus, dir)) setFocusedControl(next->object());
}

}  // namespace golazor
