#pragma once

#include <chrono>
#include <optional>

namespace golazor {

class Engine;
class UiSystem;

/// The clock of a program's frames: real time on the desktop, a fixed length in headless runs and
/// tests, so a run there is the same on every machine.
class FrameClock {
  public:
    /// A clock of real time.
    FrameClock();
    /// Every frame lasts `seconds` of real time, however long it took. Usually 1/60.
    explicit FrameClock(float seconds);

    /// Starts a frame; returns its length in seconds of real time: the time since the last frame
    /// started (since the clock was made, for the first one), or the fixed length.
    float startFrame();
    /// Seconds of real time spent since the current frame started, whatever the clock's kind.
    double secondsIntoFrame() const;
    /// Waits out the rest of the frame when the engine asks for a frame rate and vsync is off. A
    /// fixed clock never waits.
    /// `shown` false: the frame kept the last picture on screen, so no swap waited for the
    /// display, and the frame waits out its time at the engine's frame rate (60 a second when it
    /// asks for none) even with vsync on: a still screen must not spin.
    void pace(const Engine& engine, bool shown = true) const;

  private:
    using Clock = std::chrono::steady_clock;
    std::optional<float> fixed_;
    Clock::time_point frame_start_;
};

/// What a program does around the frame that differs from one program to another: the desktop game
/// pumps a window's events and swaps its pictures; a headless run feeds a script and shows nothing.
class FrameHost {
  public:
    virtual ~FrameHost() = default;
    /// Brings this frame's input to the engine's Input and the UiSystem (events, a script, a
    /// scripted player), before either looks at it. `seconds`: the frame's length in real time.
    virtual void feedInput(float seconds) { (void)seconds; }
    /// Shows the frame the engine drew (a window's swap). `clock.secondsIntoFrame()` tells the real
    /// time the frame has taken so far, showing it included once it is shown.
    virtual void present(const FrameClock& clock) { (void)clock; }
    /// False when the last present() showed nothing new (the picture did not change, so nothing
    /// was drawn or swapped).
    virtual bool showedPicture() const { return true; }
};

/// Runs one whole frame of the program, the same in the game, the headless runner, the screenshot
/// tool and the tests: the clock starts the frame -> the host feeds input -> the input's edges and
/// smoothing move on -> UiSystem::update delivers pointers, navigation and text to the widgets ->
/// the engine's frame (service answers, physics steps, onFrame, sequences, onLateFrame, render,
/// end of frame) -> the host presents the picture (or keeps the last one when nothing changed)
/// -> pacing.
void runPlatformFrame(Engine& engine, UiSystem& ui, FrameClock& clock, FrameHost& host);

}  // namespace golazor
