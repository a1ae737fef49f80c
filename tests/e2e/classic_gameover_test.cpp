// The end of a Classic match as a player meets it in a 1280 x 720 window: "Time's up" with the
// game-over panel over the pitch, clicked and keyed through the real scene files, the UI first in
// each frame as the desktop game runs it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"
#include "player/player_controller.h"
#include "shell/menu_controller.h"
#include "tests/support/log_check.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* kPanel = "Shell/Gameover/Info";

class ClassicGameOver : public ::testing::Test {
  protected:
    // A one-minute match that nobody plays: the ball stays at the player's feet with full
    // stamina, ready for an aimed shot, when the clock runs out.
    void SetUp() override {
        t.prefs.setInt("Time_length", 1);
        t.prefs.setInt("Tutorial_Classic", 1);
        ASSERT_TRUE(t.engine.start("Classic"));
        for (int i = 0; i < 70 * 60 && !t.shown(kPanel); ++i) frame();
        ASSERT_TRUE(t.shown(kPanel)) << "the match never ended";
        frame();
        ASSERT_EQ(t.label(std::string(kPanel) + "/TextResult"), "Time's up\n0 goals");
        ASSERT_EQ(timeScale(), 0.0f);
    }
    void TearDown() override { expectNoLookupFailures(t.log.lines()); }

    void frame() { t.frames(); }
    float timeScale() { return t.engine.time().timeScale(); }
    PlayerController& player() { return t.scene().find("Player").get<PlayerController>(); }
    glm::vec2 centerOf(const std::string& path) {
        const UiLayout layout = layoutScene(t.scene(), kWidth, kHeight);
        const UiNode* n = layout.find(*t.scene().tryFindAny(path));
        return n ? glm::vec2(n->rect.x + n->rect.z / 2, n->rect.y + n->rect.w / 2) : glm::vec2(-1.0f);
    }
    void click(glm::vec2 at) {
        ui.pointerDown(UiSystem::kMousePointer, at);
        ui.pointerUp(UiSystem::kMousePointer, at);
        frame();
    }
    std::string focusName() {
        const Selectable* s = focusedControl(t.scene());
        return s ? s->object().name() : "";
    }

    test::TestEngine t;
    UiSystem& ui = t.ui;
};

struct ButtonCase {
    const char* button;
    const char* scene;
    float time_scale;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.button;
}

class GameOverButtons : public ClassicGameOver, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(GameOverButtons, AClickDoesWhatTheButtonSays) {
    const ButtonCase& c = GetParam();
    click(centerOf(std::string(kPanel) + "/" + c.button));
    frame();
    EXPECT_EQ(t.scene().name(), c.scene);
    EXPECT_EQ(timeScale(), c.time_scale);
}

INSTANTIATE_TEST_SUITE_P(Classic, GameOverButtons,
                         ::testing::Values(ButtonCase{"ButtonStats", "Stats", 0.0f},
                                           ButtonCase{"ButtonRestart", "Classic", 1.0f},
                                           ButtonCase{"ButtonHome", "Menu", 1.0f}),
                         [](const auto& info) { return std::string(info.param.button); });

// The match's own controls lie under the panel: the action button, the camera and pause buttons,
// the floating joystick's zone over the left of the panel, and the pitch around it.
TEST_F(ClassicGameOver, AClickAnywhereElseChangesNothing) {
    ASSERT_TRUE(player().has_ball && player().stamina_full) << "an aimed shot would be possible";
    const glm::vec3 row = t.scene().find("Enem_row").position();
    const int view = t.prefs.getInt("cam");
    std::vector<glm::vec2> points = {centerOf("Shell/Canvas/Buttons/ButtonAction"),
                                     centerOf("Shell/Controls/Panel/ButtonCamera"),
                                     centerOf("Shell/PauseButton/ButtonPause"),
                                     {100.0f, 400.0f},
                                     {640.0f, 700.0f},
                                     {640.0f, 300.0f}};
    for (const glm::vec2& at : points) {
        click(at);
        frame();
        EXPECT_EQ(timeScale(), 0.0f) << at.x << ", " << at.y;
    }
    // Keys and the player's own operations start nothing either.
    for (Key key : {Key::E, Key::Space, Key::Q, Key::C}) t.tap(key);
    player().ButtonAction();
    player().Jump();
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(player().show_pointer);
    EXPECT_TRUE(player().is_active) << "no jump or roll began";
    EXPECT_EQ(t.prefs.getInt("cam"), view);
    EXPECT_EQ(t.scene().find("Enem_row").position(), row) << "the defenders stand still";
    EXPECT_TRUE(t.shown(kPanel));
    EXPECT_EQ(t.scene().name(), "Classic");
}

TEST_F(ClassicGameOver, LeftAndRightReachEveryButtonAndReturnPressesIt) {
    EXPECT_EQ(focusName(), "ButtonOneLife") << "the offer is shown at the first end of the match";
    const std::pair<Key, const char*> steps[] = {{Key::Down, "ButtonRestart"},  {Key::Left, "ButtonStats"},
                                                 {Key::Right, "ButtonRestart"}, {Key::Right, "ButtonHome"},
                                                 {Key::Left, "ButtonRestart"},  {Key::Left, "ButtonStats"}};
    for (const auto& [key, focus] : steps) {
        t.input.setKey(key, true);
        frame();
        t.input.setKey(key, false);
        EXPECT_EQ(focusName(), focus);
    }
    t.input.setKey(Key::Return, true);
    frame();
    t.input.setKey(Key::Return, false);
    frame();
    EXPECT_EQ(t.scene().name(), "Stats");
}

// The extra-minute offer sits on the game-over panel: the keys reach it above the row of buttons,
// a click opens the rewarded house advertisement over everything, and watching it to the end
// gives the match one more minute, once.
TEST_F(ClassicGameOver, AWatchedRewardedAdvertisementExtendsTheMatchOnce) {
    const std::string offer = std::string(kPanel) + "/OneLife/Info/ButtonOneLife";
    setFocusedControl(t.scene().find("ButtonRestart"));
    t.input.setKey(Key::Up, true);
    frame();
    t.input.setKey(Key::Up, false);
    EXPECT_EQ(focusName(), "ButtonOneLife");
    const glm::vec2 offer_at = centerOf(offer);
    click(offer_at);
    ASSERT_TRUE(t.shown("HouseAd/Info")) << "the rewarded advertisement shows";
    EXPECT_EQ(focusName(), "ButtonClose");
    EXPECT_TRUE(t.shown(kPanel)) << "the game-over panel waits under the advertisement";
    // Nothing below the advertisement answers, the offer and the restart included.
    click(offer_at);
    click(centerOf(std::string(kPanel) + "/ButtonRestart"));
    EXPECT_EQ(t.scene().name(), "Classic");
    for (int i = 0; i < 60 * 10 + 5; ++i) frame();
    EXPECT_EQ(t.label("HouseAd/Info/Countdown"), "Reward earned!");
    EXPECT_EQ(timeScale(), 0.0f) << "the game stands still while the advertisement shows";
    click(centerOf("HouseAd/Info/ButtonClose"));
    frame();
    EXPECT_FALSE(t.shown("HouseAd/Info"));
    EXPECT_FALSE(t.shown(kPanel));
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(t.prefs.getInt("Time_length"), 5);
    EXPECT_EQ(t.label("TextTime"), "01:01");

    // The second end of the match offers no more time: the focus goes to the restart.
    for (int i = 0; i < 70 * 60 && !t.shown(kPanel); ++i) frame();
    ASSERT_TRUE(t.shown(kPanel));
    frame();
    EXPECT_FALSE(t.shown(offer));
    EXPECT_EQ(focusName(), "ButtonRestart");
    EXPECT_EQ(t.logLines("HandleRewardedAdOpening event received").size(), 1u);
}

// Leaving for another scene shows the loading panel over everything, and no focus frame over it.
TEST_F(ClassicGameOver, TheLoadingPanelShowsNoFocusFrame) {
    auto frames = [&] {
        int n = 0;
        for (const UiDrawItem& item : buildUiDrawList(t.scene(), kWidth, kHeight).items)
            n += item.kind == UiDrawItem::Kind::Outline;
        return n;
    };
    EXPECT_EQ(frames(), 1) << "the focused button shows its frame";
    t.scene().find("MenuController").get<MenuController>().ShowLoading();
    EXPECT_EQ(frames(), 0);
}

// The banner of the last round ("Missed") stays up while time stands still; it is drawn
// under the panel, as is everything of the match.
TEST_F(ClassicGameOver, TheRoundsBannerSitsUnderThePanel) {
    t.scene().find("Goal").child(0).setActive(true);
    const UiDrawList list = buildUiDrawList(t.scene(), kWidth, kHeight);
    auto indexOf = [&](const std::string& text) {
        for (size_t i = 0; i < list.items.size(); ++i)
            if (list.items[i].text == text) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(indexOf("Missed"), 0);
    EXPECT_LT(indexOf("Missed"), indexOf("Time's up\n0 goals"));
    EXPECT_LT(indexOf("00:00"), indexOf("Game over")) << "the match's clock too";
}

}  // namespace
}  // namespace golazor::test
