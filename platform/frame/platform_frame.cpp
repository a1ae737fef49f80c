#include "platform/frame/platform_frame.h"

#include <thread>

#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/ui/ui_system.h"

namespace golazor {

FrameClock::FrameClock() : frame_start_(Clock::now()) {}

FrameClock::FrameClock(float seconds) : fixed_(seconds), frame_start_(Clock::now()) {}

float FrameClock::startFrame() {
    const Clock::time_point now = Clock::now();
    const std::chrono::duration<float> since = now - frame_start_;
    frame_start_ = now;
    return fixed_ ? *fixed_ : since.count();
}

double FrameClock::secondsIntoFrame() const {
    return std::chrono::duration<double>(Clock::now() - frame_start_).count();
}

void FrameClock::pace(const Engine& engine, bool shown) const {
#ifdef __EMSCRIPTEN__
    // In a browser the animation frames pace the game; waiting here would only block the page.
    (void)engine, (void)shown;
#else
    constexpr int kStillFrameRate = 60;
    if (fixed_ || (shown && engine.vsync())) return;
    int fps = engine.targetFrameRate();
    if (fps <= 0) {
        if (shown) return;
        fps = kStillFrameRate;
    }
    const std::chrono::duration<double> frame(1.0 / fps);
    std::this_thread::sleep_until(frame_start_ + std::chrono::duration_cast<Clock::duration>(frame));
#endif
}

void runPlatformFrame(Engine& engine, UiSystem& ui, FrameClock& clock, FrameHost& host) {
    const float seconds = clock.startFrame();
    host.feedInput(seconds);
    engine.input().advance(seconds);
    if (engine.scene()) ui.update(*engine.scene(), engine.input());
    // The engine's frame runs the service answers first and draws through its render hook.
    engine.frame(seconds);
    host.present(clock);
    clock.pace(engine, host.showedPicture());
}

}  // namespace golazor
