// The fight's clock on screen: the run timer written as the stats screen writes it, each frame,
// until the boss's fall stops it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "course/run_clock_controller.h"
#include "shell/game_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

using nlohmann::json;

struct ClockScene {
    TestEngine t;
    ClockScene() {
        const json objects = {
            {{"name", "GameController"}, {"components", {{{"type", "GameController"}}}}},
            {{"name", "RunClock"},
             {"components", {{{"type", "Label"}, {"text", "--"}}, {{"type", "RunClockController"}}}}}};
        t.engine.library().addScene("Clock", {{"objects", objects}});
        EXPECT_TRUE(t.engine.start("Clock")) << ::testing::PrintToString(t.log.lines());
    }
    float& timer() { return t.scene().tryFindAny("GameController")->get<GameController>().timer; }
    std::string shown() { return t.label("RunClock"); }
};

TEST(RunClock, ShowsTheRunTimerAsMinutesAndSeconds) {
    struct Case {
        float timer;
        const char* text;
    };
    // The frame adds its own 1/60 s to the timer before the clock reads it.
    const Case cases[] = {
        {0.0f, "00:00"}, {59.6f, "01:00"}, {83.4f, "01:23"}, {125.4f, "02:05"}, {2.4f, "00:02"}};
    ClockScene s;
    for (const Case& c : cases) {
        s.timer() = c.timer;
        s.t.frames(1);
        EXPECT_EQ(s.shown(), c.text) << "timer " << c.timer;
    }
}

TEST(RunClock, StopHoldsTheTimeOfThatMoment) {
    ClockScene s;
    s.t.frames(1);
    s.timer() = 46.2f;
    s.t.scene().tryFindAny("RunClock")->get<RunClockController>().Stop();
    EXPECT_EQ(s.shown(), "00:46");
    s.timer() = 70.0f;
    s.t.frames(10);
    EXPECT_EQ(s.shown(), "00:46");
}

}  // namespace
}  // namespace golazor::test
