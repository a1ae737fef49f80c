#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace golazor {

/// Where background work (an HTTP client's threads, an advertising provider) hands its answers to
/// the game. Any thread may post; the engine drains the queue on the game thread once per frame,
/// in posting order, before the physics steps. An answer belongs to the scene that was active when
/// its request was made: once that scene has been left, the answer is dropped and calls nothing.
class ServiceQueue {
  public:
    /// Which scene a request was made in; taken on the game thread when the request starts.
    using SceneTicket = uint64_t;

    /// The ticket of the scene that is active now (game thread only).
    SceneTicket ticket() const { return current_scene_; }
    /// Hands `answer` to the game thread, to run in the service phase of a later frame if the
    /// scene of `ticket` is still the active one. Safe from any thread. A headless stand-in of a
    /// service schedules its replies with `not_before_frame`: the answer waits until the engine's
    /// frame count reaches it (answers keep their posting order among those that are due).
    void post(SceneTicket ticket, std::function<void()> answer, int64_t not_before_frame = 0);
    /// Answers waiting for the next service phase.
    size_t pending() const;

    /// The engine's side: a new scene has replaced the active one, so every answer for the old
    /// one, waiting or still to come, is dropped.
    void sceneChanged();
    /// The engine's side, in frame `frame`: runs every due answer posted before this call for the
    /// active scene, in posting order; `run` wraps each one (the engine's failure rule). Answers
    /// posted while draining wait for the next frame.
    void drain(int64_t frame, const std::function<void(const std::function<void()>&)>& run);

  private:
    struct Answer {
        SceneTicket ticket;
        int64_t not_before_frame;
        std::function<void()> call;
    };
    mutable std::mutex mutex_;
    std::vector<Answer> queue_;
    std::vector<Answer> draining_;
    SceneTicket current_scene_ = 1;
};

}  // namespace golazor
