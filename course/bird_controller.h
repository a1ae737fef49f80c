#pragma once

#include "platform/core/controller.h"
#include "platform/core/registry.h"
#include "platform/loop/sequence.h"

namespace golazor {

class SoundSource;

/// A bird of a course section. It may scream as it comes close; the loose ball knocks it out of
/// the air: for 2 s a hit copy of it falls away in its place, then the bird is back.
class BirdController : public Controller {
  public:
    /// What falls away after a bomb shot, and after a plain one; set in the scene. Each template
    /// carries a rigid body at its root.
    TemplateRef bird_bomb;
    TemplateRef bird_hit;
    /// The bird screams as it passes world z 14 to 15.
    bool can_scream = false;

  private:
    /// The scream, looked up when first needed ("Sound_bird_attack2" in the censured version).
    Ref<SoundSource> sound_bird;

  public:
    // Entry points, in the order they run.
    void onPhysicsStep() override;
    void onTriggerEntered(Collider& other) override;

  private:
    /// Makes the hit copy of the bird at its place, turned by `yaw` degrees, and pushes it.
    SceneObject& fallAway(const TemplateRef& copy, float yaw, const glm::vec3& impulse);
    Sequence Countdown(Ref<SceneObject> obj, bool is_bomb);
};

}  // namespace golazor
