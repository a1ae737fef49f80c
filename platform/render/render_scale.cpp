#include "platform/render/render_scale.h"

#include <algorithm>
#include <cmath>

namespace golazor {
namespace {

double medianOf(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

}  // namespace

std::optional<float> RenderScaler::frameTook(double ms) {
    window_.push_back(ms);
    since_change_ms_ += ms;
    since_failure_ms_ += ms;
    if (static_cast<int>(window_.size()) < options_.window) return std::nullopt;
    const double median = medianOf(window_);
    window_.clear();
    return windowDone(median);
}

double RenderScaler::medianOfRecent() const {
    return medianOf(recent_);
}

std::optional<float> RenderScaler::windowDone(double median) {
    last_median_ms_ = median;
    recent_.push_back(median);
    const int confirm = std::max(1, options_.confirm_windows);
    if (static_cast<int>(recent_.size()) > confirm) recent_.erase(recent_.begin());
    const bool full = static_cast<int>(recent_.size()) == confirm;
    // The gain of the last step down, once enough frames after it are measured.
    if (before_step_ms_ > 0.0) {
        if (!full) return std::nullopt;
        const double after = medianOfRecent();
        const double before = before_step_ms_;
        before_step_ms_ = 0.0;
        if (after <= before * (1.0 - options_.least_gain)) return std::nullopt;
        failed_at_ms_ = before;
        since_failure_ms_ = 0.0;
        retry_ms_ = retry_ms_ == 0.0 ? options_.retry_s * 1000.0 : retry_ms_ * 2.0;
        return change(scale_ + options_.step, after);
    }
    const float up = std::min(1.0f, scale_ + options_.step);
    // Up only when the frame would still fit, with room, if all of it grew with the pixels
    // drawn, which overstates the cost: the scale does not swing back and forth.
    const double grown = median * static_cast<double>(up * up) / static_cast<double>(scale_ * scale_);
    down_votes_ = median > options_.budget_ms * 1.05 ? down_votes_ + 1 : 0;
    up_votes_ = scale_ < 1.0f && grown < options_.budget_ms * 0.85 ? up_votes_ + 1 : 0;
    if (!full || since_change_ms_ < options_.settle_s * 1000.0) return std::nullopt;
    if (up_votes_ >= confirm) return change(up, medianOfRecent());
    if (down_votes_ < confirm || scale_ <= options_.lowest + 1e-4f) return std::nullopt;
    const double now = medianOfRecent();
    const bool slower_than_at_failure = failed_at_ms_ > 0.0 && now > failed_at_ms_ * 1.25;
    if (failed_at_ms_ > 0.0 && since_failure_ms_ < retry_ms_ && !slower_than_at_failure) return std::nullopt;
    const auto changed = change(scale_ - options_.step, now);
    if (changed) before_step_ms_ = now;
    return changed;
}

std::optional<float> RenderScaler::change(float to, double median) {
    // Steps land on whole tenths (or whatever the step is) so that repeated steps do not drift.
    float next = std::round(to / options_.step) * options_.step;
    next = std::clamp(next, options_.lowest, 1.0f);
    if (std::abs(next - scale_) < 1e-4f) return std::nullopt;
    scale_ = next;
    last_median_ms_ = median;
    since_change_ms_ = 0.0;
    down_votes_ = up_votes_ = 0;
    // The frames just after a change still carry the old picture's cost; they are not counted.
    recent_.clear();
    window_.clear();
    return scale_;
}

}  // namespace golazor
