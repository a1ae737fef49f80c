/*
 * Plays the part of an advertising kit inside the engine, with its behaviour set by stored
 * preferences. A load works out the moment it is due and then looks at the clock once a frame
 * through the service queue until that moment has come. Showing hands over to the provider's
 * screen, whose closing callback leads back to the advertisement and queues the final events.
 * Queued work and the screen's callback hold only weak pointers, so an advertisement the game
 * drops goes silent.
 */
#include "platform/services/house_ads.h"

#include <algorithm>

#include "platform/loop/engine.h"
#include "platform/prefs/preference_store.h"

namespace golazor {

namespace {

constexpr const char* kModeKey = "Ads_house";
constexpr const char* kDelayKey = "Ads_house_delay";
constexpr const char* kIntervalKey = "Ads_house_interval";

// A stored negative counts as zero, so -5 means no wait; only a missing key gives the fallback.
float storedOr(const PreferenceStore& prefs, const char* key, float fallback) {
    return prefs.hasKey(key) ? std::max(0.0f, prefs.getFloat(key)) : fallback;
}

}  // namespace

HouseAdSettings HouseAdSettings::read(const PreferenceStore& prefs) {
    HouseAdSettings s;
    s.mode = prefs.getString(kModeKey);
    s.load_seconds = storedOr(prefs, kDelayKey, s.load_seconds);
    s.interstitial_interval = storedOr(prefs, kIntervalKey, s.interstitial_interval);
    return s;
}

/// One house advertisement: loading, loaded, shown or failed. Its answers wait in the service
/// phase, one look a frame, until their moment of real time has come.
class HouseAd : public Advertisement, public std::enable_shared_from_this<HouseAd> {
  public:
    enum class State { Idle, Loading, Loaded, Shown, Failed };

    HouseAd(HouseAds& provider, AdKind kind) : provider_(provider), kind_(kind) {}

    // Settings are read afresh for each load, and the chance to fail is fixed here, so a
    // preference changed during the wait affects only the next load.
    void load() override {
        const HouseAdSettings settings = provider_.settings();
        state_ = State::Loading;
        ++request_;
        // Leaves the state at Loading with no answer to come; as request_ has already moved on, an
        // earlier load still waiting is silenced too.
        if (settings.mode == "never_fill") return;
        due_ = provider_.now() + settings.load_seconds;
        // The later moment wins. With the last interstitial at 100 s, an interval of 30 s and a
        // load of 2 s begun at 110 s, the answer is due at 130 s and not at 112 s.
        if (kind_ == AdKind::Interstitial)
            due_ = std::max(due_, provider_.last_interstitial_at_ + settings.interstitial_interval);
        answerLoadWhenDue(provider_.engine_.services().ticket(), request_, settings.mode == "fail_load");
    }

    bool isLoaded() const override { return state_ == State::Loaded; }

    void show() override {
        if (state_ != State::Loaded) return;
        const ServiceQueue::SceneTicket ticket = provider_.engine_.services().ticket();
        if (provider_.settings().mode == "fail_show") {
            state_ = State::Failed;
            post(ticket, [](AdEvents& e) {
                call(e.failed_to_show, AdError{"The house advertisement was set to fail"});
            });
            return;
        }
        std::weak_ptr<HouseAd> self = weak_from_this();
        auto closed = [self](bool watched) {
            if (std::shared_ptr<HouseAd> ad = self.lock()) ad->closed(watched);
        };
        // When the screen refuses, the state stays Loaded, so the same advertisement can be shown
        // again later without a new load.
        if (!provider_.screen_.open(kind_, closed)) {
            post(ticket,
                 [](AdEvents& e) { call(e.failed_to_show, AdError{"Another advertisement is on screen"}); });
            return;
        }
        state_ = State::Shown;
        post(ticket, [](AdEvents& e) { call(e.opening); });
    }

  private:
    // The screen has closed, after `watched` the whole rewarded advertisement or not.
    void closed(bool watched) {
        // The interval to the next interstitial runs from the closing of this one, not from its
        // opening.
        if (kind_ == AdKind::Interstitial) provider_.last_interstitial_at_ = provider_.now();
        const ServiceQueue::SceneTicket ticket = provider_.engine_.services().ticket();
        // The reward is queued before `closed`, keeping the order AdEvents promises.
        if (watched) post(ticket, [](AdEvents& e) { call(e.earned_reward); });
        post(ticket, [](AdEvents& e) { call(e.closed); });
    }

    template <class... Args, class F>
    static void call(const F& handler, Args&&... args) {
        if (handler) handler(std::forward<Args>(args)...);
    }

    // Adding one to the frame keeps handlers from running inside the show() or closing call that
    // caused them.
    template <class Event>
    void post(ServiceQueue::SceneTicket ticket, Event event) {
        postAdEvent(provider_.engine_.services(), ticket, weak_from_this(), std::move(event),
                    provider_.engine_.time().frameCount() + 1);
    }

    // Looks once a frame; a newer load of the same advertisement makes this one moot.
    void answerLoadWhenDue(ServiceQueue::SceneTicket ticket, int request, bool fail) {
        std::weak_ptr<HouseAd> self = weak_from_this();
        Engine& engine = provider_.engine_;
        engine.services().post(
            ticket,
            [self, ticket, request, fail] {
                // Holding the shared pointer keeps the advertisement alive even if its own handler
                // drops the game's last reference.
                std::shared_ptr<HouseAd> ad = self.lock();
                if (!ad || ad->request_ != request || ad->state_ != State::Loading) return;
                if (ad->provider_.now() < ad->due_)
                    ad->answerLoadWhenDue(ticket, request, fail);
                else
                    ad->answerLoad(fail);
            },
            engine.time().frameCount() + 1);
    }

    // Already runs in the service phase, so handlers are called directly. The state is set first,
    // which lets a `loaded` handler call show() at once.
    void answerLoad(bool fail) {
        if (fail) {
            state_ = State::Failed;
            call(events.failed_to_load, AdError{"No house advertisement: the provider was set to fail"});
        } else {
            state_ = State::Loaded;
            call(events.loaded);
        }
    }

    // A plain reference: the provider must outlive every advertisement it created.
    HouseAds& provider_;
    AdKind kind_;
    State state_ = State::Idle;
    int request_ = 0;
    double due_ = 0.0;
};

// Starting the clock at construction makes the first interstitial wait out the interval as well.
HouseAds::HouseAds(Engine& engine, HouseAdScreen& screen)
    : engine_(engine), screen_(screen), last_interstitial_at_(engine.time().unscaledTime()) {}

void HouseAds::initialize(std::function<void()> done) {
    if (done)
        engine_.services().post(engine_.services().ticket(), std::move(done),
                                engine_.time().frameCount() + 1);
}

std::shared_ptr<Advertisement> HouseAds::create(AdKind kind, const std::string& ad_unit_id) {
    (void)ad_unit_id;
    return std::make_shared<HouseAd>(*this, kind);
}

double HouseAds::now() const {
    return engine_.time().unscaledTime();
}

HouseAdSettings HouseAds::settings() const {
    return HouseAdSettings::read(engine_.prefs());
}

}  // namespace golazor
