/*
 * Posts callbacks to a queue from inside and outside the game thread, each with a ticket taken
 * from the scene running at that moment, and checks what runs and when. Callbacks append to one
 * shared list of strings; the harness advances the engine by whole frames, and the list then shows
 * which ones ran and in what order. A post without a frame number is due in the next frame, one
 * with a number waits for that frame. A callback whose ticket belongs to a scene already left is
 * dropped.
 */
#include "platform/loop/service_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/lookup_error.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

struct ServicePhase : ::testing::Test {
    ServicePhase() {
        // "Second" is only registered here; it starts running when a test loads it by name.
        harness.engine.library().addScene("Second", sceneOf(json::array({{{"name", "B"}}})));
        harness.start("First", sceneOf(json::array({{{"name", "A"}}})));
    }
    ServiceQueue& services() { return harness.engine.services(); }
    int64_t frameCount() { return harness.engine.time().frameCount(); }

    EngineHarness harness;
    std::vector<std::string> calls;
};

TEST_F(ServicePhase, AnswersFromOtherThreadsRunOnTheGameThreadInPostingOrderInALaterFrame) {
    const ServiceQueue::SceneTicket ticket = services().ticket();
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            services().post(ticket, [this, i] { calls.push_back("answer" + std::to_string(i)); });
    });
    // Joining first means all three posts are complete before the main thread adds its own, so the
    // expected order is fixed, and nothing touches the list concurrently.
    worker.join();
    EXPECT_TRUE(calls.empty()) << "an answer ran outside a frame";

    const std::thread::id game_thread = std::this_thread::get_id();
    std::thread::id ran_on;
    services().post(ticket, [&] { ran_on = std::this_thread::get_id(); });
    harness.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"answer0", "answer1", "answer2"}));
    EXPECT_EQ(ran_on, game_thread);
    EXPECT_EQ(services().pending(), 0u);
}

TEST_F(ServicePhase, AnswersForASceneThatWasLeftCallNothing) {
    const ServiceQueue::SceneTicket first = services().ticket();
    // Still waiting for its frame when the scene changes.
    services().post(
        first, [&] { calls.push_back("waiting when the scene changed"); }, frameCount() + 2);
    harness.engine.loadScene("Second");
    // One frame carries out the scene change but does not reach the +2 frame, so the first
    // callback is still waiting when its scene goes.
    harness.frames(1);
    ASSERT_EQ(harness.scene().name(), "Second");
    // A request of the old scene that is answered only now.
    services().post(first, [&] { calls.push_back("late"); });
    services().post(services().ticket(), [&] { calls.push_back("second scene"); });
    // Together with the frame above this passes the +2 frame, so a missing entry means dropped,
    // not merely still waiting.
    harness.frames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"second scene"}));
}

TEST_F(ServicePhase, ScheduledRepliesWaitForTheirFrameAndKeepTheirOrder) {
    const int64_t now = frameCount();
    const ServiceQueue::SceneTicket ticket = services().ticket();
    services().post(
        ticket, [&] { calls.push_back("at +3 first " + std::to_string(frameCount() - now)); }, now + 3);
    services().post(
        ticket, [&] { calls.push_back("at +1 " + std::to_string(frameCount() - now)); }, now + 1);
    services().post(
        ticket, [&] { calls.push_back("at +3 second " + std::to_string(frameCount() - now)); }, now + 3);
    // Runs frames now+1 and now+2. The callback posted second is the only one due, so the due
    // frame counts before posting order; posting order decides only between the two at +3.
    harness.frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"at +1 1"}));
    harness.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"at +1 1", "at +3 first 3", "at +3 second 3"}));
}

TEST_F(ServicePhase, AFailedLookUpInAnAnswerLogsOneLineAndTheNextAnswerStillRuns) {
    const ServiceQueue::SceneTicket ticket = services().ticket();
    services().post(ticket, [&] {
        // The failed look-up throws, which ends this callback before its push_back; the queue has
        // to catch it for "next" to run.
        harness.scene().find("Missing");
        calls.push_back("after the look-up");
    });
    services().post(ticket, [&] { calls.push_back("next"); });
    harness.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"next"}));
    EXPECT_EQ(harness.logLines("'Missing' not found").size(), 1u);
    EXPECT_EQ(harness.logLines("in a service answer").size(), 1u);
}

TEST_F(ServicePhase, AnAnswerPostedWhileAnswersRunWaitsForTheNextFrame) {
    const ServiceQueue::SceneTicket ticket = services().ticket();
    services().post(ticket, [&] {
        calls.push_back("first");
        // The inner lambda outlives the outer one, but it reaches the list through the fixture, so
        // nothing it uses is gone by the next frame.
        services().post(ticket, [&] { calls.push_back("posted by the first"); });
    });
    harness.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    harness.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "posted by the first"}));
}

}  // namespace
}  // namespace golazor::test
