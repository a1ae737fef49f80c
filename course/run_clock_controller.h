#pragma once

#include "platform/core/controller.h"

namespace golazor {

class GameController;
class Label;

/// The running time of an Inferno fight on screen, on the label of its own object: the run timer
/// of "GameController" written as the stats screen writes it (mm:ss). The fight's score is its
/// time, so the player sees it go by while fighting.
class RunClockController : public Controller {
  public:
    void onStarted() override;
    /// Late, so the label shows this frame's step of the timer.
    void onLateFrame() override;

    /// Holds the time shown from now on: the boss's fall stops the clock at the time the fight is
    /// stored with, although the timer itself runs on until "Stats".
    void Stop();
    bool stopped() const { return stopped_; }

  private:
    Ref<Label> label_;
    Ref<GameController> timer_;
    bool stopped_ = false;

    void show();
};

}  // namespace golazor
