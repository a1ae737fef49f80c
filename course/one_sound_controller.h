#pragma once

#include "platform/core/controller.h"

namespace golazor {

class SoundSource;

/// The train's horn: the player passing its trigger sounds "Sound_train1" from the start, even
/// when it is still sounding from the last time.
class OneSoundController : public Controller {
  private:
    /// "Sound_train1", looked up at onStarted.
    Ref<SoundSource> sound;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
};

}  // namespace golazor
