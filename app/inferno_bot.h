#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ref.h"

namespace golazor {

class Input;
class Scene;
class SceneObject;
enum class Key : uint8_t;

/// A scripted Inferno player for the headless runner: it opens aim mode when an asteroid rolls
/// into range, lays the pointer on it and shoots, steps aside from the asteroids it lets pass,
/// rolls out of the flames and jumps the flame wall; after a death it takes the restart. It plays
/// through the same controls a person uses: the on-screen buttons and the steering axes. It draws
/// no numbers of its own: a run differs from another by the game's seed alone.
/// With the keys for hands it plays as a desktop player does instead: the arrows steer and aim,
/// E opens aim mode and shoots, Space jumps, Q rolls; after a death it leaves the panel alone.
class InfernoBot {
  public:
    enum class Hands { Screen, Keys };

    /// The seed is not used: the bot draws no numbers of its own.
    explicit InfernoBot(uint32_t seed = 0, Hands hands = Hands::Screen) : hands_(hands) { (void)seed; }
    /// Sets this frame's inputs; call before the frame runs. `frame_time` in real seconds.
    void step(Scene& scene, Input& input, float frame_time);

  private:
    void play(Scene& scene, Input& input, float frame_time);
    void aim(Scene& scene, Input& input, const SceneObject& target);
    void dodge(Scene& scene, Input& input);
    void push(Input& input, bool horizontal, float value);
    bool press(Scene& scene, const char* button);
    void applyKeys(Input& input);
    const SceneObject* target(Scene& scene) const;

    Hands hands_;
    // The scene of the last step; a new one (or the same file loaded again) starts over.
    Ref<const Scene> last_scene_;
    // Real seconds since aim mode opened, to give up on a target that got away.
    float aiming_ = 0.0f;
    // With the keys: those this frame holds down, and those held down now.
    std::vector<Key> wanted_;
    std::vector<Key> down_;
};

}  // namespace golazor
