// The pause panel of a Classic match as a player meets it in a 1280 x 720 window: opened and
// closed with Escape, its help pages opened with a click and closed with Escape.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ui_control.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"
#include "tests/support/log_check.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

// Drives a running Classic match through simulated keys and pointer presses, then checks which
// panels show, which control has the focus and whether time runs. Each test begins in a match
// started by SetUp. The helpers advance the engine's frames themselves, so a check right after one
// sees its effect.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class ClassicPause : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both preferences go in before the start; with Tutorial_Classic at 0 the tutorial would
        // open over the match, as the last test shows.
        t.prefs.setInt("Time_length", 4);
        t.prefs.setInt("Tutorial_Classic", 1);
        ASSERT_TRUE(t.engine.start("Classic"));
        frames(30);
    }
    void TearDown() override { expectNoLookupFailures(t.log.lines()); }

    void frames(int n = 1) { t.frames(n); }
    // The key is held for one frame and up for the next, so two taps in a row count as two
    // presses.
    void tap(Key key) {
        t.input.setKey(key, true);
        frames();
        t.input.setKey(key, false);
        frames();
    }
    void click(const std::string& path) {
        const UiLayout layout = layoutScene(t.scene(), kWidth, kHeight);
        const UiNode* n = layout.find(*t.scene().tryFindAny(path));
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_NE(n, nullptr) << path;
        // The rect holds x, y, width and height: {600, 300, 80, 40} gives the centre (640, 320).
        const glm::vec2 at(n->rect.x + n->rect.z / 2, n->rect.y + n->rect.w / 2);
        ui.pointerDown(UiSystem::kMousePointer, at);
        ui.pointerUp(UiSystem::kMousePointer, at);
        frames();
    }
    std::string focusName() {
        const Selectable* s = focusedControl(t.scene());
        return s ? s->object().name() : "";
    }
    float timeScale() { return t.engine.time().timeScale(); }

    test::TestEngine t;
    // Bound to a member of t, so it must stay declared after t.
    UiSystem& ui = t.ui;
};

TEST_F(ClassicPause, EscapeOpensThePanelWithResumeFocusedAndReturnResumes) {
    tap(Key::Escape);
    ASSERT_TRUE(t.shown("Shell/Paused/Info"));
    EXPECT_EQ(focusName(), "ButtonResume");
    tap(Key::Return);
    EXPECT_FALSE(t.shown("Shell/Paused/Info"));
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(ClassicPause, TheHelpPagesCloseWithEscapeBackToThePausePanel) {
    tap(Key::Escape);
    click("Shell/Paused/Info/ButtonHelp");
    ASSERT_TRUE(t.shown("TutorialController/Info"));
    EXPECT_FALSE(t.shown("Shell/Paused/Info"));

    tap(Key::Escape);
    EXPECT_FALSE(t.shown("TutorialController/Info"));
    EXPECT_TRUE(t.shown("Shell/Paused/Info")) << "back on the pause panel, still paused";
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(focusName(), "ButtonResume");

    // Leaving the help did not resume the match; this second Escape does.
    tap(Key::Escape);
    EXPECT_FALSE(t.shown("Shell/Paused/Info"));
    EXPECT_EQ(timeScale(), 1.0f);
}

// The first showing of the tutorial is not closed by Escape: the pause is refused there.
TEST_F(ClassicPause, EscapeLeavesTheFirstTutorialOpen) {
    t.prefs.setInt("Tutorial_Classic", 0);
    // SetUp has already started a match with the tutorial marked as seen, so the scene is started
    // again to pick up the 0.
    ASSERT_TRUE(t.engine.start("Classic"));
    frames(5);
    ASSERT_TRUE(t.shown("TutorialController/Info"));
    tap(Key::Escape);
    EXPECT_TRUE(t.shown("TutorialController/Info"));
    EXPECT_FALSE(t.shown("Shell/Paused/Info"));
    // Time stands still here although the pause panel is not up.
    EXPECT_EQ(timeScale(), 0.0f);
}

}  // namespace
}  // namespace golazor::test
