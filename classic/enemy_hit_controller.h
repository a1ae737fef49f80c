#pragma once

#include "platform/core/controller.h"

namespace golazor {

class Animator;

/// An enemy body that the free ball knocks over; re-armed as an obstacle at the pass marker "Start".
class EnemyHitController : public Controller {
  public:
    /// The body's animator, with the trigger "Die"; set in the scene.
    Ref<Animator> anim;

    void onTriggerEntered(Collider& other) override;

    /// Tags this object "Obstacle" again.
    void Restart();
    /// Falls over ("Die") and plays "Sound_hit".
    void Die();
};

}  // namespace golazor
