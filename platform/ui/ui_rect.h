#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace golazor {

/// Where a screen object sits in its parent's rectangle, in canvas units with y pointing up.
/// The anchors are fractions of the parent's rectangle ((0, 0) its bottom-left corner); the
/// object's own local position (x, y) moves its pivot away from the anchor point, so a script
/// that moves the object far away (y = -10000) takes it off screen while it stays active.
/// An object without a UiRect fills its parent's rectangle, shifted by its position.
class UiRect : public Component {
  public:
    glm::vec2 anchor_min{0.5f};
    glm::vec2 anchor_max{0.5f};
    /// The point of the object's own rectangle that its position places, as fractions of its size.
    glm::vec2 pivot{0.5f};
    /// Canvas units added to the anchors' span: the whole size when both anchors coincide.
    glm::vec2 size{100.0f};
};

/// The root of a tree of screen objects. It covers the whole window and scales its units so that
/// `reference_size` fits inside any window size and aspect: by the smaller of the window's width
/// and height ratios, so a wider window adds room at the sides and a taller one above and below,
/// and objects anchored to an edge keep to it.
class Canvas : public Component {
  public:
    glm::vec2 reference_size{1920.0f, 1080.0f};
    /// Canvases with a higher order are drawn later, on top; equal orders keep the scene order.
    int sort_order = 0;

    /// Pixels per canvas unit in a window of `width` x `height` pixels.
    float scaleFor(int width, int height) const;
};

}  // namespace golazor
