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
    float next = scale_;
    if (median > options_.budget_ms * 1.05) {
        next = std::max(options_.lowest, scale_ - options_.step);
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
