#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/loop/service_queue.h"

namespace golazor {

/// What went wrong with an advertisement, in the provider's words.
struct AdError {
    std::string message;
};

/// The two kinds of full-screen advertisement.
enum class AdKind { Interstitial, Rewarded };

/// The events of one advertisement. The game sets the handlers it needs before the load; each one
/// runs on the game thread in the service phase of a later frame, and none runs once the game has
/// dropped the advertisement or left the scene that asked for it.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failed_to_load;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void(const AdError&)> failed_to_show;
    /// A rewarded advertisement watched to the end; comes before its `closed`.
    std::function<void()> earned_reward;
};

/// One advertisement of one ad unit, as a mobile advertising kit hands it out. The game holds it
/// by a shared pointer and drops it to replace it; a provider keeps only weak pointers to it.
class Advertisement {
  public:
    virtual ~Advertisement() = default;

    AdEvents events;

    /// Asks for an advertisement with a default request (no targeting, keywords or extras);
    /// returns at once, and `loaded` or `failed_to_load` follows.
    virtual void load() = 0;
    /// True from `loaded` until it is shown.
    virtual bool isLoaded() const = 0;
    /// Shows it over the game; returns at once. `opening` and later `closed` follow, or
    /// `failed_to_show`. Does nothing unless it is loaded.
    virtual void show() = 0;
};

/// The advertising service of the platform: a mobile kit on a phone, the house provider here.
class AdService {
  public:
    virtual ~AdService() = default;

    /// Prepares the service; `done` runs in a later frame's service phase.
    virtual void initialize(std::function<void()> done) = 0;
    /// A new advertisement of `kind` for the ad unit `ad_unit_id`, not loaded yet.
    virtual std::shared_ptr<Advertisement> create(AdKind kind, const std::string& ad_unit_id) = 0;
};

/// How a provider hands one event of `ad` to the game: through the service phase, for the scene of
/// `ticket`, and only while the game still holds the advertisement. Safe from any thread.
template <class Event>
void postAdEvent(ServiceQueue& queue, ServiceQueue::SceneTicket ticket,
                 const std::weak_ptr<Advertisement>& ad, Event event, int64_t not_before_frame = 0) {
    queue.post(
        ticket,
        [ad, event = std::move(event)] {
            if (std::shared_ptr<Advertisement> held = ad.lock()) event(held->events);
        },
        not_before_frame);
}

}  // namespace golazor
