#pragma once

#include <vector>

#include "platform/core/action_binding.h"
#include "platform/core/component.h"

namespace golazor {

/// A control that calls its bound actions when tapped, clicked or pressed with Enter / A.
class Button : public Component {
  public:
    std::vector<ActionBinding> on_click;
    /// A button that is not interactable ignores presses.
    bool interactable = true;

    /// Presses the button: calls every bound action in order.
    void press();
};

}  // namespace golazor
