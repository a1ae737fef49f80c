#pragma once

#include <vector>

#include "platform/core/action_binding.h"
#include "platform/core/component.h"

namespace golazor {

/// A slider with a value between min_value and max_value; moving it calls its bound actions
/// with the new value.
class Slider : public Component {
  public:
    float value = 0.0f;
    float min_value = 0.0f;
    float max_value = 1.0f;
    /// Whole steps only.
    bool whole_numbers = false;
    std::vector<ActionBinding> on_value_changed;

    /// Sets the value (clamped, rounded when whole) and calls the bound actions when it changed.
    void setValue(float v);
    /// Sets the value without calling anything.
    void setValueQuietly(float v);

  private:
    float clampValue(float v) const;
};

}  // namespace golazor
