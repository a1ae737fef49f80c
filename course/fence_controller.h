#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

#include "platform/core/controller.h"

namespace golazor {

class BallMoveController;
class RigidBody;

/// True for the ball flying free of the player: the object named "Ball" (or, unless `exact`,
/// any name containing "Ball") that has no parent. The player's feet are its parent while it
/// dribbles.
bool isLooseBall(const SceneObject& other, bool exact);
/// True when `name` contains `part`.
bool nameContains(std::string_view name, std::string_view part);
/// Activates every child of `fences`, in order, and restarts its fence piece.
void restartFences(SceneObject& fences);

/// One fence piece of a course section. The loose ball knocks it away: its body is set free,
/// pushed up and forward, and it tumbles until its group owner puts it back with Restart.
class FenceController : public Controller {
  public:
    /// True while the piece is knocked away and tumbling.
    bool active = false;

  protected:
    /// The piece's own rigid body, found at onCreated.
    Ref<RigidBody> rb;
    /// Local position and rotation at onCreated; where Restart puts the piece.
    glm::vec3 pos_start{0.0f};
    glm::quat rot_start{1.0f, 0.0f, 0.0f, 0.0f};
    /// The ball's controller on "Ball", looked up on first need.
    Ref<BallMoveController> ball;

  public:
    // Entry points, in the order they run.
    void onCreated() override;
    void onTriggerEntered(Collider& other) override;
    void onLateFrame() override;

    /// At rest again: frozen in place where it was created, tagged "Obstacle".
    void Restart();

  protected:
    /// Frees the body and gives it `plain`, or the stronger bomb impulse when the ball carries
    /// "bomb"; world axes, kilogram units per second.
    void knockAway(const glm::vec3& plain);
};

}  // namespace golazor
