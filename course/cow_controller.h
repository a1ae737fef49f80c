#pragma once

#include "course/fence_controller.h"

namespace golazor {

/// The cow standing in the gap of a cow fence group. It rests and tumbles like a fence piece,
/// but only the ball named exactly "Ball" knocks it away, less far forward, and it moos at the
/// player as well. `CowFenceController` restarts it.
class CowController : public FenceController {
  public:
    void onTriggerEntered(Collider& other) override;
};

}  // namespace golazor
