// The result grid of a Classic match: the symbols, the duplicate "-" rule, the progress bar's
// colours and the stored "tweet", on the player's playing scene with "ShareController",
// "Progress" and "TextGoals" added.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "classic/share_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};

// The player's Classic scene with the game's result grid and its bar of five segments. The
// segments start in a red of their own, so the start-up's red shows.
json gridScene() {
    PlayerSceneOptions options;
    options.mode = "Classic";
    json scene = player_scene::playerScene(options);
    // Before "Player", whose onCreated looks the grid up.
    player_scene::insertBeforePlayer(scene,
                                     json::array({player_scene::realObject("Classic", "ShareController"),
                                                  player_scene::realObject("Classic", "Hud")}));
    return scene;
}

struct GridRig : EngineHarness {
    GridRig() {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, "Classic");
        start("Classic", gridScene());
        frames(1, 0.02f);
    }

    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    ShareController& grid() { return object("ShareController").get<ShareController>(); }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
    glm::vec4 segment(int i) { return object("Progress").child(i).get<Image>().color; }
    std::array<glm::vec4, 5> bar() { return {segment(0), segment(1), segment(2), segment(3), segment(4)}; }
    void add(const std::vector<std::string>& values) {
        for (const std::string& v : values) grid().AddValue(v);
    }
};

TEST(ShareGrid, StartsAnEmptyRecordOnARedBar) {
    GridRig rig;
    EXPECT_EQ(rig.grid().text, "");
    EXPECT_EQ(rig.grid().rounds, 1);
    EXPECT_EQ(rig.player().share_controller, &rig.grid());
    EXPECT_EQ(rig.player().total_shoots_goal, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.segment(i), kRed) << "segment " << i;
    EXPECT_TRUE(rig.logLines("ShareController").empty());
}

struct GridCase {
    const char* name;
    std::vector<std::string> values;
    std::string text;
    std::array<glm::vec4, 5> bar;
};

TEST(ShareGrid, ValuesGiveTheirSymbolsAndSegments) {
    const glm::vec4 R = kRed, G = kGreen, Y = kYellow;
    const std::vector<GridCase> cases = {
        {"passes and a perfect pass", {"pass", "perfect", "pass", "pass"}, "+*++", {G, Y, Y, G, G}},
        {"a perfect pass at four colours only the fifth",
         {"pass", "pass", "pass", "pass", "perfect"},
         "++++*",
         {G, G, G, G, Y}},
        {"passes past the bar leave it full",
         {"perfect", "perfect", "perfect", "pass"},
         "***+",
         {Y, Y, Y, Y, Y}},
        // What the defender sends for a fail, then a second one in a row, then a third.
        {"a double fail takes back the last segment",
         {"pass", "pass", "fail", "doublefail", "fail"},
         "++-",
         {G, R, R, R, R}},
        {"a double fail with nothing coloured", {"fail", "doublefail", "pass"}, "-+", {G, R, R, R, R}},
        {"a fail after a pass is recorded again", {"fail", "pass", "fail"}, "-+-", {G, R, R, R, R}},
        {"a double fail on a full bar reddens the fifth",
         {"perfect", "perfect", "perfect", "doublefail"},
         "***",
         {Y, Y, Y, Y, R}},
        {"shots and unknown values colour nothing",
         {"miss", "goal", "Pass", "", "doublefail"},
         "xv",
         {R, R, R, R, R}},
    };
    for (const GridCase& c : cases) {
        GridRig rig;
        rig.add(c.values);
        EXPECT_EQ(rig.grid().text, c.text) << c.name;
        EXPECT_EQ(rig.bar(), c.bar) << c.name;
    }
}

TEST(ShareGrid, AGoalShowsTheRaisedScore) {
    GridRig rig;
    rig.player().score = 3.0f;
    rig.add({"goal"});
    EXPECT_EQ(rig.object("TextGoals").get<Label>().text, "3");
    // Only a goal writes the label.
    rig.player().score = 4.0f;
    rig.add({"miss", "pass"});
    EXPECT_EQ(rig.object("TextGoals").get<Label>().text, "3");
}

TEST(ShareGrid, ARoundClosesTheLineAndEmptiesTheBar) {
    GridRig rig;
    rig.add({"pass", "perfect", "fail"});
    rig.grid().AddRound();
    EXPECT_EQ(rig.grid().text, "+*-\n");
    EXPECT_EQ(rig.grid().rounds, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.segment(i), kRed) << "segment " << i;
    // The bar fills from its first segment again, and a fail after the line break is recorded.
    rig.add({"pass", "fail"});
    EXPECT_EQ(rig.segment(0), kGreen);
    EXPECT_EQ(rig.segment(1), kRed);
    EXPECT_EQ(rig.grid().text, "+*-\n+-");
}

TEST(ShareGrid, SaveStoresScoreRoundsAndTheGrid) {
    GridRig rig;
    rig.add({"pass", "perfect", "pass", "pass"});
    rig.player().score = 1.0f;
    rig.add({"goal"});
    rig.grid().AddRound();
    rig.add({"fail", "pass", "pass", "perfect", "pass", "miss"});
    rig.grid().AddRound();
    rig.add({"pass", "pass"});
    rig.grid().Save();
    EXPECT_EQ(rig.prefs.getString("tweet"), "1/3\n+*++v\n-++*+x\n++");
    // A second end of match overwrites it with the whole grid so far.
    rig.add({"fail"});
    rig.grid().Save();
    EXPECT_EQ(rig.prefs.getString("tweet"), "1/3\n+*++v\n-++*+x\n++-");
}

TEST(ShareGrid, AMatchEndedInItsFirstRoundStoresRoundOne) {
    GridRig rig;
    rig.grid().Save();
    EXPECT_EQ(rig.prefs.getString("tweet"), "0/1\n");
}

TEST(ShareGrid, RestartForgetsTheRecord) {
    GridRig rig;
    rig.add({"pass", "goal"});
    rig.grid().AddRound();
    rig.add({"perfect"});
    rig.player().total_shoots_goal = 2;
    rig.grid().Restart();
    EXPECT_EQ(rig.grid().text, "");
    EXPECT_EQ(rig.grid().rounds, 1);
    EXPECT_EQ(rig.player().total_shoots_goal, 0);
    EXPECT_EQ(rig.segment(0), kRed);
    rig.add({"pass"});
    EXPECT_EQ(rig.segment(0), kGreen);
}

}  // namespace
}  // namespace golazor::test
