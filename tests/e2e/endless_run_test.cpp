// A whole Endless run through the real scene files, played by the scripted player: more than thirty
// sections with the fixed 10th, 20th and 30th and the bonus every 4th, a power-up of each kind from
// the trolleys, the hearts running out, the statistics stored at game over, the one-heart revive
// that goes on with the run, and the three-heart restart in place.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/endless_bot.h"
#include "course/obstacle_controller.h"
#include "course/slider_classic_controller.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/headless_device.h"
#include "platform/frame/headless_platform.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "player/player_controller.h"
#include "player/pointer_controller.h"
#include "shell/game_controller.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kGameover = "Shell/Gameover/Info";
constexpr int kBonus = 13;
// Scaled seconds of play the run may take at most; thirty sections take about four minutes.
constexpr int kMaxFrames = 60 * 60 * 20;

class EndlessRun : public ::testing::Test, public HeadlessPlatform {
  protected:
    EndlessRun() : HeadlessPlatform(config()) {}

    static EngineConfig config() {
        EngineConfig c;
        c.seed = 11;
        return c;
    }

    void SetUp() override {
        prefs.setInt("Tutorial_Endless", 1);
        ASSERT_TRUE(engine.start("Endless"));
    }
    void TearDown() override { expectNoLookupFailures(log.lines()); }

    void frame() {
        bot.step(scene(), input, kFrame);
        HeadlessPlatform::frame(kFrame);
    }
    // Plays until `done` holds or the game-over panel shows; true when `done` held.
    template <class Done>
    bool playUntil(Done done) {
        for (int i = 0; i < kMaxFrames; ++i) {
            if (done()) return true;
            if (scene().tryFind(kGameover) && engine.time().timeScale() == 0.0f) return false;
            frame();
        }
        ADD_FAILURE() << "the run neither ended nor got there";
        return false;
    }

    Scene& scene() { return *engine.scene(); }
    PlayerController& player() { return scene().find("Player").get<PlayerController>(); }
    // Index of every section picked so far, in order: picks[n - 1] is the n-th of the run.
    std::vector<int> picks() const {
        std::vector<int> out;
        for (const std::string& line : log.lines())
            if (line.rfind("NEXT OBSTACLE ", 0) == 0) out.push_back(std::stoi(line.substr(14)));
        return out;
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : log.lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    int activeSection() {
        SceneObject& obstacles = scene().find("Obstacles");
        for (int i = 0; i < obstacles.childCount(); ++i)
            if (obstacles.child(i).activeSelf()) return i;
        return -1;
    }
    // The section under way and how far along it is, world z.
    struct Place {
        int section = -1;
        float z = 0.0f;
    };
    Place place() {
        const int i = activeSection();
        return {i, scene().find("Obstacles").child(i).position().z};
    }
    // The run goes on from where it stopped: the same section, not put back to its start.
    void expectGoesOn(const Place& before) {
        const Place now = place();
        EXPECT_EQ(now.section, before.section);
        EXPECT_LE(now.z, before.z);
    }
    void press(const std::string& button) { scene().find(button).get<Button>().press(); }

    // What a game over must have stored: the run's kilometres, timer and shots.
    void expectStatsStored() {
        const int km = static_cast<int>(player().score);
        EXPECT_EQ(prefs.getInt("Distance"), km);
        EXPECT_EQ(prefs.getInt("Score"), km);
        // Stored as the last heart went; the timer ran on for the slow-motion moment after it.
        const float timer = scene().find("GameController").get<GameController>().timer;
        EXPECT_LE(prefs.getFloat("Timer"), timer);
        EXPECT_GT(prefs.getFloat("Timer"), timer - 0.5f);
        EXPECT_GT(prefs.getFloat("Timer"), 0.0f);
        EXPECT_EQ(prefs.getInt("Shoots"), scene().find("Pointer").get<PointerController>().shoots);
    }

    EndlessBot bot{11};
};

TEST_F(EndlessRun, ThirtySectionsPowerUpsGameOverReviveAndRestartInPlace) {
    // The run, revived with one heart each time the hearts run out, as the rewarded advertisement
    // does.
    int game_overs = 0;
    while (picks().size() < 31) {
        if (playUntil([&] { return picks().size() >= 31; })) break;
        ++game_overs;
        ASSERT_TRUE(scene().tryFind(kGameover));
        expectStatsStored();
        const Place before = place();
        player().Revive(1);
        frame();
        expectGoesOn(before);
        // The heart is back at 0.2 s; contacts count again from 1.2 s.
        for (int i = 0; i < 60; ++i) frame();
        EXPECT_FALSE(scene().tryFind(kGameover));
        EXPECT_EQ(player().life_total, 1);
    }
    EXPECT_GE(game_overs, 1) << "the hearts never ran out";

    const std::vector<int> p = picks();
    ASSERT_GE(p.size(), 30u);
    EXPECT_EQ(p[0], 0);
    // The fixed sections, by their number in the run.
    const std::map<size_t, int> fixed = {{10, 6}, {20, 10}, {30, 12}};
    for (size_t n = 1; n <= 30; ++n) {
        const auto f = fixed.find(n);
        const int want = f != fixed.end() ? f->second : n % 4 == 0 ? kBonus : -1;
        if (want >= 0) {
            EXPECT_EQ(p[n - 1], want) << "section number " << n;
        }
    }
    for (const char* power : {"bomb", "speed", "jump"}) {
        EXPECT_TRUE(logged(std::string("---") + power)) << "no trolley gave \"" << power << "\"";
    }

    // Play on until the hearts run out, then restart in place with three hearts.
    ASSERT_FALSE(playUntil([] { return false; }));
    expectStatsStored();
    const Place before = place();
    const size_t picked = picks().size();
    press("ButtonRestart");
    frame();
    expectGoesOn(before);
    EXPECT_EQ(player().score, 0.0f);
    EXPECT_EQ(scene().find("SliderDistance").get<Slider>().value, 0.0f);
    EXPECT_EQ(scene().find("SliderDistance").get<SliderClassicController>().value, 0.0f);
    EXPECT_EQ(scene().find("Obstacles").get<ObstacleController>().total_in_row, -1);
    // The hearts are back by 0.6 s; contacts count again from 1.6 s.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_FALSE(scene().tryFind(kGameover));
    EXPECT_EQ(player().life_total, 3);
    // The section under way makes pick number 0 of the new run when it has gone by.
    playUntil([&] { return picks().size() > picked; });
    ASSERT_GT(picks().size(), picked);
    EXPECT_EQ(player().score, 0.0f);
    EXPECT_EQ(scene().find("TextScore").get<Label>().text, "0 km");
}

}  // namespace
}  // namespace golazor::test
