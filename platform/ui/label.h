#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"

namespace golazor {

/// A text on screen ("TextID", "Loading/Info/Text"). Multi-line with "\n"; UTF-8.
class Label : public Component {
  public:
    std::string text;
    /// [r, g, b, a] fractions.
    glm::vec4 color{1.0f};
    /// Height of a line in canvas units.
    float font_size = 36.0f;
    /// "left", "center" or "right".
    std::string alignment = "center";
};

}  // namespace golazor
