#pragma once

#include "platform/core/component.h"

namespace golazor {

/// An on-screen joystick ("FixedJoystick", "FloatingJoystick"): both values in [-1, 1], 0 at rest.
class Joystick : public Component {
  public:
    /// True for the variant that appears where the finger lands.
    bool floating = false;
    float horizontal = 0.0f;
    float vertical = 0.0f;

    /// Sets both values, clamped to [-1, 1] (a finger, a script).
    void set(float h, float v);
    void release() { set(0.0f, 0.0f); }
};

}  // namespace golazor
