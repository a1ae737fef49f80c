#pragma once

#include <optional>
#include <vector>

namespace golazor {

/// Chooses the render scale that keeps whole frames within their time on a slow machine (a
/// software renderer, an old phone): it watches how long frames take, steps the scale down
/// while they run long and that helps, and back up once there is clearly room for it. No
/// graphics calls.
class RenderScaler {
  public:
    struct Options {
        /// Milliseconds a frame may take: 60 frames a second.
        double budget_ms = 1000.0 / 60.0;
        float lowest = 0.5f;
        float step = 0.1f;
        /// Frames looked at together; their median decides, so one slow frame (a shader built
        /// the first time it is needed, a scene loading) changes nothing.
        int window = 30;
        /// A step down must make frames at least this much quicker, or it is taken back and no
        /// step down is tried for `hold_windows` windows: where frames are slow for other
        /// reasons than pixels, a smaller picture only looks worse.
        double least_gain = 0.05;
        int hold_windows = 60;
    };

    RenderScaler() : RenderScaler(Options{}) {}
    explicit RenderScaler(Options options) : options_(options) {}

    /// Counts one frame that took `ms` milliseconds of work, drawing and showing it included.
    /// Returns the new scale when this frame changed it.
    std::optional<float> frameTook(double ms);
    float scale() const { return scale_; }
    /// The median frame time of the last full window, in milliseconds; 0 before the first.
    double lastMedianMs() const { return last_median_ms_; }

  private:
    Options options_;
    float scale_ = 1.0f;
    double last_median_ms_ = 0.0;
    // The median before the last step down, while its gain is still to be seen; 0 otherwise.
    double before_step_ms_ = 0.0;
    int hold_ = 0;
    std::vector<double> window_;
};

}  // namespace golazor
