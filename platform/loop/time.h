#pragma once

#include <cstdint>

namespace golazor {

/// The clocks of the game. The time scale is the only pause: at 0 the frame time reads 0, no
/// physics step runs and every delayed sequence keeps waiting.
class Time {
  public:
    /// Seconds of scaled time of the current frame; inside onPhysicsStep the fixed step.
    float deltaTime() const { return delta_time_; }
    /// Seconds of real time of the current frame (clamped after a long stall).
    float unscaledDeltaTime() const { return unscaled_delta_time_; }
    /// Global factor on frame time, physics rate and waits: 1 normal, 0 paused, 0.1 slow motion.
    float timeScale() const { return time_scale_; }
    /// Negative values count as 0.
    void setTimeScale(float scale) { time_scale_ = scale > 0.0f ? scale : 0.0f; }
    /// Seconds of scaled time since the program started (not the scene).
    double time() const { return time_; }
    /// Seconds of real time since the program started.
    double unscaledTime() const { return unscaled_time_; }
    /// Length of one physics step in seconds of scaled time. Usually 0.02.
    float fixedStep() const { return fixed_step_; }
    /// Frames run since the program started.
    int64_t frameCount() const { return frame_count_; }
    /// True while the engine runs physics steps (onPhysicsStep and trigger calls).
    bool inPhysicsStep() const { return in_physics_step_; }

  private:
    friend class Engine;
    float delta_time_ = 0.0f;
    float unscaled_delta_time_ = 0.0f;
    float time_scale_ = 1.0f;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    float fixed_step_ = 0.02f;
    int64_t frame_count_ = 0;
    bool in_physics_step_ = false;
};

}  // namespace golazor
