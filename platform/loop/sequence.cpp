#include "platform/loop/sequence.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"

namespace golazor {
namespace {

// Scaled time is a double summed frame by frame while waits are floats, so a wait of 0.1 s
// after six frames of 1/60 s would miss by a rounding error without this margin (10 µs).
constexpr double kWaitTolerance = 1e-5;

std::string where(const Controller& owner) {
    return owner.typeName() + " on '" + owner.object().path() + "'";
}

}  // namespace

uint32_t Sequence::epochOf(const Controller& controller) {
    return controller.sequence_epoch_;
}

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const LookupError& e) {
        Log::write(std::string(e.what()) + " (in a delayed sequence of " + where(*owner) + ")");
    } catch (const std::exception& e) {
        Log::write(std::string("Unexpected error: ") + e.what() + " (in a delayed sequence of " +
                   where(*owner) + ")");
        std::abort();
    }
}

void SecondsWait::await_suspend(std::coroutine_handle<Sequence::promise_type> handle) const {
    Controller& owner = *handle.promise().owner;
    owner.engine().sequences().wait(handle, seconds, owner.engine().time());
}

void SequenceScheduler::wait(std::coroutine_handle<Sequence::promise_type> handle, float wait_seconds,
                             const Time& time) {
    Controller& owner = *handle.promise().owner;
    const SceneObject& object = owner.object();
    // The object went away while the step ran (or was never active): the sequence ends here.
    if (handle.promise().epoch != owner.sequence_epoch_ || !object.activeInHierarchy() ||
        object.destroyPending()) {
        handle.destroy();
        return;
    }
    entries_.push_back(
        std::make_unique<Entry>(Entry{handle, &owner, time.time() + wait_seconds, time.frameCount()}));
    ++owner.live_sequences_;
}

void SequenceScheduler::resumeDue(const Time& time) {
    std::vector<Entry*> due;
    for (const auto& e : entries_)
        if (!e->done && e->frame < time.frameCount() && time.time() >= e->wake_time - kWaitTolerance)
            due.push_back(e.get());
    for (Entry* e : due) {
        // An earlier sequence of this phase may have ended this one.
        if (e->done) continue;
        e->done = true;
        --e->owner->live_sequences_;
        // An object whose destroy waits for the end of the frame gets no more calls, so its
        // sequences end here instead of running one more step.
        if (e->owner->object().destroyPending()) {
            e->handle.destroy();
            continue;
        }
        e->handle.resume();
    }
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done; });
}

void SequenceScheduler::endSequencesOf(Controller& controller) {
    ++controller.sequence_epoch_;
    if (controller.live_sequences_ == 0) return;
    for (const auto& e : entries_) {
        if (e->done || e->owner != &controller) continue;
        e->done = true;
        e->handle.destroy();
    }
    controller.live_sequences_ = 0;
}

size_t SequenceScheduler::waiting() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->done; }));
}

SequenceScheduler::~SequenceScheduler() {
    for (const auto& e : entries_)
        if (!e->done) e->handle.destroy();
}

}  // namespace golazor
