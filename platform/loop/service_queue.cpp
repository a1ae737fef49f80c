#include "platform/loop/service_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace golazor {

void ServiceQueue::post(SceneTicket ticket, std::function<void()> answer, int64_t not_before_frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({ticket, not_before_frame, std::move(answer)});
}

size_t ServiceQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void ServiceQueue::sceneChanged() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++current_scene_;
    std::erase_if(queue_, [&](const Answer& a) { return a.ticket != current_scene_; });
}

void ServiceQueue::drain(int64_t frame, const std::function<void(const std::function<void()>&)>& run) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return;
        // Answers that are not due yet stay at the front of the queue, ahead of anything posted
        // while the due ones run, so the posting order holds.
        auto waiting = std::stable_partition(queue_.begin(), queue_.end(),
                                             [&](const Answer& a) { return a.not_before_frame > frame; });
        draining_.assign(std::make_move_iterator(waiting), std::make_move_iterator(queue_.end()));
        queue_.erase(waiting, queue_.end());
    }
    for (const Answer& answer : draining_)
        if (answer.ticket == current_scene_) run(answer.call);
    draining_.clear();
}

}  // namespace golazor
