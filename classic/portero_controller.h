#pragma once

#include <glm/glm.hpp>

#include "platform/core/controller.h"

namespace golazor {

class Animator;

/// The goalkeeper on "Enem_row2": walks left and right across the goal mouth between the markers
/// "Cube_start" and "Cube_end", and turns a ball that touches it into a miss.
class PorteroController : public Controller {
  public:
    /// Walking speed, world units per second; set in the scene.
    float speed = 0.0f;

  private:
    /// Walking direction: true towards +x.
    bool to_right = true;

  public:
    /// The keeper walks; false from a round's end until 1.5 s into its reset.
    bool active = true;

  private:
    /// World position at start; where Disable puts the keeper back.
    glm::vec3 pos_start{0.0f};
    /// The animator of "Enem_row2/Enem_hit/Body", with the bools "Left" and "Right".
    Ref<Animator> anim;

  public:
    // Entry points, in the order they run.
    void onStarted() override;
    void onTriggerEntered(Collider& other) override;
    void onLateFrame() override;

    /// Stops the keeper and puts it back at its start at once; the walking direction stays.
    void Disable();
};

}  // namespace golazor
