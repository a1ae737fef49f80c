#include "platform/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/label.h"
#include "platform/ui/notice.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"

namespace golazor {
namespace {

// The focus frame is the game's yellow, so it reads on the dark and the green screens alike.
constexpr glm::vec4 kFocusColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr glm::vec4 kPlaceholderColor{0.6f, 0.6f, 0.6f, 1.0f};
constexpr glm::vec4 kNoticeBack{0.0f, 0.0f, 0.0f, 0.75f};
// A held button darkens; one that is not interactable greys out and fades.
constexpr float kHeldShade = 0.75f;
constexpr glm::vec4 kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
// Texts designed smaller than this (canvas units) read better in the regular face. The weight
// follows the design size, not the size drawn, so a control keeps its weight in every window.
constexpr float kBoldFromUnits = 30.0f;

bool boldText(float font_size) {
    return font_size >= kBoldFromUnits;
}

TextAlign alignOf(const std::string& alignment) {
    if (alignment == "left") return TextAlign::Left;
    if (alignment == "right") return TextAlign::Right;
    return TextAlign::Center;
}

glm::vec4 centered(glm::vec2 center, glm::vec2 size) {
    return glm::vec4(center - size * 0.5f, size);
}

class ListBuilder {
  public:
    explicit ListBuilder(UiDrawList& list) : list_(list) {}

    void node(const UiNode& n) {
        const Button* button = n.object->tryGet<Button>();
        for (const auto& c : n.object->components()) {
            if (!c->enabled) continue;
            if (auto* image = dynamic_cast<const Image*>(c.get()))
                imageItem(n, *image, button);
            else if (auto* label = dynamic_cast<const Label*>(c.get()))
                labelItem(n, *label);
            else if (auto* slider = dynamic_cast<const Slider*>(c.get()))
                sliderItems(n, *slider);
            else if (auto* stick = dynamic_cast<const Joystick*>(c.get()))
                joystickItems(n, *stick);
            else if (auto* field = dynamic_cast<const InputField*>(c.get()))
                fieldItems(n, *field);
        }
    }

    void focusFrame(const UiNode& n) {
        UiDrawItem& item = add(UiDrawItem::Kind::Outline, n.rect, kFocusColor);
        item.border_px = std::max(2.0f, 6.0f * n.scale);
    }

    void notice(const std::string& text, int width, int height) {
        const float unit = static_cast<float>(std::min(width, height)) / 1080.0f;
        const glm::vec2 size(static_cast<float>(width) * 0.6f, 90.0f * unit);
        const glm::vec2 center(static_cast<float>(width) * 0.5f, static_cast<float>(height) - 120.0f * unit);
        add(UiDrawItem::Kind::Quad, centered(center, size), kNoticeBack);
        UiDrawItem& item = add(UiDrawItem::Kind::Text, centered(center, size), glm::vec4(1.0f));
        item.text = text;
        item.font_px = 44.0f * unit;
        item.bold = true;
    }

  private:
    UiDrawItem& add(UiDrawItem::Kind kind, const glm::vec4& rect, const glm::vec4& color) {
        UiDrawItem& item = list_.items.emplace_back();
        item.kind = kind;
        item.rect = rect;
        item.color = color;
        return item;
    }

    void imageItem(const UiNode& n, const Image& image, const Button* button) {
        glm::vec4 color = image.color;
        if (button && !button->interactable)
            color *= kDisabledTint;
        else if (button && button->held())
            color = glm::vec4(glm::vec3(color) * kHeldShade, color.a);
        add(UiDrawItem::Kind::Quad, n.rect, color).sprite = image.sprite;
    }

    void labelItem(const UiNode& n, const Label& label) {
        if (label.text.empty()) return;
        UiDrawItem& item = add(UiDrawItem::Kind::Text, n.rect, label.color);
        item.text = label.text;
        item.font_px = label.font_size * n.scale;
        item.bold = boldText(label.font_size);
        item.align = alignOf(label.alignment);
    }

    // A groove across the middle, the filled part up to the value and a square handle on it.
    void sliderItems(const UiNode& n, const Slider& slider) {
        const glm::vec4& r = n.rect;
        const float groove = r.w * 0.35f;
        const float y = r.y + (r.w - groove) * 0.5f;
        const float fill = r.z * slider.fraction();
        add(UiDrawItem::Kind::Quad, glm::vec4(r.x, y, r.z, groove), slider.track_color);
        add(UiDrawItem::Kind::Quad, glm::vec4(r.x, y, fill, groove), slider.fill_color);
        const glm::vec2 handle(r.w * 0.9f);
        add(UiDrawItem::Kind::Quad, centered(glm::vec2(r.x + fill, r.y + r.w * 0.5f), handle),
            slider.handle_color)
            .sprite = "knob";
    }

    // The fixed ring sits in the middle of its rectangle; the floating one only shows while held.
    void joystickItems(const UiNode& n, const Joystick& stick) {
        const float diameter = stick.base_size * n.scale;
        glm::vec2 center(n.rect.x + n.rect.z * 0.5f, n.rect.y + n.rect.w * 0.5f);
        if (stick.floating) {
            if (!stick.held()) return;
            center = stick.touchCenter();
        }
        add(UiDrawItem::Kind::Quad, centered(center, glm::vec2(diameter)), glm::vec4(1.0f, 1.0f, 1.0f, 0.6f))
            .sprite = "joystick_base";
        const glm::vec2 knob = center + glm::vec2(stick.horizontal, -stick.vertical) * diameter * 0.5f;
        add(UiDrawItem::Kind::Quad, centered(knob, glm::vec2(diameter * 0.45f)),
            glm::vec4(1.0f, 1.0f, 1.0f, 0.9f))
            .sprite = "joystick_knob";
    }

    void fieldItems(const UiNode& n, const InputField& field) {
        const bool empty = field.text.empty();
        if (!empty && field.text_label) return;
        const float inset = 16.0f * n.scale;
        UiDrawItem& item =
            add(UiDrawItem::Kind::Text, glm::vec4(n.rect.x + inset, n.rect.y, n.rect.z - 2 * inset, n.rect.w),
                empty ? kPlaceholderColor : field.color);
        item.text = empty ? field.placeholder : field.text;
        item.font_px = field.font_size * n.scale;
        item.bold = boldText(field.font_size);
        item.align = TextAlign::Left;
        if (item.text.empty()) list_.items.pop_back();
    }

    UiDrawList& list_;
};

}  // namespace

UiDrawList buildUiDrawList(Scene& scene, int width, int height) {
    UiDrawList list;
    const UiLayout layout = layoutScene(scene, width, height);
    list.items.reserve(layout.nodes.size() + 8);
    ListBuilder builder(list);
    const UiNode* focus_node = nullptr;
    const Selectable* focus = focusedControl(scene);
    for (const UiNode& n : layout.nodes) {
        if (!n.on_screen) continue;
        builder.node(n);
        if (focus && &focus->object() == n.object && focus->enabled) focus_node = &n;
    }
    // A control under an open panel (the loading panel) shows no frame: the keys cannot reach it.
    if (focus_node && !reachable(layout, *focus)) focus_node = nullptr;
    // The frame goes on top of everything, so no panel hides where the keys are.
    if (focus_node) builder.focusFrame(*focus_node);
    const std::string notice = Notice::current();
    if (!notice.empty()) builder.notice(notice, width, height);
    return list;
}

namespace {

// The pixels a quad fills: those whose centre lies inside it by more than a sliver, which keeps
// the answer safe against the driver's rounding of an edge that passes through a centre.
struct PixelSpan {
    int x0, x1, y0, y1;
};

PixelSpan filledPixels(const glm::vec4& r, int width, int height) {
    constexpr float kSliver = 1.0f / 64.0f;
    auto first = [](float edge, int size) {
        return std::clamp(static_cast<int>(std::floor(edge + kSliver - 0.5f)) + 1, 0, size);
    };
    auto end = [](float edge, int size) {
        return std::clamp(static_cast<int>(std::ceil(edge - kSliver - 0.5f)), 0, size);
    };
    return {first(r.x, width), end(r.x + r.z, width), first(r.y, height), end(r.y + r.w, height)};
}

}  // namespace

bool opaqueQuadsCover(const UiDrawList& list, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<PixelSpan> spans;
    std::vector<int> columns{0, width};
    for (const UiDrawItem& item : list.items) {
        if (item.kind != UiDrawItem::Kind::Quad || !item.sprite.empty() || item.color.a < 1.0f) continue;
        const PixelSpan s = filledPixels(item.rect, width, height);
        if (s.x0 >= s.x1 || s.y0 >= s.y1) continue;
        spans.push_back(s);
        columns.push_back(s.x0);
        columns.push_back(s.x1);
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    // Between two neighbouring quad edges every column is covered alike: each such band must be
    // filled from the top row to the bottom one.
    std::vector<std::pair<int, int>> rows;
    for (size_t c = 0; c + 1 < columns.size(); ++c) {
        rows.clear();
        for (const PixelSpan& s : spans)
            if (s.x0 <= columns[c] && s.x1 >= columns[c + 1]) rows.emplace_back(s.y0, s.y1);
        std::sort(rows.begin(), rows.end());
        int filled = 0;
        for (const auto& [y0, y1] : rows) {
            if (y0 > filled) break;
            filled = std::max(filled, y1);
        }
        if (filled < height) return false;
    }
    return true;
}

bool sameDrawing(const UiDrawItem& a, const UiDrawItem& b) {
    return a.kind == b.kind && a.rect == b.rect && a.color == b.color && a.sprite == b.sprite &&
           a.text == b.text && a.font_px == b.font_px && a.bold == b.bold && a.align == b.align &&
           a.border_px == b.border_px;
}

// Items are drawn in order, later ones over earlier ones, so an item that stays the same still
// shows the same pixels wherever no changed item lies: only the changed items' places need
// drawing again, with every item over them.
glm::vec4 changedArea(const UiDrawList& before, const std::vector<glm::vec4>& before_reach,
                      const UiDrawList& now, const std::vector<glm::vec4>& now_reach) {
    bool any = false;
    glm::vec4 area{0.0f};
    const auto take = [&](const std::vector<glm::vec4>& reach, size_t i) {
        if (i >= reach.size()) return;
        const glm::vec4& r = reach[i];
        if (r.z <= r.x || r.w <= r.y) return;
        area = any ? glm::vec4(std::min(area.x, r.x), std::min(area.y, r.y), std::max(area.z, r.z),
                               std::max(area.w, r.w))
                   : r;
        any = true;
    };
    const size_t count = std::max(before.items.size(), now.items.size());
    for (size_t i = 0; i < count; ++i) {
        const bool both = i < before.items.size() && i < now.items.size();
        if (both && sameDrawing(before.items[i], now.items[i]) &&
            (i >= before_reach.size() || i >= now_reach.size() || before_reach[i] == now_reach[i]))
            continue;
        take(before_reach, i);
        take(now_reach, i);
    }
    return area;
}

}  // namespace golazor
