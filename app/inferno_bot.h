#pragma once

#include <cstdint>

namespace golazor {

class Input;
class Scene;
class SceneObject;

/// A scripted Inferno player for the headless runner: it opens aim mode when an asteroid rolls
/// into range, lays the pointer on it and shoots, steps aside from the asteroids it lets pass,
/// rolls out of the flames and jumps the flame wall; after a death it takes the restart. It plays
/// through the same controls a person uses: the on-screen buttons and the steering axes. It draws
/// no numbers of its own: a run differs from another by the game's seed alone.
class InfernoBot {
  public:
    /// The seed is not used: the bot draws no numbers of its own.
    explicit InfernoBot(uint32_t seed = 0) { (void)seed; }
    /// Sets this frame's inputs; call before the frame runs. `frame_time` in real seconds.
    void step(Scene& scene, Input& input, float frame_time);

  private:
    void aim(Scene& scene, Input& input, const SceneObject& target);
    void dodge(Scene& scene, Input& input);
    bool press(Scene& scene, const char* button) const;
    const SceneObject* target(Scene& scene) const;

    const Scene* last_scene_ = nullptr;
    // Real seconds since aim mode opened, to give up on a target that got away.
    float aiming_ = 0.0f;
};

}  // namespace golazor
