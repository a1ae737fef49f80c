#pragma once

#include "platform/core/controller.h"

namespace golazor {

class RigidBody;

/// A standing train car of the bomb yard. Only a loose ball carrying "bomb" knocks it over: its
/// body is set free and pushed up and away once. It stays down until the scene loads again.
class TrainController : public Controller {
  private:
    /// The car's own rigid body, found at onStarted.
    Ref<RigidBody> rb;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
};

}  // namespace golazor
