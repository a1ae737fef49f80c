#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/controller.h"

namespace golazor {

class Time;

/// A delayed sequence: a member coroutine of a controller that reads like its table of steps
/// and waits. Calling it runs the first step at once, up to the first wait:
///     Sequence GoalController::Countdown() {
///         camera_controller->speed = 1.0f;
///         co_await seconds(1.5f);
///         portero->active = true;
///     }
/// Waits are in scaled time. Nothing stops a sequence but the end of its controller's object
/// (deactivated or destroyed) or of the scene; the returned value need not be kept.
class Sequence {
  public:
    struct promise_type {
        Controller* owner;
        uint32_t epoch;

        template <class Self, class... Args>
        requires std::derived_from<std::remove_cvref_t<Self>, Controller>
        explicit promise_type(Self& self, Args&&...) : owner(&self), epoch(epochOf(self)) {}

        Sequence get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        /// A failed look-up ends the sequence at that step with one log line.
        void unhandled_exception();
    };

  private:
    static uint32_t epochOf(const Controller& controller);
};

/// Waits `seconds` of scaled time: the sequence resumes in the first frame (after this one) in
/// which at least that much scaled time has passed, in the resumption phase after onFrame.
struct SecondsWait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> handle) const;
    void await_resume() const noexcept {}
};

/// The only wait of delayed sequences; see SecondsWait.
inline SecondsWait seconds(float s) {
    return SecondsWait{s};
}

/// Holds every waiting sequence and resumes them when their time comes.
class SequenceScheduler {
  public:
    SequenceScheduler() = default;
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    /// Resumes, in the order they began waiting, the sequences whose wait has run out.
    void resumeDue(const Time& time);
    /// Ends every sequence of the controller, also one running right now (it ends at its next wait).
    void endSequencesOf(Controller& controller);
    /// How many sequences wait.
    size_t waiting() const;

  private:
    friend struct SecondsWait;
    struct Entry {
        std::coroutine_handle<> handle;
        Controller* owner;
        double wake_time;
        int64_t frame;
        bool done = false;
    };
    void wait(std::coroutine_handle<Sequence::promise_type> handle, float seconds, const Time& time);

    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace golazor
