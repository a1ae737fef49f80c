/*
 * Keeps one message and its end time behind a mutex, so threads may show, read and clear it at
 * once; an expired text is dropped when current next looks.
 */
#include "platform/device/notice.h"

#include <chrono>
#include <mutex>

namespace golazor {
namespace {

using Clock = std::chrono::steady_clock;

struct State {
    std::mutex mutex;
    std::string text;
    Clock::time_point until{};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Notice::show(std::string text, float seconds) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.text = std::move(text);
    // The clock is steady, so changing the system time neither shortens nor prolongs a notice.
    s.until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(seconds));
}

std::string Notice::current() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (Clock::now() >= s.until) s.text.clear();
    return s.text;
}

void Notice::clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.text.clear();
}

}  // namespace golazor
