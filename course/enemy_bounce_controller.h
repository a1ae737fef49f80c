#pragma once

#include "platform/core/controller.h"

namespace golazor {

/// The pacer of a course section: walks from side to side across the lane, turning at the
/// markers "Cube_start" (from there it walks along +x) and "Cube_end" (along -x). Its tag in the
/// scene ("Obstacle") does the harm; it never changes it.
class EnemyBounceController : public Controller {
  public:
    /// World units per second along x; set in the scene.
    float speed = 1.0f;
    /// The pacer walks only while true; set in the scene.
    bool active = false;

  private:
    /// Walking along +x when true, along -x when false.
    bool to_right = false;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onLateFrame() override;

    /// What onStarted does: a new direction at even chance, when `active`.
    void Restart();

  private:
    void pickDirection();
};

}  // namespace golazor
