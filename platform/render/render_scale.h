#pragma once

#include <optional>
#include <vector>

namespace golazor {

/// Chooses the render scale that keeps whole frames within their time on a slow machine (a
/// software renderer, an old phone): it watches how long frames take, steps the scale down
/// while they run long and that helps, and back up once there is clearly room for it. Frame
/// times are noisy, so it only acts on what lasts: several windows in a row must agree, changes
/// are seconds apart, and a step down that brings no measured gain is taken back and not tried
/// again for a long while. No graphics calls.
class RenderScaler {
  public:
    struct Options {
        /// Milliseconds a frame may take: 60 frames a second.
        double budget_ms = 1000.0 / 60.0;
        /// Below seven tenths the scene looks blurred, which is worse than a slower frame.
        float lowest = 0.7f;
        float step = 0.1f;
        /// Frames looked at together; their median is one measure, so one slow frame (a shader
        /// built the first time it is needed, a scene loading) changes nothing.
        int window = 30;
        /// Windows in a row that must all ask for a change before it is made, and that measure
        /// the frames after a step down.
        int confirm_windows = 4;
        /// A step down must make frames at least this much quicker, or it is taken back: where
        /// frames are slow for other reasons than pixels, a smaller picture only looks worse.
        double least_gain = 0.08;
        /// Seconds of frames between two changes.
        double settle_s = 20.0;
        /// Seconds without a step down after one that did not help; doubled each time it
        /// happens again. Frames that grow clearly slower than they were then end it early.
        double retry_s = 1800.0;
    };

    RenderScaler() : RenderScaler(Options{}) {}
    explicit RenderScaler(Options options) : options_(options) {}

    /// Counts one frame that took `ms` milliseconds of work, drawing and showing it included.
    /// Returns the new scale when this frame changed it.
    std::optional<float> frameTook(double ms);
    float scale() const { return scale_; }
    /// The median frame time of the last window, or of the windows that led to a change just
    /// made, in milliseconds; 0 before the first window.
    double lastMedianMs() const { return last_median_ms_; }

  private:
    std::optional<float> windowDone(double median);
    std::optional<float> change(float to, double median);
    double medianOfRecent() const;

    Options options_;
    float scale_ = 1.0f;
    double last_median_ms_ = 0.0;
    // Milliseconds of frames counted since the last change, and since the last failed step.
    double since_change_ms_ = 1e12;
    double since_failure_ms_ = 1e12;
    double retry_ms_ = 0.0;
    // The median the frames had when a step down was taken back; 0 when none was.
    double failed_at_ms_ = 0.0;
    // The median before the last step down, while its gain is still to be seen; 0 otherwise.
    double before_step_ms_ = 0.0;
    int down_votes_ = 0;
    int up_votes_ = 0;
    std::vector<double> window_;
    // Medians of the windows since the last change, newest last (at most `confirm_windows`).
    std::vector<double> recent_;
};

}  // namespace golazor
