#pragma once

// An advertising service that answers only when the test says so, through the service phase
// as a real provider does.

#include <memory>
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/services/ad_service.h"

namespace golazor::test {

class FakeAds : public AdService {
  public:
    struct FakeAd : Advertisement {
        FakeAd(AdKind k, ServiceQueue& q) : kind(k), queue(q) {}
        // As a real provider does, the answers belong to the scene that asked.
        void load() override {
            ++loads;
            loaded_now = false;
            ticket = queue.ticket();
        }
        bool isLoaded() const override { return loaded_now; }
        void show() override {
            ++shows;
            loaded_now = false;
        }
        AdKind kind;
        ServiceQueue& queue;
        ServiceQueue::SceneTicket ticket = 0;
        int loads = 0;
        int shows = 0;
        bool loaded_now = false;
    };

    explicit FakeAds(Engine& engine) : engine_(engine) {}

    void initialize(std::function<void()> done) override { (void)done; }
    std::shared_ptr<Advertisement> create(AdKind kind, const std::string& ad_unit_id) override {
        auto ad = std::make_shared<FakeAd>(kind, engine_.services());
        units.push_back(ad_unit_id);
        kinds_.push_back(kind);
        made.push_back(ad);
        return ad;
    }

    /// The newest advertisement of `kind`, or nullptr once the game has dropped it.
    std::shared_ptr<FakeAd> latest(AdKind kind) const {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (std::shared_ptr<FakeAd> ad = it->lock(); ad && ad->kind == kind) return ad;
        return nullptr;
    }
    int created(AdKind kind) const {
        int n = 0;
        for (AdKind k : kinds_) n += k == kind;
        return n;
    }

    /// Hands an event of the newest advertisement of `kind` to the next service phase.
    void loaded(AdKind kind) {
        std::shared_ptr<FakeAd> ad = latest(kind);
        if (!ad) return;
        std::weak_ptr<FakeAd> weak = ad;
        engine_.services().post(ad->ticket, [weak] {
            if (std::shared_ptr<FakeAd> held = weak.lock()) {
                held->loaded_now = true;
                held->events.loaded();
            }
        });
    }
    void failedToLoad(AdKind kind, const std::string& message) {
        post(latest(kind), [message](AdEvents& e) { e.failed_to_load(AdError{message}); });
    }
    void opening(AdKind kind) {
        post(latest(kind), [](AdEvents& e) { e.opening(); });
    }
    void closed(AdKind kind) {
        post(latest(kind), [](AdEvents& e) { e.closed(); });
    }
    void failedToShow(AdKind kind, const std::string& message) {
        post(latest(kind), [message](AdEvents& e) { e.failed_to_show(AdError{message}); });
    }
    void earned(AdKind kind) {
        post(latest(kind), [](AdEvents& e) { e.earned_reward(); });
    }

    /// Hands one event of `ad` to the next service phase, as a provider does.
    template <class F>
    void post(const std::shared_ptr<FakeAd>& ad, F event) {
        if (ad)
            postAdEvent(engine_.services(), ad->ticket, std::weak_ptr<Advertisement>(ad), std::move(event));
    }

    std::vector<std::string> units;
    std::vector<std::weak_ptr<FakeAd>> made;

  private:
    Engine& engine_;
    std::vector<AdKind> kinds_;
};

}  // namespace golazor::test
