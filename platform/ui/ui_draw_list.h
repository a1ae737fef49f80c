#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace golazor {

class Scene;

/// How a text sits in its rectangle.
enum class TextAlign { Left, Center, Right };

/// One thing the user interface wants on screen this frame, in window pixels with the origin
/// at the top-left corner. Items are drawn in order, later ones on top.
struct UiDrawItem {
    enum class Kind {
        Quad,     // a rectangle filled with `color`, or the sprite `sprite` tinted by `color`
        Text,     // `text` (UTF-8, "\n" breaks lines) in `color`, `font_px` high, aligned in `rect`
        Outline,  // a rectangle border of `border_px` in `color` (the focused control)
    };
    Kind kind = Kind::Quad;
    /// x, y, width, height in pixels.
    glm::vec4 rect{0.0f};
    /// [r, g, b, a] fractions.
    glm::vec4 color{1.0f};
    std::string sprite;
    std::string text;
    float font_px = 24.0f;
    /// The bold face: a property of the control, the same at every window size and language.
    bool bold = false;
    TextAlign align = TextAlign::Center;
    float border_px = 3.0f;
};

/// Everything the user interface draws this frame, back to front.
struct UiDrawList {
    std::vector<UiDrawItem> items;
};

/// Lays out every canvas of the scene for a window of `width` x `height` pixels and lists what
/// its active widgets draw. Objects moved far off screen produce nothing.
UiDrawList buildUiDrawList(Scene& scene, int width, int height);

/// True when the list's plain opaque quads (no sprite, alpha 1) together cover every pixel of a
/// window of `width` x `height`: whatever lies under them never shows. A pixel whose centre sits
/// on a quad's very edge counts as uncovered, so the answer may be false for a cover that does
/// close, never true for one that does not.
bool opaqueQuadsCover(const UiDrawList& list, int width, int height);

/// True when the two items draw the same thing in the same place.
bool sameDrawing(const UiDrawItem& a, const UiDrawItem& b);

/// The part of the window, as corners (x0, y0, x1, y1) in pixels from the top-left, outside which
/// drawing `now` leaves every pixel as drawing `before` did: the union of where the items that
/// differ drew before and draw now. `before_reach` and `now_reach` give, one per item, the corners
/// of everything that item draws (a text may reach outside its rectangle). Zero-sized when the
/// two lists draw the same.
glm::vec4 changedArea(const UiDrawList& before, const std::vector<glm::vec4>& before_reach,
                      const UiDrawList& now, const std::vector<glm::vec4>& now_reach);

}  // namespace golazor
