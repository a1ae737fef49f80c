// The interstitial and rewarded controllers on the small playing scene of the player's tests, in
// a course mode (the reward is one heart there), with an advertising service that answers when
// the test says so.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/spotreel_interstitial_controller.h"
#include "ads/spotreel_rewarded_controller.h"
#include "platform/build_config.h"
#include "tests/ads/fake_ads.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

constexpr AdKind kInterstitial = AdKind::Interstitial;
constexpr AdKind kRewarded = AdKind::Rewarded;

struct AdRig : EngineHarness {
    explicit AdRig(const std::string& mode = "Inferno") {
        engine.setAds(&ads);
        PlayerSceneOptions o;
        o.mode = mode;
        start(mode, player_scene::playerScene(o));
        frames(1);
    }

    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    PlayerController& player() { return object("Player").get<PlayerController>(); }
    SpotreelRewardedController& rewarded() {
        return object("SpotreelRewarded").get<SpotreelRewardedController>();
    }
    SpotreelInterstitialController& interstitial() {
        return object("SpotreelInterstitial").get<SpotreelInterstitialController>();
    }
    // The last heart goes, and the game-over panel stands with the game stopped.
    void gameOver() {
        player().life_total = 1;
        player().Hit();
        frames(40);
        ASSERT_EQ(engine.time().timeScale(), 0.0f);
        ASSERT_TRUE(scene().tryFind("Gameover/Info"));
    }
    // What the panel's controls gave: one heart, three hearts, or nothing while the panel stands.
    int heartsBack() {
        frames(120);
        if (scene().tryFind("Gameover/Info")) return 0;
        return player().life_total;
    }

    FakeAds ads{engine};
};

TEST(AdControllers, EachLoadsItsFirstAdvertisementOfItsOwnUnitAtTheStart) {
    AdRig r;
    EXPECT_EQ(r.ads.created(kInterstitial), 1);
    EXPECT_EQ(r.ads.created(kRewarded), 1);
    EXPECT_EQ(r.ads.latest(kInterstitial)->loads, 1);
    EXPECT_EQ(r.ads.latest(kRewarded)->loads, 1);
    EXPECT_EQ(r.ads.units,
              (std::vector<std::string>{GOLAZOR_AD_UNIT_REWARDED, GOLAZOR_AD_UNIT_INTERSTITIAL}));
}

struct Interleaving {
    const char* name;
    std::vector<std::string> events;
    int hearts;
};

void PrintTo(const Interleaving& c, std::ostream* os) {
    *os << c.name;
}

class RewardedEvents : public ::testing::TestWithParam<Interleaving> {};

// However often the offer is pressed and however the provider's events come, one game over gives
// at most one heart.
TEST_P(RewardedEvents, OneRewardPerGameOver) {
    const Interleaving& c = GetParam();
    AdRig r;
    r.ads.loaded(kRewarded);
    r.frames(1);
    r.gameOver();
    for (int i = 0; i < 3; ++i) r.rewarded().ShowAd();
    EXPECT_EQ(r.ads.latest(kRewarded)->shows, 1);
    // Only the game holds the advertisement, as with a real provider.
    std::weak_ptr<FakeAds::FakeAd> weak = r.ads.latest(kRewarded);
    auto shown = [&] { return weak.lock(); };
    // Events of the advertisement shown, each frame's in a group; "|" runs the frame.
    for (const std::string& e : c.events) {
        if (e == "opening") r.ads.post(shown(), [](AdEvents& a) { a.opening(); });
        if (e == "earned") r.ads.post(shown(), [](AdEvents& a) { a.earned_reward(); });
        if (e == "closed") r.ads.post(shown(), [](AdEvents& a) { a.closed(); });
        if (e == "failed_to_show")
            r.ads.post(shown(), [](AdEvents& a) { a.failed_to_show(AdError{"busy"}); });
        if (e == "press") r.rewarded().ShowAd();
        if (e == "|") r.frames(1);
    }
    EXPECT_EQ(r.heartsBack(), c.hearts);
    // Each revive brings its heart back with a sound.
    EXPECT_EQ(r.audio.count("Sound_heart"), c.hearts);
    EXPECT_EQ(r.ads.latest(kInterstitial)->shows, 0) << "no interstitial stood in";
}

INSTANTIATE_TEST_SUITE_P(
    Interleavings, RewardedEvents,
    ::testing::Values(
        Interleaving{"WatchedToTheEnd", {"opening", "|", "earned", "closed", "|"}, 1},
        Interleaving{"RewardReportedTwice", {"opening", "earned", "|", "earned", "|", "closed", "|"}, 1},
        Interleaving{"PressedAgainAfterTheReward", {"earned", "|", "press", "closed", "|", "press"}, 1},
        // The close drops the advertisement, and the reward it reports afterwards with it.
        Interleaving{"RewardAfterTheClose", {"opening", "closed", "earned", "|"}, 0},
        Interleaving{"ClosedEarly", {"opening", "|", "closed", "|", "press"}, 0},
        Interleaving{"FailedToShow", {"failed_to_show", "|", "press"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdControllers, TheInterstitialStandsInForTheRewardedOneAndItsCloseGrantsTheReward) {
    AdRig r;
    r.ads.loaded(kInterstitial);
    r.frames(1);
    r.gameOver();
    r.object("Music").get<SoundSource>().play();
    r.rewarded().ShowAd();
    EXPECT_TRUE(r.rewarded().inactive);
    EXPECT_FALSE(r.interstitial().inactive) << "the restart is still to come";
    EXPECT_EQ(r.ads.latest(kInterstitial)->shows, 1);
    EXPECT_TRUE(r.audio.isPaused(r.object("Music").get<SoundSource>()));
    r.ads.closed(kInterstitial);
    r.frames(1);
    EXPECT_EQ(r.ads.created(kInterstitial), 2) << "a new interstitial is fetched after the close";
    EXPECT_EQ(r.heartsBack(), 1) << "the reward, not the restart";
}

// A stand-in never seen earns nothing: the panel stays, and the music plays on.
TEST(AdControllers, AStandInInterstitialThatFailsToShowGrantsNothing) {
    AdRig r;
    r.ads.loaded(kInterstitial);
    r.frames(1);
    r.gameOver();
    SoundSource& music = r.object("Music").get<SoundSource>();
    music.play();
    r.rewarded().ShowAd();
    EXPECT_FALSE(music.isPlaying());
    r.ads.failedToShow(kInterstitial, "no activity");
    r.frames(1);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(r.heartsBack(), 0);
    EXPECT_EQ(r.ads.created(kInterstitial), 2) << "the next one is fetched";
}

TEST(AdControllers, WithNothingLoadedTheOfferGivesNothingAndTheRestartStillWorks) {
    AdRig r;
    r.gameOver();
    r.object("Music").get<SoundSource>().play();
    r.rewarded().ShowAd();
    EXPECT_TRUE(r.object("Music").get<SoundSource>().isPlaying()) << "no reward is on its way";
    EXPECT_EQ(r.heartsBack(), 0);
    r.interstitial().ShowAd();
    EXPECT_EQ(r.heartsBack(), 3) << "no interstitial loaded: the restart comes at once";
}

TEST(AdControllers, ALoadedInterstitialShowsBeforeTheRestartWhichComesWithItsClose) {
    AdRig r;
    r.ads.loaded(kInterstitial);
    r.frames(1);
    r.gameOver();
    r.interstitial().ShowAd();
    r.interstitial().ShowAd();
    EXPECT_EQ(r.ads.latest(kInterstitial)->shows, 1);
    EXPECT_EQ(r.heartsBack(), 0) << "the panel waits for the close";
    r.ads.closed(kInterstitial);
    EXPECT_EQ(r.heartsBack(), 3);
    EXPECT_EQ(r.logLines("HandleAdClosed event received").size(), 1u);
}

// Without it the restart control, used already for this game over, would do nothing more.
TEST(AdControllers, AnInterstitialThatFailsToShowStillLeadsToTheRestart) {
    AdRig r;
    r.ads.loaded(kInterstitial);
    r.frames(1);
    r.gameOver();
    r.interstitial().ShowAd();
    r.ads.failedToShow(kInterstitial, "no activity");
    EXPECT_EQ(r.heartsBack(), 3);
    EXPECT_EQ(r.logLines("HandleAdFailedToShow event received with message: no activity").size(), 1u);
}

TEST(AdControllers, AnInterstitialLoadFailureRequestsAgainInTheSameEventButARewardedOneWaits) {
    AdRig r;
    r.ads.failedToLoad(kInterstitial, "No fill");
    r.ads.failedToLoad(kRewarded, "Network error");
    // The service phase runs the answers before the frame's steps: the new request is out by the
    // end of the same service phase.
    r.frames(1);
    EXPECT_EQ(r.logLines("InterstitialFailedToReceiveAd event received with message: No fill").size(), 1u);
    EXPECT_EQ(r.ads.created(kInterstitial), 2);
    EXPECT_EQ(r.ads.latest(kInterstitial)->loads, 1);
    EXPECT_EQ(r.logLines("HandleRewardedAdFailedToLoad event received with message: Network error").size(),
              1u);
    EXPECT_EQ(r.ads.created(kRewarded), 1) << "no new rewarded load before the next close";
}

TEST(AdControllers, TheEventsLogWhatTheyAreCalled) {
    AdRig r;
    r.ads.loaded(kInterstitial);
    r.ads.loaded(kRewarded);
    r.frames(1);
    EXPECT_EQ(r.logLines("HandleAdLoaded event received").size(), 1u);
    EXPECT_EQ(r.logLines("HandleRewardedAdLoaded event received").size(), 1u);
    r.gameOver();
    r.rewarded().ShowAd();
    r.ads.opening(kRewarded);
    r.ads.closed(kRewarded);
    r.frames(1);
    EXPECT_EQ(r.logLines("HandleRewardedAdOpening event received").size(), 1u);
    EXPECT_EQ(r.logLines("HandleRewardedAdClosed event received").size(), 1u);
    EXPECT_EQ(r.ads.created(kRewarded), 2) << "a close loads the next one";
}

// An event of an advertisement the game has dropped, or of a scene it has left, calls nothing.
TEST(AdControllers, EventsOfADroppedAdvertisementOrALeftSceneCallNothing) {
    AdRig r;
    r.ads.loaded(kInterstitial);
    r.frames(1);
    r.gameOver();
    r.interstitial().ShowAd();
    std::shared_ptr<FakeAds::FakeAd> shown = r.ads.latest(kInterstitial);
    r.interstitial().RequestInterstitial();
    shown.reset();
    r.engine.services().post(r.engine.services().ticket(), [] {});
    r.frames(2);
    EXPECT_EQ(r.ads.latest(kInterstitial)->shows, 0);

    // An advertisement the provider still holds answers after its scene was left.
    std::shared_ptr<FakeAds::FakeAd> held = r.ads.latest(kInterstitial);
    r.engine.library().addScene("Elsewhere", sceneOf(nlohmann::json::array({{{"name", "Nothing"}}})));
    r.engine.loadScene("Elsewhere");
    r.frames(1);
    ASSERT_EQ(r.scene().name(), "Elsewhere");
    r.ads.post(held, [](AdEvents& e) { e.closed(); });
    r.frames(3);
    EXPECT_TRUE(r.logLines("HandleAdClosed").empty());
}

// A provider may still hold an advertisement, and answer it, after the object of the controller
// that asked for it is destroyed: its events then call nothing.
TEST(AdControllers, EventsAfterTheControllersObjectIsDestroyedCallNothing) {
    AdRig r;
    std::shared_ptr<FakeAds::FakeAd> interstitial = r.ads.latest(kInterstitial);
    std::shared_ptr<FakeAds::FakeAd> rewarded = r.ads.latest(kRewarded);
    r.scene().destroy(r.object("SpotreelInterstitial"));
    r.scene().destroy(r.object("SpotreelRewarded"));
    r.frames(1);
    r.ads.post(interstitial, [](AdEvents& e) {
        e.loaded();
        e.closed();
    });
    r.ads.post(rewarded, [](AdEvents& e) {
        e.earned_reward();
        e.closed();
    });
    r.frames(2);
    EXPECT_TRUE(r.logLines("event received").empty());
    EXPECT_EQ(r.ads.created(kInterstitial), 1) << "no new load for a controller that is gone";
}

// With no service at all the game shows no advertisement: the restart comes at once.
TEST(AdControllers, WithoutAnAdvertisingServiceTheRestartComesAtOnce) {
    AdRig r;
    r.engine.setAds(nullptr);
    r.engine.library().addScene("Endless", player_scene::playerScene({}));
    r.engine.loadScene("Endless");
    r.frames(2);
    r.gameOver();
    r.rewarded().ShowAd();
    EXPECT_EQ(r.heartsBack(), 0);
    r.interstitial().ShowAd();
    EXPECT_EQ(r.heartsBack(), 3);
}

}  // namespace
}  // namespace golazor::test
