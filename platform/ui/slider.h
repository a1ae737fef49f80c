#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/action_binding.h"
#include "platform/ui/ui_control.h"

namespace golazor {

/// A horizontal slider with a value between min_value and max_value; dragging it, or Left and Right
/// while it is focused, calls its bound actions with the new value. A read-only slider is a bar
/// that shows a value the game sets (the boss's life, the distance run): nothing the player does
/// moves it, focuses it or stops at it.
class Slider : public Selectable {
  public:
    float value = 0.0f;
    float min_value = 0.0f;
    float max_value = 1.0f;
    /// Whole steps only.
    bool whole_numbers = false;
    std::vector<ActionBinding> on_value_changed;
    /// Shows its value only. A slider with no bound actions is read-only whatever this says: moving
    /// it would only change a number that the game itself writes, as a life bar's.
    bool read_only = false;
    /// [r, g, b, a] fractions of the groove, the filled part and the handle.
    glm::vec4 track_color{0.15f, 0.15f, 0.2f, 0.9f};
    glm::vec4 fill_color{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    glm::vec4 handle_color{1.0f};

    /// Sets the value (clamped, rounded when whole) and calls the bound actions when it changed.
    void setValue(float v);
    /// Sets the value without calling anything.
    void setValueQuietly(float v);
    /// Where the value lies between the ends, 0 to 1.
    float fraction() const;
    /// Sets the value from a fraction 0 to 1 of the groove (a finger), calling the actions.
    void setFraction(float f);
    /// One key or d-pad step: a whole unit for whole sliders, a tenth of the range otherwise.
    void step(int direction);

    bool readOnly() const { return read_only || on_value_changed.empty(); }
    bool takesInput() const override { return !readOnly(); }

  private:
    float clampValue(float v) const;
};

}  // namespace golazor
