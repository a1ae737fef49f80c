#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// A trigger volume on the outside of the net: a ball that touches it is a miss.
class OutsideNetController : public Controller {
  public:
    void onTriggerEntered(Collider& other) override;
};

}  // namespace golazor
