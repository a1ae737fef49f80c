#pragma once

#include <vector>

#include "platform/core/action_binding.h"
#include "platform/ui/ui_control.h"

namespace golazor {

/// A control that calls its bound actions when tapped, clicked or pressed with Enter / A.
/// Its image on the same object darkens while a finger holds it.
class Button : public Selectable {
  public:
    std::vector<ActionBinding> on_click;

    /// Presses the button: calls every bound action in order, unless it is not interactable or hidden.
    void press();
};

}  // namespace golazor
