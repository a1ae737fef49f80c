#pragma once

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"

namespace golazor {

class BallMoveController;
class PlayerController;

/// One defender of the row ("Enem1" is one of them): a free ball that touches it is a fail of the
/// current pass, and the second fail in a row costs a step of the round's progress.
class SingleEnemyRowController : public Controller {
  private:
    /// "Player".
    Ref<SceneObject> player;
    /// The controller of "Player".
    Ref<PlayerController> player_controller;
    /// The controller of "Ball".
    Ref<BallMoveController> ball;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onTriggerEntered(Collider& other) override;

    /// Counts a fail of the current pass; `sound_error` plays the error sound and flashes the
    /// ball's outline for 0.9 s of scaled time where the rules call for it.
    void PlayerFail(bool sound_error);

  private:
    void errorFlash();

    // Delayed sequences, in seconds of scaled time.
    /// The ball's outline on for 0.9 s.
    Sequence Countdown();
};

}  // namespace golazor
