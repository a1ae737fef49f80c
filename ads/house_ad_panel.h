#pragma once

#include <functional>
#include <vector>

#include "platform/core/controller.h"
#include "platform/core/ref.h"
#include "platform/services/house_ads.h"

namespace golazor {

class Engine;
class Selectable;
class SoundSource;

/// The game's screen for house advertisements: the template "HouseAd" over everything, showing the
/// other modes and the promotion link, with the game's looping sounds paused until it closes.
class HouseAdPanels : public HouseAdScreen {
  public:
    /// `engine` must outlive the screen.
    explicit HouseAdPanels(Engine& engine) : engine_(engine) {}

    bool open(AdKind kind, std::function<void(bool watched)> closed) override;

  private:
    Engine& engine_;
};

/// The panel of a house advertisement on screen: counts down in real time (the game stands still
/// underneath), then lets the player close it. Its close control calls `Close`.
class HouseAdPanel : public Controller {
  public:
    void onFrame() override;

    /// Closes the advertisement: ignored while an interstitial cannot be closed yet; a rewarded
    /// one closed before its end earns nothing.
    void Close();
    /// The link under the advertisement: opens the game's page, and the advertisement stays.
    void OpenLink();

    /// Seconds of real time the panel has been shown.
    float shown_seconds = 0.0f;

  private:
    friend class HouseAdPanels;
    void refresh();

    AdKind kind_ = AdKind::Interstitial;
    std::function<void(bool watched)> closed_call_;
    std::vector<Ref<SoundSource>> paused_;
    Ref<Selectable> focus_before_;
    bool closed_ = false;
};

}  // namespace golazor
