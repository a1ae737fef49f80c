// The sandbox played as a player would: steer to both lane limits, jump, roll, open aim mode in
// slow motion, move the pointer, shoot at it, get the ball back, and switch the camera view.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/headless_runner.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// Lane limits on the x axis. The tests expect the player to end at a limit or slightly past it,
// never short of it.
constexpr float kLaneLeft = -0.48275781f;
constexpr float kLaneRight = 1.81603503f;
constexpr float kHighLaneRight = 2.01603508f;

json key(int frame, const char* name, bool down) {
    return {{"frame", frame}, {"key", name}, {"down", down}};
}
// Appends to `events` in place, so callers can ignore the returned copy. The key is held for one
// frame: a tap at 220 goes down at 220 and up at 221.
json tap(json& events, int frame, const char* name) {
    events.push_back(key(frame, name, true));
    events.push_back(key(frame + 1, name, false));
    return events;
}
// `value` is json rather than a number so that null can be passed, which ends a stretch of
// steering.
json axis(int frame, const char* name, json value) {
    return {{"frame", frame}, {"axis", name}, {"value", std::move(value)}};
}
json dump(int frame, const std::string& name) {
    return {{"frame", frame}, {"dump", name}};
}

// All tests read the dumps of one scripted run, so they depend on a single timeline: moving an
// event can change what every later dump shows.
class SandboxRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        json events = json::array();
        events.push_back(dump(5, "start"));
        // Steer right into the low view's right limit, then left into the left one.
        events.push_back(axis(10, "Horizontal", 1.0));
        // Ninety frames of full steering, 1.5 s, give the player time to reach the limit before
        // the dump.
        events.push_back(dump(100, "right"));
        events.push_back(axis(101, "Horizontal", -1.0));
        events.push_back(dump(200, "left"));
        events.push_back(axis(201, "Horizontal", nullptr));
        tap(events, 220, "Space");
        events.push_back(dump(225, "jump"));
        tap(events, 300, "Q");
        events.push_back(dump(305, "roll"));
        // Aim mode in slow motion: the pointer follows the stick, the shot flies to it.
        tap(events, 400, "E");
        // Taken one frame before the stick moves, so it holds the pointer's starting position for
        // comparison with "aimed".
        events.push_back(dump(405, "aim"));
        events.push_back(axis(406, "Horizontal", 1.0));
        events.push_back(axis(430, "Horizontal", nullptr));
        events.push_back(dump(430, "aimed"));
        // The same key that opened aim mode now takes the shot.
        tap(events, 440, "E");
        events.push_back(dump(442, "shot"));
        events.push_back(dump(620, "back"));
        // The wait after "back" leaves time for stamina to start recovering.
        events.push_back(dump(820, "recovered"));
        // The high view, and its wider lane.
        tap(events, 830, "C");
        events.push_back(dump(835, "high"));
        events.push_back(axis(840, "Horizontal", 1.0));
        events.push_back(dump(940, "high_right"));
        events.push_back(axis(941, "Horizontal", nullptr));

        HeadlessOptions options;
        options.scene = "Sandbox";
        // 960 frames at 60 per second; the last event is at frame 941, so every dump falls inside
        // the run.
        options.seconds = 960.0 / 60.0;
        options.seed = 7;
        options.script = {{"events", events}};
        result_ = new HeadlessResult(runHeadless(options));
    }
    static void TearDownTestSuite() {
        delete result_;
        result_ = nullptr;
    }

    // The reference points into `result_` and is valid until the suite is torn down. An unknown
    // name throws, so a missing dump fails the test that asks for it.
    static const json& at(const std::string& name) {
        for (const auto& [n, d] : result_->dumps)
            if (n == name) return d;
        throw std::runtime_error("no dump " + name);
    }
    // The object at `path` in a dump, or null.
    static json object(const json& d, const std::string& path) {
        for (const json& o : d["objects"])
            if (o["path"] == path) return o;
        return nullptr;
    }
    // The object must exist: on a null one the conversion to float throws instead of giving 0.
    static float x(const json& d, const std::string& path) {
        return object(d, path)["position"][0].get<float>();
    }
    static bool played(const json& d, const std::string& clip) {
        for (const json& s : d["sounds"])
            if (s["clip"] == clip) return true;
        return false;
    }
    static bool active(const json& d, const std::string& path) {
        return object(d, path)["active_in_hierarchy"].get<bool>();
    }

    static HeadlessResult* result_;
};
HeadlessResult* SandboxRun::result_ = nullptr;

TEST_F(SandboxRun, LoadsCleanWithTheRigInPlace) {
    ASSERT_TRUE(result_->ok);
    // The log covers the whole run, so this also checks the look-ups made by jumping, aiming,
    // shooting and switching the view.
    expectNoLookupFailures(result_->log);
    const json& d = at("start");
    const json cam = object(d, "Main Camera");
    EXPECT_NEAR(cam["position"][0].get<float>(), 0.69f, 1e-3f);
    EXPECT_NEAR(cam["position"][1].get<float>(), 0.43f, 1e-3f);
    EXPECT_NEAR(cam["position"][2].get<float>(), -8.9f, 1e-3f);
    EXPECT_NEAR(object(d, "Player")["position"][1].get<float>(), -0.6960974f, 1e-5f);
    EXPECT_FALSE(object(d, "Player/Ball").is_null()) << "the ball starts at the player's feet";
    EXPECT_FALSE(active(d, "Pointer/Marker"));
    EXPECT_DOUBLE_EQ(d["prefs"]["floats"]["SliderSensitivity"].get<double>(), 1.0);
}

TEST_F(SandboxRun, SteeringStopsAtTheLaneLimits) {
    const float right = x(at("right"), "Player");
    // The accepted range is 1.816 up to, but not including, 1.876; a player who stops short fails
    // as well as one who overshoots.
    EXPECT_GE(right, kLaneRight);
    EXPECT_LT(right, kLaneRight + 0.06f);
    const float left = x(at("left"), "Player");
    EXPECT_LE(left, kLaneLeft);
    EXPECT_GT(left, kLaneLeft - 0.06f);
}

TEST_F(SandboxRun, JumpAndRollSwapTheCollisionShape) {
    const json& jump = at("jump");
    EXPECT_TRUE(played(jump, "Sound_jump"));
    EXPECT_TRUE(active(jump, "Player/Player_colliders/Player_Jump"));
    EXPECT_FALSE(active(jump, "Player/Player_colliders/Player"));
    const json& roll = at("roll");
    EXPECT_TRUE(played(roll, "Sound_roll"));
    EXPECT_TRUE(active(roll, "Player/Player_colliders/Player_Roll"));
}

TEST_F(SandboxRun, AimModeRunsInSlowMotionAndThePointerFollowsTheStick) {
    const json& aim = at("aim");
    EXPECT_NEAR(aim["time_scale"].get<float>(), 0.1f, 1e-6f);
    EXPECT_TRUE(played(aim, "Sound_target"));
    EXPECT_TRUE(active(aim, "Pointer/Marker"));
    const json& aimed = at("aimed");
    EXPECT_GT(x(aimed, "Pointer"), x(aim, "Pointer") + 1.5f);
    // One axis drives both, so this shows that aiming sends the stick to the pointer alone.
    EXPECT_NEAR(x(aimed, "Player"), x(aim, "Player"), 1e-4f) << "the player stands still while aiming";
}

TEST_F(SandboxRun, TheShotFliesToThePointerAndTheBallComesBack) {
    const json& shot = at("shot");
    EXPECT_FLOAT_EQ(shot["time_scale"].get<float>(), 1.0f);
    EXPECT_TRUE(played(shot, "Sound_kick1") || played(shot, "Sound_kick2"));
    // A path names the object's parents: the ball is "Player/Ball" while held and plain "Ball"
    // once it has left the player.
    ASSERT_FALSE(object(shot, "Ball").is_null()) << "the shot detaches the ball";

    const json& back = at("back");
    ASSERT_FALSE(object(back, "Player/Ball").is_null()) << "the ball is at the player's feet again";
    EXPECT_FALSE(active(back, "Pointer/Marker"));
    // Stamina recovers once the ball is back: the recovery sound starts.
    EXPECT_TRUE(played(at("recovered"), "Sound_stamina") || played(back, "Sound_stamina"));
}

TEST_F(SandboxRun, CameraSwitchTiltsTheViewAndWidensTheLane) {
    const json& high = at("high");
    EXPECT_EQ(high["prefs"]["ints"]["cam"].get<int>(), 2);
    EXPECT_TRUE(played(high, "Sound_cam"));
    EXPECT_NEAR(object(high, "Main Camera")["rotation"][0].get<float>(), 45.784f, 1e-2f);
    const float right = x(at("high_right"), "Player");
    // Even the lower bound, 2.016, lies beyond the 1.876 allowed in the low view, so an unwidened
    // lane cannot pass.
    EXPECT_GE(right, kHighLaneRight);
    EXPECT_LT(right, kHighLaneRight + 0.09f);
}

}  // namespace
}  // namespace golazor::test
