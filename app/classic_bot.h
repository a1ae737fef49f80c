#pragma once

#include <cstdint>

#include "platform/core/ref.h"
#include "platform/loop/random.h"

namespace golazor {

class Input;
class Scene;

/// A scripted Classic player for the headless runner: reads the pitch every frame, aims the
/// pointer at the teammate, shoots when the way looks clear (and now and then when it does not),
/// goes for the corridors between defenders, and steers the big kick at the goal, away from the
/// keeper most of the time. It plays through the same controls a person uses: the action button
/// and the steering axes.
class ClassicBot {
  public:
    explicit ClassicBot(uint32_t seed) : random_(seed) {}

    /// Sets this frame's inputs; call before the frame runs. `frame_time` in real seconds.
    void step(Scene& scene, Input& input, float frame_time);

  private:
    enum class Plan { Gap, Corridor, Careless };

    // The shot's line: shares of the way from the kick spot to the pointer at which the ball
    // crosses the row and meets the teammate.
    struct Line {
        float kick_z = 0.0f;
        float pointer_z = 0.0f;
        float at_row = 0.0f;
        float at_friend = 1.0f;
    };

    void aim(Scene& scene, Input& input);
    void steerKick(Scene& scene, Input& input);
    void choosePlan();
    Line line(Scene& scene) const;
    float crossingTarget(Scene& scene) const;
    float lead(Scene& scene) const;
    bool clearShot(Scene& scene, float cross_x) const;
    bool corridorShot(Scene& scene, float cross_x) const;

    Random random_;
    Plan plan_ = Plan::Gap;
    float aim_offset_ = 0.0f;
    float last_row_x_ = 0.0f;
    float row_velocity_ = 0.0f;
    float waited_ = 0.0f;
    bool lined_up_ = false;
    // The scene of the last step; a new one (or the same file loaded again) starts over.
    Ref<const Scene> last_scene_;
    int corridor_pick_ = 0;
    // Steering target of the current big kick, world x; chosen once per kick.
    bool kick_planned_ = false;
    float kick_x_ = 0.0f;
};

}  // namespace golazor
