#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/ui/ui_rect.h"

namespace golazor {
namespace {

// A rectangle in canvas units, y up: the bottom-left corner and the size.
struct CanvasRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
};

// What an object without its own UiRect does: fill the parent, moved by its position.
const UiRect& defaultRect() {
    static const UiRect rect = [] {
        UiRect r;
        r.anchor_min = glm::vec2(0.0f);
        r.anchor_max = glm::vec2(1.0f);
        r.size = glm::vec2(0.0f);
        return r;
    }();
    return rect;
}

CanvasRect place(const UiRect& r, const CanvasRect& parent, glm::vec2 position) {
    const glm::vec2 anchor_lo = parent.min + parent.size * r.anchor_min;
    const glm::vec2 anchor_hi = parent.min + parent.size * r.anchor_max;
    CanvasRect out;
    out.size = anchor_hi - anchor_lo + r.size;
    const glm::vec2 pivot_at = anchor_lo + (anchor_hi - anchor_lo) * r.pivot + position;
    out.min = pivot_at - out.size * r.pivot;
    return out;
}

// Walks the active tree depth first, parents before children. An object with a Canvas starts a
// new canvas: it covers the whole window in its own units, whatever its parents are, and its
// subtree is drawn in the layer of its sort order.
class Builder {
  public:
    explicit Builder(UiLayout& layout) : layout_(layout) {}

    void add(SceneObject& object, const CanvasRect& parent_rect, int parent, float scale, int layer) {
        if (!object.activeSelf()) return;
        CanvasRect rect;
        if (const Canvas* canvas = object.tryGet<Canvas>()) {
            scale = canvas->scaleFor(layout_.width, layout_.height);
            layer = canvas->sort_order;
            rect.size =
                glm::vec2(static_cast<float>(layout_.width), static_cast<float>(layout_.height)) / scale;
        } else {
            const UiRect* own = object.tryGet<UiRect>();
            const glm::vec3& p = object.localPosition();
            rect = place(own ? *own : defaultRect(), parent_rect, glm::vec2(p.x, p.y));
        }
        const int index = static_cast<int>(layout_.nodes.size());
        layout_.nodes.push_back(toNode(object, rect, parent, scale));
        layers_.push_back(layer);
        for (SceneObject* child : object.children()) add(*child, rect, index, scale, layer);
    }

    // Puts the nodes in drawing order: by layer, and in tree order within a layer. A canvas
    // nested with another order (the match's controls under the panels of the same template)
    // moves with its subtree; parent indices follow the moves.
    void sortByLayer() {
        std::vector<size_t> order(layout_.nodes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return layers_[a] < layers_[b]; });
        std::vector<int> moved_to(order.size());
        for (size_t i = 0; i < order.size(); ++i) moved_to[order[i]] = static_cast<int>(i);
        std::vector<UiNode> sorted;
        sorted.reserve(order.size());
        for (size_t i : order) {
            UiNode n = layout_.nodes[i];
            if (n.parent >= 0) n.parent = moved_to[static_cast<size_t>(n.parent)];
            sorted.push_back(n);
        }
        layout_.nodes = std::move(sorted);
    }

  private:
    UiNode toNode(SceneObject& object, const CanvasRect& r, int parent, float scale) const {
        UiNode node;
        node.object = &object;
        node.parent = parent;
        node.scale = scale;
        const float w = static_cast<float>(layout_.width);
        const float h = static_cast<float>(layout_.height);
        const float top = r.min.y + r.size.y;
        node.rect = glm::vec4(r.min.x * scale, h - top * scale, r.size.x * scale, r.size.y * scale);
        node.on_screen = node.rect.x < w && node.rect.x + node.rect.z > 0.0f && node.rect.y < h &&
                         node.rect.y + node.rect.w > 0.0f;
        return node;
    }

    UiLayout& layout_;
    std::vector<int> layers_;
};

}  // namespace

float Canvas::scaleFor(int width, int height) const {
    const float w = std::max(1.0f, static_cast<float>(width)) / std::max(1.0f, reference_size.x);
    const float h = std::max(1.0f, static_cast<float>(height)) / std::max(1.0f, reference_size.y);
    return std::min(w, h);
}

const UiNode* UiLayout::find(const SceneObject& object) const {
    for (const UiNode& n : nodes)
        if (n.object == &object) return &n;
    return nullptr;
}

UiLayout layoutScene(const Scene& scene, int width, int height) {
    UiLayout layout;
    layout.width = width;
    layout.height = height;
    static const Canvas kDefaultCanvas;

    // Canvases are drawn by their order, at any depth; a stable sort keeps the scene order among
    // equals, and objects outside any canvas sit on the default one at order 0.
    Builder builder(layout);
    const float default_scale = kDefaultCanvas.scaleFor(width, height);
    CanvasRect window;
    window.size = glm::vec2(static_cast<float>(width), static_cast<float>(height)) / default_scale;
    for (SceneObject* root : scene.roots())
        builder.add(*root, window, -1, default_scale, kDefaultCanvas.sort_order);
    builder.sortByLayer();
    return layout;
}

}  // namespace golazor
