#pragma once

#include <cstdint>

#include "platform/loop/random.h"

namespace golazor {

class Input;
class Scene;
class SceneObject;

/// A scripted Inferno player for the headless runner: it opens aim mode when an asteroid rolls
/// into range, lays the pointer on it and shoots, steps aside from the asteroids it lets pass,
/// rolls out of the flames and jumps the flame wall; after a death it takes the restart. It plays
/// through the same controls a person uses: the on-screen buttons and the steering axes.
class InfernoBot {
  public:
    explicit InfernoBot(uint32_t seed) : random_(seed) {}

    /// Sets this frame's inputs; call before the frame runs. `frame_time` in real seconds.
    void step(Scene& scene, Input& input, float frame_time);

  private:
    void aim(Scene& scene, Input& input, const SceneObject& target);
    void dodge(Scene& scene, Input& input);
    bool press(Scene& scene, const char* button) const;
    const SceneObject* target(Scene& scene) const;

    Random random_;
    const Scene* last_scene_ = nullptr;
    // Real seconds since aim mode opened, to give up on a target that got away.
    float aiming_ = 0.0f;
};

}  // namespace golazor
