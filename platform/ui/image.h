#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"

namespace golazor {

/// A picture on screen: a sprite from the game's resources, tinted by a colour.
class Image : public Component {
  public:
    /// [r, g, b, a] fractions; the tint of the sprite, or the fill when there is no sprite.
    glm::vec4 color{1.0f};
    /// Name of the sprite in the game's resources ("heart_full"); "" for a plain rectangle.
    std::string sprite;
    /// A picture that stops touches from reaching the controls below it (a panel's backdrop).
    bool blocks_touches = true;
};

}  // namespace golazor
