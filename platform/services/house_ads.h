#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/ad_service.h"

namespace golazor {

class Engine;
class HouseAd;
class PreferenceStore;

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

/// Where a shown house advertisement goes on screen. The house provider advertises the game itself,
/// so the game draws it (ads/house_ad_panel.h); a provider's own kit would bring its screens along.
class HouseAdScreen {
  public:
    virtual ~HouseAdScreen() = default;
    /// Puts an advertisement of `kind` over the active scene; false when none can show now (one is
    /// on screen already). Once the player has closed it, `closed` runs with `watched` true for a
    /// rewarded one seen to its end (HouseAds::kRewardedSeconds).
    virtual bool open(AdKind kind, std::function<void(bool watched)> closed) = 0;
};

/// The advertising service the game ships with: it advertises the game itself. A load is answered
/// after a short delay; a shown advertisement goes on the game's screen for house advertisements.
/// An interstitial can be closed after kInterstitialLockSeconds; a rewarded one earns its reward
/// once watched for kRewardedSeconds, and closing it earlier forfeits the reward. Every answer goes
/// through the service phase.
class HouseAds : public AdService {
  public:
    static constexpr float kInterstitialLockSeconds = 5.0f;
    static constexpr float kRewardedSeconds = 10.0f;

    /// `engine` and `screen` must outlive the provider.
    HouseAds(Engine& engine, HouseAdScreen& screen);

    void initialize(std::function<void()> done) override;
    std::shared_ptr<Advertisement> create(AdKind kind, const std::string& ad_unit_id) override;

  private:
    friend class HouseAd;
    double now() const;
    HouseAdSettings settings() const;

    Engine& engine_;
    HouseAdScreen& screen_;
    // When the last interstitial closed, or the provider started (seconds of real time).
    double last_interstitial_at_;
};

}  // namespace golazor
