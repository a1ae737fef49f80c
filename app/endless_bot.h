#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/ref.h"
#include "platform/loop/random.h"

namespace golazor {

class Input;
class Scene;
class SceneObject;

/// A scripted Endless player for the headless runner, the screenshot tool and the desktop game:
/// it reads the section under way every frame, steers to the clearest part of the lane, jumps what
/// it cannot pass, rolls under what flies and into the power-up trolleys, and now and then opens
/// aim mode and shoots a fence in its way. It plays through the on-screen buttons and the steering
/// axis, as a person does.
class EndlessBot {
  public:
    explicit EndlessBot(uint32_t seed) : random_(seed) {}

    /// Sets this frame's inputs; call before the frame runs. `frame_time` in real seconds.
    void step(Scene& scene, Input& input, float frame_time);

  private:
    // Something of the section under way, as the player sees it: world x extent, height above the
    // ground and distance ahead of the player along z.
    struct Thing {
        const SceneObject* object = nullptr;
        float left = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        float top = 0.0f;
        float ahead = 0.0f;
        bool trolley = false;
        bool fence = false;
    };

    std::vector<Thing> lookAhead(Scene& scene, const glm::vec3& player_at, float speed);
    void foreseeWalk(Thing& thing, float speed);
    float chooseLane(const std::vector<Thing>& things, float x) const;
    bool act(Scene& scene, const std::vector<Thing>& things, float x, float speed);
    bool aimAtFence(Scene& scene, Input& input, const std::vector<Thing>& things, float x);
    void endFenceShot();
    static bool clearFor(const std::vector<Thing>& things, float distance);
    static float sectionSpeed(Scene& scene);
    static bool press(Scene& scene, const char* button);

    Random random_;
    // The scene of the last step; a new one (or the same file loaded again) starts over.
    Ref<const Scene> last_scene_;
    // Whether the open aim mode is the bot's own fence shot, the fence it is for (empty once the
    // fence is gone: the shot goes anyway) and how long the bot has been aiming, real seconds.
    bool fence_shot_ = false;
    Ref<const SceneObject> aim_target_;
    float aiming_ = 0.0f;
    float shot_wait_ = 0.0f;
    // Where each pacer stood at the last look, world x: which way it walks. A pacer that is gone
    // drops out, so a new object never takes over an old one's walk.
    struct Walker {
        Ref<const SceneObject> object;
        float x = 0.0f;
    };
    std::vector<Walker> walkers_;
};

}  // namespace golazor
