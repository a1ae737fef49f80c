#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/deferred_call.h"
#include "platform/loop/engine.h"
#include "platform/services/ad_service.h"

namespace golazor {

/// Which handler of the controller `C` hears each event of its advertisement, with the handler's
/// name for the log. An event left without one goes unheard.
template <class C>
struct AdHandlers {
    template <class... Args>
    struct Handler {
        const char* name = nullptr;
        void (C::*call)(Args...) = nullptr;
    };
    Handler<> loaded;
    Handler<const AdError&> failed_to_load;
    Handler<> opening;
    Handler<> closed;
    Handler<const AdError&> failed_to_show;
    Handler<> earned_reward;
};

namespace ad_events_detail {
template <class C, class... Args>
std::function<void(Args...)> hear(C& owner,
                                  const typename AdHandlers<C>::template Handler<Args...>& handler) {
    if (!handler.call) return {};
    return deferredCall(owner, handler.name, handler.call);
}
}  // namespace ad_events_detail

/// A new advertisement of `kind` for the ad unit `unit`, its events heard by `handlers` of `owner`
/// and its load begun; nullptr when the game runs without an advertising service. The events come
/// in later frames, so none of them reaches a controller whose object is gone.
template <class C>
std::shared_ptr<Advertisement> loadAdvertisement(C& owner, AdKind kind, const std::string& unit,
                                                 const AdHandlers<C>& handlers) {
    AdService* service = owner.engine().ads();
    if (!service) return nullptr;
    std::shared_ptr<Advertisement> ad = service->create(kind, unit);
    AdEvents& events = ad->events;
    events.loaded = ad_events_detail::hear<C>(owner, handlers.loaded);
    events.failed_to_load = ad_events_detail::hear<C, const AdError&>(owner, handlers.failed_to_load);
    events.opening = ad_events_detail::hear<C>(owner, handlers.opening);
    events.closed = ad_events_detail::hear<C>(owner, handlers.closed);
    events.failed_to_show = ad_events_detail::hear<C, const AdError&>(owner, handlers.failed_to_show);
    events.earned_reward = ad_events_detail::hear<C>(owner, handlers.earned_reward);
    ad->load();
    return ad;
}

}  // namespace golazor
