#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The heart pickup on "Heart": parked out of sight until a shot heart asteroid releases it, it
/// then flies to the player and gives one life on contact.
class HeartController : public Controller {
  public:
    /// Flying speed, world units per second.
    float speed = 0.0f;
    /// True while the heart flies to the player.
    bool active = false;

    void onStarted() override;
    void onPhysicsStep() override;
    void onTriggerEntered(Collider& other) override;

    /// Sends the heart on its way to the player from where it stands.
    void Activate();

  private:
    /// "Player".
    Ref<SceneObject> player;
};

}  // namespace golazor
