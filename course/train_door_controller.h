#pragma once

#include "platform/core/controller.h"

namespace golazor {

class SoundSource;

/// A door of the train section, acting by its object's name. The player passing "Door_start"
/// boards: the motor starts, the train floor replaces the outdoor one, the main camera clears to a
/// solid colour instead of the sky, the music drops, and the "Items" beside the door are laid out
/// along the car on the far side of the lane from the player. "Door_end" undoes all of that but
/// the items. Under "Floors", child 0 is the outdoor floor and child 1 the train floor.
class TrainDoorController : public Controller {
  public:
    void onTriggerEntered(Collider& other) override;

  private:
    void board(SceneObject& outdoor, SceneObject& train, SoundSource& music, SoundSource& motor);
    void leave(SceneObject& outdoor, SceneObject& train, SoundSource& music, SoundSource& motor);
    /// Holds every item still and puts it at its place along the car; `player_x` is world x.
    void layOutItems(float player_x);
};

}  // namespace golazor
