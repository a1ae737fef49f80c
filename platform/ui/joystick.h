#pragma once

#include <glm/glm.hpp>

#include "platform/ui/ui_control.h"

namespace golazor {

/// An on-screen joystick ("FixedJoystick", "FloatingJoystick"): both values in [-1, 1], 0 at rest.
/// The fixed one sits in the middle of its rectangle; the floating one appears where the finger
/// lands inside its rectangle (the touch zone) and goes away when the finger lifts.
class Joystick : public UiControl {
  public:
    /// True for the variant that appears where the finger lands.
    bool floating = false;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    /// Diameter of the ring in canvas units; the knob travels half of it.
    float base_size = 260.0f;
    /// Inputs shorter than this fraction of the travel read 0.
    float dead_zone = 0.0f;

    /// Sets both values, clamped to [-1, 1] (a finger, a script).
    void set(float h, float v);
    void release() { set(0.0f, 0.0f); }

    /// Puts the finger down at `point`; `center` is where the ring is (window pixels, y down).
    void touch(glm::vec2 center, glm::vec2 point, float radius_px);
    /// Moves the held finger to `point` (window pixels, y down).
    void drag(glm::vec2 point);
    /// The ring's centre in window pixels while a finger holds it.
    glm::vec2 touchCenter() const { return center_; }

  protected:
    void letGo() override;

  private:
    glm::vec2 center_{0.0f};
    float radius_px_ = 1.0f;
};

}  // namespace golazor
