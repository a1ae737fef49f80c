#include "platform/services/house_ads.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound_source.h"
#include "platform/build_config.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/loop/engine.h"
#include "platform/loop/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"

namespace golazor {

GOLAZOR_REGISTER(HouseAdPanel) {
    type.action("Close", &HouseAdPanel::Close).action("OpenLink", &HouseAdPanel::OpenLink);
}

namespace {

constexpr const char* kTemplate = "HouseAd";
constexpr const char* kModeKey = "Ads_house";
constexpr const char* kDelayKey = "Ads_house_delay";
constexpr const char* kIntervalKey = "Ads_house_interval";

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

    void load() override {
        const HouseAdSettings settings = provider_.settings();
        state_ = State::Loading;
        ++request_;
        if (settings.mode == "never_fill") return;
        due_ = provider_.now() + settings.load_seconds;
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
        if (!provider_.openPanel(*this)) {
            post(ticket,
                 [](AdEvents& e) { call(e.failed_to_show, AdError{"Another advertisement is on screen"}); });
            return;
        }
        state_ = State::Shown;
        post(ticket, [](AdEvents& e) { call(e.opening); });
    }

    // The panel has closed, after `watched` the whole rewarded advertisement or not.
    void closed(bool watched) {
        if (kind_ == AdKind::Interstitial) provider_.last_interstitial_at_ = provider_.now();
        const ServiceQueue::SceneTicket ticket = provider_.engine_.services().ticket();
        if (watched) post(ticket, [](AdEvents& e) { call(e.earned_reward); });
        post(ticket, [](AdEvents& e) { call(e.closed); });
    }

    AdKind kind() const { return kind_; }

  private:
    template <class... Args, class F>
    static void call(const F& handler, Args&&... args) {
        if (handler) handler(std::forward<Args>(args)...);
    }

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
                std::shared_ptr<HouseAd> ad = self.lock();
                if (!ad || ad->request_ != request || ad->state_ != State::Loading) return;
                if (ad->provider_.now() < ad->due_)
                    ad->answerLoadWhenDue(ticket, request, fail);
                else
                    ad->answerLoad(fail);
            },
            engine.time().frameCount() + 1);
    }

    void answerLoad(bool fail) {
        if (fail) {
            state_ = State::Failed;
            call(events.failed_to_load, AdError{"No house advertisement: the provider was set to fail"});
        } else {
            state_ = State::Loaded;
            call(events.loaded);
        }
    }

    HouseAds& provider_;
    AdKind kind_;
    State state_ = State::Idle;
    int request_ = 0;
    double due_ = 0.0;
};

HouseAds::HouseAds(Engine& engine) : engine_(engine), last_interstitial_at_(engine.time().unscaledTime()) {}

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

namespace {

// The looping sounds that play now are held until the panel closes; the others are cut.
std::vector<Ref<SoundSource>> pauseLoops(const Scene& scene) {
    std::vector<Ref<SoundSource>> paused;
    for (const auto& object : scene.objects())
        for (const auto& component : object->components())
            if (auto* source = dynamic_cast<SoundSource*>(component.get()); source && source->isPlaying()) {
                source->pause();
                if (source->loop) paused.emplace_back(source);
            }
    return paused;
}

// The other modes, evenly spaced about the middle: the one being played is left out.
void showOtherModes(SceneObject& modes, const std::string& playing) {
    constexpr float kSpacing = 600.0f;
    if (SceneObject* same = modes.tryFind(playing)) same->setActive(false);
    std::vector<SceneObject*> shown;
    for (SceneObject* mode : modes.children())
        if (mode->activeSelf()) shown.push_back(mode);
    for (size_t i = 0; i < shown.size(); ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(shown.size() - 1) / 2.0f) * kSpacing;
        shown[i]->setLocalPosition({x, 0.0f, 0.0f});
    }
}

}  // namespace

bool HouseAds::openPanel(HouseAd& ad) {
    Scene* scene = engine_.scene();
    if (!scene || scene->tryFindAny(std::string("/") + kTemplate)) return false;
    SceneObject& root = scene->instantiate(kTemplate);
    HouseAdPanel& panel = root.get<HouseAdPanel>();
    panel.provider_ = this;
    panel.ad_ = ad.weak_from_this();
    panel.kind_ = ad.kind();
    panel.paused_ = pauseLoops(*scene);
    panel.focus_before_ = focusedControl(*scene);
    if (SceneObject* modes = root.tryFind("Info/Modes")) showOtherModes(*modes, scene->name());
    if (SceneObject* link = root.tryFind("Info/Link")) link->get<Label>().text = GOLAZOR_PROMOTION_LINK;
    setFocusedControl(root.find("Info/ButtonClose"));
    panel.refresh();
    return true;
}

void HouseAdPanel::onFrame() {
    if (closed_) return;
    shown_seconds += time().unscaledDeltaTime();
    refresh();
}

// The close control and the countdown line say what closing would do now.
void HouseAdPanel::refresh() {
    SceneObject& info = object().find("Info");
    Label& countdown = info.find("Countdown").get<Label>();
    Button& close = info.find("ButtonClose").get<Button>();
    const bool spanish = device().isSpanish();
    if (kind_ == AdKind::Interstitial) {
        const float left = HouseAds::kInterstitialLockSeconds - shown_seconds;
        close.interactable = left <= 0.0f;
        countdown.text = left > 0.0f ? (spanish ? "Cerrar en " : "Close in ") +
                                           std::to_string(static_cast<int>(std::ceil(left)))
                                     : "";
    } else {
        const float left = HouseAds::kRewardedSeconds - shown_seconds;
        countdown.text = left > 0.0f ? (spanish ? "Premio en " : "Reward in ") +
                                           std::to_string(static_cast<int>(std::ceil(left))) + " s"
                                     : (spanish ? "¡Premio ganado!" : "Reward earned!");
    }
}

void HouseAdPanel::OpenLink() {
    device().openUrl(GOLAZOR_PROMOTION_LINK);
}

void HouseAdPanel::Close() {
    if (closed_) return;
    const bool rewarded = kind_ == AdKind::Rewarded;
    if (!rewarded && shown_seconds < HouseAds::kInterstitialLockSeconds) return;
    closed_ = true;
    for (const Ref<SoundSource>& source : paused_)
        if (source) source->play();
    scene().destroy(object());
    if (Selectable* before = focus_before_.get(); before && before->object().activeInHierarchy())
        setFocusedControl(before->object());
    else
        clearFocusedControl(scene());
    const bool watched = rewarded && shown_seconds >= HouseAds::kRewardedSeconds;
    if (std::shared_ptr<HouseAd> ad = ad_.lock()) ad->closed(watched);
}

}  // namespace golazor
