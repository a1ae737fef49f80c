/*
 * Puts one house advertisement on screen at a time and reports through a callback whether it was
 * watched to its end. Opening creates the panel from its template, hands it the callback, the
 * paused sounds and the previous focus, and draws its first state. Each frame then adds real time
 * to one counter, from which both the countdown text and the outcome of closing are worked out.
 * Closing undoes what opening changed before it reports back.
 */
#include "ads/house_ad_panel.h"

#include <cmath>
#include <string>

#include "platform/audio/sound_source.h"
#include "platform/build_config.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"

namespace golazor {

GOLAZOR_REGISTER(HouseAdPanel) {
    type.action("Close", &HouseAdPanel::Close).action("OpenLink", &HouseAdPanel::OpenLink);
}

namespace {

constexpr const char* kTemplate = "HouseAd";

// The looping sounds that play now are held until the panel closes; the others are cut.
std::vector<Ref<SoundSource>> pauseLoops(const Scene& scene) {
    std::vector<Ref<SoundSource>> paused;
    for (const auto& object : scene.objects())
        for (const auto& component : object->components())
            if (auto* source = dynamic_cast<SoundSource*>(component.get()); source && source->isPlaying()) {
                // Every playing source is paused, but only looping ones are remembered, so a
                // one-shot sound does not resume on close.
                source->pause();
                if (source->loop) paused.emplace_back(source);
            }
    return paused;
}

// The other modes, evenly spaced about the middle: the one being played is left out.
void showOtherModes(SceneObject& modes, const std::string& playing) {
    constexpr float kSpacing = 600.0f;
    // Hidden before the children are gathered, so the mode being played takes no slot in the
    // spacing.
    if (SceneObject* same = modes.tryFind(playing)) same->setActive(false);
    std::vector<SceneObject*> shown;
    for (SceneObject* mode : modes.children())
        if (mode->activeSelf()) shown.push_back(mode);
    for (size_t i = 0; i < shown.size(); ++i) {
        // Two modes land at x -300 and 300, three at -600, 0 and 600. With none shown the loop
        // body never runs, so the unsigned size minus one cannot wrap.
        const float x = (static_cast<float>(i) - static_cast<float>(shown.size() - 1) / 2.0f) * kSpacing;
        shown[i]->setLocalPosition({x, 0.0f, 0.0f});
    }
}

}  // namespace

bool HouseAdPanels::open(AdKind kind, std::function<void(bool watched)> closed) {
    Scene* scene = engine_.scene();
    // On false, `closed` is dropped without being called, so the caller must carry on by itself.
    if (!scene || scene->tryFindAny(std::string("/") + kTemplate)) return false;
    SceneObject& root = scene->instantiate(kTemplate);
    HouseAdPanel& panel = root.get<HouseAdPanel>();
    panel.kind_ = kind;
    panel.closed_call_ = std::move(closed);
    panel.paused_ = pauseLoops(*scene);
    // Must be read before the close button takes the focus below.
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
        // Rounding up keeps the number at 1 or more while the lock holds: 0.2 seconds left shows
        // 1.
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
    // Same limit as in `refresh`, checked here too because `Close` can be called without the
    // button.
    if (!rewarded && shown_seconds < HouseAds::kInterstitialLockSeconds) return;
    closed_ = true;
    for (const Ref<SoundSource>& source : paused_)
        if (source) source->play();
    // Members are still read after this call, so the panel must outlive it until `Close` returns.
    scene().destroy(object());
    if (Selectable* before = focus_before_.get(); before && before->object().activeInHierarchy())
        setFocusedControl(before->object());
    else
        clearFocusedControl(scene());
    const bool watched = rewarded && shown_seconds >= HouseAds::kRewardedSeconds;
    // Comes last, so the callback finds sounds and focus already restored; for an interstitial
    // `watched` is always false.
    if (closed_call_) closed_call_(watched);
}

}  // namespace golazor
