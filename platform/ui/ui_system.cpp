#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layout.h"

namespace golazor {

GOLAZOR_REGISTER(Panel) {}

namespace {

glm::vec2 centerOf(const glm::vec4& rect) {
    return glm::vec2(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
}

// The control on the object that answers touches; a read-only bar is no more than a picture.
UiControl* controlOn(const SceneObject& object) {
    UiControl* c = object.tryGet<UiControl>();
    return c && c->enabled && c->takesInput() ? c : nullptr;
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
        if (!n.on_screen) continue;
        // Everything drawn above an open panel has been tried: nothing below it answers.
        if (n.object->tryGet<Panel>()) return nullptr;
        if (!rectContains(n.rect, point)) continue;
        if (UiControl* c = controlOn(*n.object)) return c;
        const Image* image = n.object->tryGet<Image>();
        if (!image || !image->blocks_touches) continue;
        // A picture inside a control (a button's icon) passes the touch to that control.
        for (int p = n.parent; p >= 0; p = layout.nodes[static_cast<size_t>(p)].parent)
            if (UiControl* c = controlOn(*layout.nodes[static_cast<size_t>(p)].object)) return c;
        return nullptr;
    }
    return nullptr;
}

bool reachable(const UiLayout& layout, const Selectable& control) {
    const UiNode* n = layout.find(control.object());
    return n && n->on_screen && controlAt(layout, centerOf(n->rect)) == &control;
}

namespace {

struct Reachable {
    Selectable* control;
    glm::vec4 rect;
};

// The controls keys and pads can reach, in reading order: rows from the top, each row from the
// left. A control whose middle lies within the height of a row's first control is in that row.
std::vector<Reachable> readingOrder(const UiLayout& layout) {
    std::vector<Reachable> all;
    for (const UiNode& n : layout.nodes) {
        auto* s = n.object->tryGet<Selectable>();
        if (s && s->navigable && usable(*s) && reachable(layout, *s)) all.push_back({s, n.rect});
    }
    std::stable_sort(all.begin(), all.end(), [](const Reachable& a, const Reachable& b) {
        return centerOf(a.rect).y < centerOf(b.rect).y;
    });
    std::vector<Reachable> ordered;
    for (size_t row = 0; row < all.size();) {
        const float bottom = all[row].rect.y + all[row].rect.w;
        size_t end = row + 1;
        while (end < all.size() && centerOf(all[end].rect).y < bottom) ++end;
        std::stable_sort(all.begin() + static_cast<std::ptrdiff_t>(row),
                         all.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Reachable& a, const Reachable& b) { return a.rect.x < b.rect.x; });
        ordered.insert(ordered.end(), all.begin() + static_cast<std::ptrdiff_t>(row),
                       all.begin() + static_cast<std::ptrdiff_t>(end));
        row = end;
    }
    return ordered;
}

// Among the controls lying ahead in that direction, the best scores high for being straight ahead
// and near: the cosine of the angle over the distance.
Selectable* nearestAhead(const std::vector<Reachable>& controls, const Reachable& from, glm::vec2 dir) {
    Selectable* best = nullptr;
    float best_score = 0.0f;
    for (const Reachable& r : controls) {
        const glm::vec2 to = centerOf(r.rect) - centerOf(from.rect);
        const float ahead = glm::dot(to, dir);
        if (r.control == from.control || ahead <= 0.0f) continue;
        const float score = ahead / glm::dot(to, to);
        if (score > best_score) {
            best_score = score;
            best = r.control;
        }
    }
    return best;
}

}  // namespace

// Left and Right step through the reading order, so they reach every control of a panel, from
// row to row; Up and Down go to the nearest control above or below.
Selectable* neighbour(const UiLayout& layout, const Selectable* from, glm::vec2 dir) {
    const std::vector<Reachable> controls = readingOrder(layout);
    if (controls.empty()) return nullptr;
    auto at =
        std::find_if(controls.begin(), controls.end(), [&](const Reachable& r) { return r.control == from; });
    if (at == controls.end()) return controls.front().control;
    if (dir.y != 0.0f) return nearestAhead(controls, *at, dir);
    if (dir.x > 0.0f) return at + 1 == controls.end() ? nullptr : (at + 1)->control;
    return at == controls.begin() ? nullptr : (at - 1)->control;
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
        case Event::Kind::Move: {
            bool holds = false;
            forHeld(scene, e.id, [&](UiControl& c) {
                holds = true;
                if (auto* stick = dynamic_cast<Joystick*>(&c)) stick->drag(e.point);
                if (auto* slider = dynamic_cast<Slider*>(&c))
                    if (const UiNode* n = layout.find(slider->object()))
                        slider->setFraction(sliderFraction(*n, e.point));
            });
            if (!holds && e.id == kMousePointer) hover(layout, e.point);
            break;
        }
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

// The mouse over a control that keys can reach gives it the focus, so the button under the mouse
// shows its frame and Enter presses what the player points at.
void UiSystem::hover(const UiLayout& layout, glm::vec2 point) {
    auto* s = dynamic_cast<Selectable*>(controlAt(layout, point));
    if (s && s->navigable && usable(*s) && !s->focused()) setFocusedControl(s->object());
}

void UiSystem::navigate(Scene& scene, const UiLayout& layout, const Input& input) {
    Selectable* focus = focusedControl(scene);
    // A focused control under an open panel (the loading panel over a pressed button) is out of
    // reach: Enter does not press it again, and the arrows start from the panel's first control.
    if (focus && (!usable(*focus) || !reachable(layout, *focus))) focus = nullptr;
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
