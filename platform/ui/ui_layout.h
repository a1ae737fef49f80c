#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace golazor {

class Scene;
class SceneObject;

/// One active screen object placed in the window.
struct UiNode {
    SceneObject* object = nullptr;
    /// x, y, width, height in window pixels, origin at the top-left corner.
    glm::vec4 rect{0.0f};
    /// Pixels per canvas unit of the object's canvas.
    float scale = 1.0f;
    /// Index of the parent's node in the layout, or -1 at the top of a canvas.
    int parent = -1;
    /// False when the rectangle lies wholly outside the window: nothing is drawn or touched.
    bool on_screen = true;
};

/// Every active object of the scene, in drawing order (canvases by their order, nested ones too,
/// then tree order, parents before children within a canvas). Objects outside any canvas are placed
/// on a default canvas of 1920 x 1080 units that fits inside the window.
struct UiLayout {
    int width = 0;
    int height = 0;
    std::vector<UiNode> nodes;

    /// The node of `object`, or nullptr when it is not laid out (inactive).
    const UiNode* find(const SceneObject& object) const;
};

/// Lays out the scene for a window of `width` x `height` pixels.
UiLayout layoutScene(const Scene& scene, int width, int height);

/// True when the point (window pixels) is inside the rectangle (x, y, width, height).
inline bool rectContains(const glm::vec4& rect, glm::vec2 point) {
    return point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.z && point.y < rect.y + rect.w;
}

}  // namespace golazor
