// The program's whole frame, as the game, the headless runner, the screenshot tool and the tests
// all run it: input, UI, the engine's frame, presenting, pacing.

#include "platform/frame/platform_frame.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/controller.h"
#include "platform/core/registry.h"
#include "platform/frame/headless_platform.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {

// What ran in a frame, in order: "feed", "click", "onFrame", "present".
std::vector<std::string> frame_journal;

/// Notes its frame and the button's click, with what the input held at the time.
class FrameOrderProbe : public Controller {
  public:
    void onFrame() override {
        frame_journal.push_back("onFrame");
        space_pressed = input().keyPressed(Key::Space);
        horizontal = input().axis("Horizontal");
        delta = time().unscaledDeltaTime();
    }
    void Click() { frame_journal.push_back("click"); }

    bool space_pressed = false;
    float horizontal = 0.0f;
    float delta = 0.0f;
};

GOLAZOR_REGISTER(FrameOrderProbe) {
    type.action("Click", &FrameOrderProbe::Click);
}

namespace {

using nlohmann::json;

// A window-sized button that calls the probe, on a canvas.
json buttonScene() {
    json click = {{"target", "Probe"}, {"type", "FrameOrderProbe"}, {"action", "Click"}};
    json button = {{"name", "Button"},
                   {"components",
                    {{{"type", "UiRect"}, {"size", {1920, 1080}}},
                     {{"type", "Image"}},
                     {{"type", "Button"}, {"on_click", {click}}}}}};
    return test::sceneOf({{{"name", "Probe"}, {"components", {{{"type", "FrameOrderProbe"}}}}},
                          {{"name", "Canvas"},
                           {"components", {{{"type", "Canvas"}, {"reference_size", {1920, 1080}}}}},
                           {"children", {button}}}});
}

// A player who presses Space, holds Right and clicks the middle of the window, as a window's events
// or a script would bring them.
struct ClickingHost : FrameHost {
    explicit ClickingHost(HeadlessPlatform& platform) : p(platform) {}
    void feedInput(float) override {
        frame_journal.push_back("feed");
        p.input.setKey(Key::Space, true);
        p.input.setKey(Key::Right, true);
        p.ui.pointerDown(UiSystem::kMousePointer, {640.0f, 360.0f});
        p.ui.pointerUp(UiSystem::kMousePointer, {640.0f, 360.0f});
    }
    void present(const FrameClock&) override {
        frame_journal.push_back("present");
        frames_presented = p.engine.time().frameCount();
    }
    HeadlessPlatform& p;
    int64_t frames_presented = 0;
};

TEST(PlatformFrameTest, InputThenUiThenTheEngineThenThePicture) {
    frame_journal.clear();
    test::EngineHarness h;
    h.start("Buttons", buttonScene());
    ClickingHost host(h);
    h.frame(0.1f, host);
    // The click reaches the game before its controllers run, and the frame is shown after them.
    EXPECT_EQ(frame_journal, (std::vector<std::string>{"feed", "click", "onFrame", "present"}));
    EXPECT_EQ(host.frames_presented, 1);
    const auto& probe = h.scene().find("Probe").get<FrameOrderProbe>();
    EXPECT_TRUE(probe.space_pressed) << "a key pressed in the feed is pressed in that frame";
    // The axis moved on by the frame's own length before the game read it.
    EXPECT_FLOAT_EQ(probe.horizontal, 0.1f * Input::kAxisSpeed);
    EXPECT_FLOAT_EQ(probe.delta, 0.1f);
    EXPECT_FALSE(h.input.keyPressed(Key::Space)) << "the edges clear at the end of the frame";
}

TEST(PlatformFrameTest, TheTestHarnessRunsTheUiLikeTheGame) {
    frame_journal.clear();
    test::EngineHarness h;
    h.start("Buttons", buttonScene());
    h.ui.pointerDown(UiSystem::kMousePointer, {640.0f, 360.0f});
    h.ui.pointerUp(UiSystem::kMousePointer, {640.0f, 360.0f});
    h.frames(1);
    EXPECT_EQ(frame_journal, (std::vector<std::string>{"click", "onFrame"}));
}

TEST(FrameClockTest, AFixedClockGivesItsLengthAndNeverWaits) {
    HeadlessPlatform p;
    p.engine.setVsync(false);
    p.engine.setTargetFrameRate(1);
    FrameClock clock(0.25f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clock.startFrame(), 0.25f);
        clock.pace(p.engine);
    }
    EXPECT_LT(clock.secondsIntoFrame(), 0.25) << "a fixed clock waited out its frame";
}

// With vsync off and a frame rate asked for, a frame lasts at least its share of a second; the
// next frame's length says so.
TEST(FrameClockTest, ARealClockWaitsOutTheFrameAtTheTargetRate) {
    HeadlessPlatform p;
    p.engine.setVsync(false);
    p.engine.setTargetFrameRate(50);
    FrameClock clock;
    clock.startFrame();
    clock.pace(p.engine);
    EXPECT_GE(clock.secondsIntoFrame(), 0.02);
    EXPECT_GE(clock.startFrame(), 0.02f);
}

}  // namespace
}  // namespace golazor::test
