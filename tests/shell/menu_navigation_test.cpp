// The ways out of a scene: try again, restart a match, the stats and ranking screens, starting
// Classic, the share panel and quitting. Small stand-in scenes take the place of the scenes that
// get loaded, so each case watches only what the action stores and loads.

#include <gtest/gtest.h>

#include <string>

#include "app/headless_runner.h"
#include "platform/ui/button.h"
#include "shell/menu_controller.h"
#include "shell/recommend_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// A scene with a MenuController and a loading panel, and nothing for its start-up to find
// beyond that: in a playing scene the start-up ends at the missing player.
json standIn() {
    const json loading = {{"name", "Loading"},
                          {"children",
                           {{{"name", "Info"},
                             {"active", false},
                             {"children", {{{"name", "Text"}, {"components", {{{"type", "Label"}}}}}}}}}}};
    const json menu = {{"name", "MenuController"}, {"components", {{{"type", "MenuController"}}}}};
    return sceneOf(json::array({menu, loading}));
}

struct Navigation : TestEngine {
    explicit Navigation(const std::string& scene) {
        for (const char* name : {"Classic", "Stats", "Ranking"}) engine.library().addScene(name, standIn());
        if (scene != "Menu") engine.library().addScene(scene, standIn());
        EXPECT_TRUE(engine.start(scene));
        frames();
    }
    MenuController& menu() { return scene().find("MenuController").get<MenuController>(); }
    float timeScale() { return engine.time().timeScale(); }
};

TEST(MenuNavigationTest, RankingKnowsWhetherItWasOpenedFromTheMenu) {
    for (const char* from : {"Menu", "Stats", "Classic"}) {
        Navigation n(from);
        n.prefs.setInt("RankingHome", 7);
        n.engine.time().setTimeScale(0.0f);
        n.menu().LoadRanking();
        EXPECT_EQ(n.prefs.getInt("RankingHome"), std::string(from) == "Menu" ? 1 : 0) << from;
        EXPECT_TRUE(n.shown("Loading/Info")) << from;
        EXPECT_EQ(n.timeScale(), 1.0f) << from;
        n.frames();
        EXPECT_EQ(n.scene().name(), "Ranking") << from;
    }
}

// After a match with the extra minute "Time_length" is 5: a restart inside Classic starts a
// four-minute match, while trying again from Stats keeps the five.
TEST(MenuNavigationTest, ClassicRestartStartsFourMinutesWhileTryAgainKeepsFive) {
    for (const char* from : {"Classic", "Stats"}) {
        Navigation n(from);
        n.prefs.setString("Mode", "Classic");
        n.prefs.setInt("Time_length", 5);
        n.engine.time().setTimeScale(0.0f);
        Scene* before = &n.scene();
        n.menu().RestartGame();
        const bool in_classic = std::string(from) == "Classic";
        EXPECT_EQ(n.prefs.getInt("Time_length"), in_classic ? 4 : 5) << from;
        EXPECT_TRUE(n.shown("Loading/Info")) << from;
        EXPECT_EQ(n.timeScale(), 1.0f) << from;
        n.frames();
        EXPECT_EQ(n.scene().name(), "Classic") << from;
        EXPECT_NE(&n.scene(), before) << from << ": the scene is loaded anew";
    }
}

TEST(MenuNavigationTest, TryAgainWithNoModeStoredStaysWhereItIs) {
    Navigation n("Stats");
    n.menu().TryAgain();
    n.frames();
    EXPECT_EQ(n.scene().name(), "Stats");
}

// The game-over panel stopped time; the stats screen is loaded as it is.
TEST(MenuNavigationTest, StatsTouchesNeitherTheLoadingPanelNorTheTimeScale) {
    Navigation n("Classic");
    n.engine.time().setTimeScale(0.0f);
    n.menu().Stats();
    EXPECT_FALSE(n.shown("Loading/Info"));
    n.frames();
    EXPECT_EQ(n.scene().name(), "Stats");
    EXPECT_EQ(n.timeScale(), 0.0f);
}

TEST(MenuScreenTest, ClassicChoiceStoresAFourMinuteNormalMatch) {
    Navigation n("Menu");
    n.prefs.setInt("Time_length", 5);
    n.engine.time().setTimeScale(0.5f);
    n.scene().find("ButtonClassic").get<Button>().press();
    EXPECT_EQ(n.prefs.getInt("Time_length"), 4);
    EXPECT_EQ(n.prefs.getString("Difficulty"), "Normal");
    EXPECT_EQ(n.label("Loading/Info/Text"), "Loading");
    EXPECT_EQ(n.timeScale(), 1.0f);
    n.frames();
    EXPECT_EQ(n.scene().name(), "Classic");
}

TEST(MenuScreenTest, ExitClosesAnOpenSharePanelBeforeItQuits) {
    Navigation n("Menu");
    Button& exit = n.scene().find("ButtonExit").get<Button>();
    n.scene().find("ButtonSharePanel").get<Button>().press();
    EXPECT_TRUE(n.menu().toggleRanking);
    EXPECT_TRUE(n.shown("Share/Info"));
    n.engine.time().setTimeScale(0.5f);
    exit.press();
    EXPECT_FALSE(n.shown("Share/Info"));
    EXPECT_FALSE(n.menu().toggleRanking);
    EXPECT_FALSE(n.engine.quitRequested());
    EXPECT_EQ(n.timeScale(), 0.5f);
    exit.press();
    EXPECT_TRUE(n.engine.quitRequested());
    EXPECT_EQ(n.timeScale(), 1.0f);
}

TEST(MenuScreenTest, SecondExitLeavesTheTimeScaleAlone) {
    Navigation n("Menu");
    n.engine.time().setTimeScale(0.0f);
    n.scene().find("RecommendController").get<RecommendController>().ButtonExit();
    EXPECT_TRUE(n.engine.quitRequested());
    EXPECT_EQ(n.timeScale(), 0.0f);
}

// The runner ends its run in the frame the game quits, and says so in the log.
TEST(MenuScreenTest, QuittingEndsTheHeadlessRun) {
    HeadlessOptions o;
    o.scene = "Menu";
    o.seconds = 1.0;
    o.script = json::parse(R"({"events": [{"frame": 3, "press": "ButtonExit"}]})");
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.frames, 3);
    bool said = false;
    for (const std::string& line : r.log) said = said || line.find("quits") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
}  // namespace golazor::test
