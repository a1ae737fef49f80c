#pragma once

#include "platform/core/controller.h"

namespace golazor {

class SoundSource;

/// A supermarket shelf that falls when the loose ball or the player runs into it, throwing its
/// goods (the children of "Productos") after it. It falls once and stays down for the rest of
/// the scene.
class EstanteriaController : public Controller {
  private:
    /// Fallen, or spent by a contact that came while another crash was still sounding.
    bool active = false;
    Ref<SoundSource> Sound_break;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;

  private:
    /// The shelf's sideways push, world x: away from where the player stands when the ball
    /// brings it down, anywhere from -2 to 1 when the player does.
    float side(bool by_ball);
    void throwGoods(bool by_ball);
};

}  // namespace golazor
