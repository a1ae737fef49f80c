#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/controller.h"
#include "platform/core/ref.h"
#include "platform/services/ad_service.h"

namespace golazor {

class Engine;
class HouseAd;
class PreferenceStore;
class Selectable;
class SoundSource;

/// How the house provider behaves, read from the stored preferences at each load and show, so
/// that every answer of an advertising service can be played and tested:
///   string "Ads_house": "" answers normally; "fail_load" fails every load; "never_fill" never
///     answers a load; "fail_show" loads but fails every show;
///   float "Ads_house_delay": seconds of real time a load takes (1 when never stored);
///   float "Ads_house_interval": seconds of real time from the provider's start, and from each
///     interstitial closed, before the next interstitial loads (120 when never stored).
struct HouseAdSettings {
    std::string mode;
    float load_seconds = 1.0f;
    float interstitial_interval = 120.0f;

    static HouseAdSettings read(const PreferenceStore& prefs);
};

/// The advertising service the game ships with: it advertises the game itself. A load is answered
/// after a short delay; a shown advertisement is the template "HouseAd" put over the active scene,
/// with the game's sound paused until it closes. An interstitial can be closed after
/// kInterstitialLockSeconds; a rewarded one earns its reward once watched for kRewardedSeconds,
/// and closing it earlier forfeits the reward. Every answer goes through the service phase.
class HouseAds : public AdService {
  public:
    static constexpr float kInterstitialLockSeconds = 5.0f;
    static constexpr float kRewardedSeconds = 10.0f;

    /// `engine` must outlive the provider.
    explicit HouseAds(Engine& engine);

    void initialize(std::function<void()> done) override;
    std::shared_ptr<Advertisement> create(AdKind kind, const std::string& ad_unit_id) override;

  private:
    friend class HouseAd;
    friend class HouseAdPanel;
    double now() const;
    HouseAdSettings settings() const;
    // Shows the panel of `ad` over the active scene; false when one is already on screen.
    bool openPanel(HouseAd& ad);

    Engine& engine_;
    // When the last interstitial closed, or the provider started (seconds of real time).
    double last_interstitial_at_;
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
    friend class HouseAds;
    void refresh();

    HouseAds* provider_ = nullptr;
    std::weak_ptr<HouseAd> ad_;
    AdKind kind_ = AdKind::Interstitial;
    std::vector<Ref<SoundSource>> paused_;
    Ref<Selectable> focus_before_;
    bool closed_ = false;
};

}  // namespace golazor
