#include "platform/render/render_scale.h"

#include <algorithm>
#include <cmath>

namespace golazor {

std::optional<float> RenderScaler::frameTook(double ms) {
    window_.push_back(ms);
    if (static_cast<int>(window_.size()) < options_.window) return std::nullopt;
    std::nth_element(window_.begin(), window_.begin() + static_cast<long>(window_.size() / 2), window_.end());
    const double median = window_[window_.size() / 2];
    window_.clear();
    last_median_ms_ = median;
    if (hold_ > 0) --hold_;
    float next = scale_;
    const double before = before_step_ms_;
    before_step_ms_ = 0.0;
    if (before > 0.0 && median > before * (1.0 - options_.least_gain)) {
        next = std::min(1.0f, scale_ + options_.step);
        hold_ = options_.hold_windows;
    } else if (median > options_.budget_ms * 1.05) {
        if (hold_ == 0 && scale_ > options_.lowest) {
            next = std::max(options_.lowest, scale_ - options_.step);
            before_step_ms_ = median;
        }
    } else if (scale_ < 1.0f) {
        // Up only when the frame would still fit if all of it grew with the pixels drawn, which
        // overstates the cost: the scale does not swing back and forth.
        const float up = std::min(1.0f, scale_ + options_.step);
        const double grown = median * static_cast<double>(up * up) / static_cast<double>(scale_ * scale_);
        if (grown < options_.budget_ms * 0.9) next = up;
    }
    // Steps land on whole tenths (or whatever the step is) so that repeated steps do not drift.
    next = std::round(next / options_.step) * options_.step;
    next = std::clamp(next, options_.lowest, 1.0f);
    if (std::abs(next - scale_) < 1e-4f) return std::nullopt;
    scale_ = next;
    return scale_;
}

}  // namespace golazor
