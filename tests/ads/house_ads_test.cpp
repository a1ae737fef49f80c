// The house advertisements on the small playing scene of the player's tests: the panel over the
// game, its countdown in real time, the reward only for an advertisement watched to the end, and
// the settings that make the provider fail in each way a real one can.

#include <gtest/gtest.h>

#include <string>

#include "ads/house_ad_panel.h"
#include "ads/spotreel_interstitial_controller.h"
#include "ads/spotreel_rewarded_controller.h"
#include "platform/build_config.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

struct HouseRig : EngineHarness {
    // `mode` is the provider's setting; loads take `delay` seconds, interstitials wait `interval`.
    explicit HouseRig(const std::string& mode = "", float delay = 0.5f, float interval = 0.0f) {
        engine.setAds(&ads);
        prefs.setString("Ads_house", mode);
        prefs.setFloat("Ads_house_delay", delay);
        prefs.setFloat("Ads_house_interval", interval);
        PlayerSceneOptions o;
        o.mode = "Inferno";
        start(o.mode, player_scene::playerScene(o));
        frames(1);
    }

    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    PlayerController& player() { return object("Player").get<PlayerController>(); }
    void offer() { object("SpotreelRewarded").get<SpotreelRewardedController>().ShowAd(); }
    void restart() { object("SpotreelInterstitial").get<SpotreelInterstitialController>().ShowAd(); }
    bool adShown() { return scene().tryFind("HouseAd/Info") != nullptr; }
    void closeAd() { object("HouseAd/Info/ButtonClose").get<Button>().press(); }
    std::string countdown() { return object("HouseAd/Info/Countdown").get<Label>().text; }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void gameOver() {
        player().life_total = 1;
        player().Hit();
        frames(40);
        ASSERT_EQ(engine.time().timeScale(), 0.0f);
    }
    // One heart, three hearts, or 0 while the game-over panel stands.
    int heartsBack() {
        seconds(2.0f);
        if (scene().tryFind("Gameover/Info")) return 0;
        return player().life_total;
    }

    HouseAdPanels house_ad_screen{engine};
    HouseAds ads{engine, house_ad_screen};
};

TEST(HouseAds, ARewardedAdvertisementWatchedToTheEndGrantsOneHeartWhenClosed) {
    HouseRig r;
    r.seconds(1.0f);
    r.gameOver();
    r.offer();
    r.frames(1);
    ASSERT_TRUE(r.adShown());
    EXPECT_EQ(r.countdown(), "Reward in 10 s");
    EXPECT_TRUE(focusedControl(r.scene()) == &r.object("HouseAd/Info/ButtonClose").get<Button>());
    EXPECT_TRUE(r.object("HouseAd/Info/Modes/Classic").activeSelf());
    EXPECT_FALSE(r.object("HouseAd/Info/Modes/Inferno").activeSelf()) << "the mode being played";
    r.seconds(HouseAds::kRewardedSeconds);
    EXPECT_EQ(r.countdown(), "Reward earned!");
    EXPECT_TRUE(r.scene().tryFind("Gameover/Info")) << "nothing is granted before the close";
    r.closeAd();
    EXPECT_EQ(r.heartsBack(), 1);
    EXPECT_FALSE(r.adShown());
    EXPECT_EQ(r.logLines("HandleRewardedAdClosed event received").size(), 1u);
}

// The link is a control of its own: a touch at its middle reaches it and opens the game's page,
// and the advertisement goes on.
TEST(HouseAds, AClickOnTheLinkOpensIt) {
    HouseRig r;
    r.seconds(1.0f);
    r.gameOver();
    r.offer();
    r.frames(1);
    ASSERT_TRUE(r.adShown());
    SceneObject& link = r.object("HouseAd/Info/Link");
    EXPECT_EQ(link.get<Label>().text, GOLAZOR_PROMOTION_LINK);
    const UiLayout layout = layoutScene(r.scene(), 1280, 720);
    const glm::vec4 at = layout.find(link)->rect;
    UiControl* reached = controlAt(layout, {at.x + at.z * 0.5f, at.y + at.w * 0.5f});
    ASSERT_TRUE(reached == link.tryGet<Button>());
    link.get<Button>().press();
    EXPECT_EQ(r.device.openedUrls(), std::vector<std::string>{GOLAZOR_PROMOTION_LINK});
    EXPECT_TRUE(r.adShown());
}

TEST(HouseAds, ARewardedAdvertisementClosedEarlyGrantsNothingAndThePanelStaysUsable) {
    HouseRig r;
    r.seconds(1.0f);
    r.gameOver();
    r.offer();
    r.seconds(HouseAds::kRewardedSeconds - 1.0f);
    r.closeAd();
    EXPECT_EQ(r.heartsBack(), 0);
    EXPECT_FALSE(r.adShown());
    r.seconds(HouseAds::kRewardedSeconds + 2.0f);
    r.offer();
    EXPECT_FALSE(r.adShown()) << "the offer is used until the next game over";
    r.frames(1);
    r.restart();
    r.frames(1);
    ASSERT_TRUE(r.adShown()) << "the interstitial before the restart";
    r.seconds(HouseAds::kInterstitialLockSeconds - 1.0f);
    r.closeAd();
    EXPECT_TRUE(r.adShown()) << "an interstitial cannot be closed in its first seconds";
    EXPECT_EQ(r.countdown(), "Close in 1");
    r.seconds(1.0f);
    r.closeAd();
    EXPECT_EQ(r.heartsBack(), 3);
}

TEST(HouseAds, TheGamesLoopsPauseWhileTheAdvertisementShowsAndPlayAgainAfter) {
    HouseRig r;
    r.seconds(1.0f);
    r.gameOver();
    SoundSource& loop = r.object("Sound_stamina").get<SoundSource>();
    loop.play();
    r.restart();
    EXPECT_FALSE(loop.isPlaying());
    r.seconds(HouseAds::kInterstitialLockSeconds);
    r.closeAd();
    EXPECT_TRUE(loop.isPlaying());
}

struct Setting {
    const char* name;
    const char* mode;
    float delay;
    float interval;
    // Seconds the shown advertisement is watched before its close; 0 when none shows.
    float watched;
    const char* logged;
};

void PrintTo(const Setting& c, std::ostream* os) {
    *os << c.name;
}

class ProviderSettings : public ::testing::TestWithParam<Setting> {};

// Whatever the provider does, the offer is used at most once and the restart comes; an offer that
// gives nothing leaves the panel at once, and the music plays again as soon as nothing is shown.
TEST_P(ProviderSettings, ThePanelStaysUsable) {
    const Setting& c = GetParam();
    HouseRig r(c.mode, c.delay, c.interval);
    r.seconds(2.0f);
    r.gameOver();
    SoundSource& music = r.object("Music").get<SoundSource>();
    music.play();
    r.offer();
    EXPECT_FALSE(r.scene().tryFind("OneLife/Offer")) << "a used offer is no control";
    if (c.watched > 0.0f) {
        r.frames(1);
        ASSERT_TRUE(r.adShown());
        EXPECT_FALSE(music.isPlaying()) << "silent under the advertisement";
        r.seconds(c.watched);
        r.closeAd();
    }
    r.frames(2);
    EXPECT_FALSE(r.adShown());
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(focusedControl(r.scene()) == &r.object("ButtonRestart").get<Button>());
    EXPECT_EQ(r.heartsBack(), 0);
    r.restart();
    r.frames(1);
    // A loaded interstitial comes before the restart.
    if (r.adShown()) {
        r.seconds(HouseAds::kInterstitialLockSeconds);
        r.closeAd();
    }
    EXPECT_EQ(r.heartsBack(), 3);
    if (*c.logged) {
        EXPECT_FALSE(r.logLines(c.logged).empty()) << c.logged;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HouseAds, ProviderSettings,
    ::testing::Values(Setting{"NeverFills", "never_fill", 0.5f, 0.0f, 0.0f, ""},
                      Setting{"FailsLoads", "fail_load", 0.5f, 0.0f, 0.0f,
                              "HandleRewardedAdFailedToLoad event received with message: "},
                      Setting{"FailsShows", "fail_show", 0.5f, 0.0f, 0.0f,
                              "HandleRewardedAdFailedToShow event received with message: "},
                      Setting{"AnswersSlowly", "", 60.0f, 0.0f, 0.0f, ""},
                      Setting{"ClosedEarly", "", 0.5f, 0.0f, HouseAds::kRewardedSeconds - 2.0f,
                              "HandleRewardedAdClosed event received"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HouseAds, FailedInterstitialLoadsAreAskedForAgainAfterEachFailure) {
    HouseRig r("fail_load", 0.5f);
    r.seconds(2.1f);
    EXPECT_EQ(r.logLines("InterstitialFailedToReceiveAd event received with message: ").size(), 4u);
}

TEST(HouseAds, TheFirstInterstitialWaitsForTheInterval) {
    HouseRig r("", 0.5f, 30.0f);
    r.seconds(29.0f);
    EXPECT_TRUE(r.logLines("HandleAdLoaded event received").empty());
    r.seconds(1.1f);
    EXPECT_EQ(r.logLines("HandleAdLoaded event received").size(), 1u);
}

}  // namespace
}  // namespace golazor::test
