// The headless runner: scripts of inputs and dumps, preferences in and out, determinism.

#include "app/headless_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"
#include "platform/loop/random.h"
#include "platform/loop/sequence.h"
#include "tests/support/dumps.h"

namespace golazor {

// Walks about at random in physics steps, turns in frames and blinks its child from a sequence.
class DriftWalkerController : public Controller {
  public:
    float speed = 1.0f;

    void onStarted() override { Blink(); }
    void onPhysicsStep() override {
        const float dt = time().deltaTime();
        object().setLocalPosition(object().localPosition() +
                                  glm::vec3(random().range(-1.0f, 1.0f), 0.0f, speed) * dt);
    }
    void onFrame() override {
        object().setLocalRotation(object().localRotation() *
                                  glm::angleAxis(time().deltaTime() * speed, glm::vec3(0.0f, 1.0f, 0.0f)));
    }

  private:
    Sequence Blink() {
        while (true) {
            co_await seconds(0.25f * speed);
            object().child(0).setActive(!object().child(0).activeSelf());
            speed += static_cast<float>(random().range(0, 3)) * 0.1f;
        }
    }
};

// Lets a script change the time scale as the game does (pause, slow motion).
class DriftTimeController : public Controller {
  public:
    void SetTimeScale(float scale) { time().setTimeScale(scale); }
};

GOLAZOR_REGISTER(DriftWalkerController) {
    type.field("speed", &DriftWalkerController::speed);
}
GOLAZOR_REGISTER(DriftTimeController) {
    type.action("SetTimeScale", &DriftTimeController::SetTimeScale);
}

namespace {

using nlohmann::json;

using testing::dumpNamed;
using testing::objectAt;

// FNV-1a over the dump's objects, with numbers cut to 4 decimals so the hash does not depend
// on the last bits of a float's text.
uint64_t hashObjects(const json& dump) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    };
    std::function<void(const json&)> walk = [&](const json& v) {
        if (v.is_number_float()) {
            mix(std::to_string(std::llround(v.get<double>() * 10000.0)));
        } else if (v.is_array() || v.is_object()) {
            for (const auto& [k, item] : v.items()) {
                mix(k);
                walk(item);
            }
        } else {
            mix(v.dump());
        }
    };
    walk(dump["objects"]);
    return h;
}

HeadlessOptions driftRun(uint32_t seed) {
    HeadlessOptions o;
    o.scene = "Drift";
    o.scene_dir = GOLAZOR_TEST_FIXTURES "/scenes";
    o.seconds = 6.0;
    o.seed = seed;
    o.script = json::parse(R"({"events": [
        {"frame": 60, "call": "Clock", "action": "SetTimeScale", "arg": 0.1},
        {"frame": 150, "call": "Clock", "action": "SetTimeScale", "arg": 0.0},
        {"frame": 200, "call": "Clock", "action": "SetTimeScale", "arg": 1.0},
        {"at": 5.0, "call": "Clock", "action": "SetTimeScale", "arg": 0.2}
    ]})");
    return o;
}

TEST(DeterminismTest, ScriptedRunWithTimeScaleChangesHashesToAConstant) {
    const HeadlessResult first = runHeadless(driftRun(7));
    const HeadlessResult second = runHeadless(driftRun(7));
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.frames, 360);
    const json& final_dump = first.dumps.back().second;
    EXPECT_GT(objectAt(final_dump, "Walkers/A")["position"][2].get<double>(), 1.0) << "the walkers moved";
    const uint64_t hash = hashObjects(final_dump);
    EXPECT_EQ(hash, hashObjects(second.dumps.back().second));
    // Any change of behaviour of the engine (order, time, waits, random numbers) shows here.
    EXPECT_EQ(hash, 3699145260660786161ull) << "hash " << hash;
    EXPECT_NE(hash, hashObjects(runHeadless(driftRun(8)).dumps.back().second));
}

TEST(HeadlessRunnerTest, ScriptPausesAndDumpsShowTheState) {
    HeadlessOptions o;
    o.scene = "Endless";
    o.seconds = 1.0;
    o.prefs = json::parse(R"({"ints": {"FixedJoystick": 1, "Tutorial_Endless": 1}, "strings": {"Mode": "Endless"}})");
    o.script = json::parse(R"({"events": [
        {"frame": 10, "key": "Escape", "down": true},
        {"frame": 11, "key": "Escape", "down": false},
        {"frame": 12, "dump": "paused"},
        {"at": 0.5, "pad": "Start", "down": true},
        {"at": 0.55, "dump": "resumed"}
    ]})");
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);
    const json& paused = dumpNamed(r, "paused");
    EXPECT_EQ(paused["scene"], "Endless");
    EXPECT_EQ(paused["time_scale"], 0.0);
    EXPECT_TRUE(objectAt(paused, "Shell/Paused/Info")["active_in_hierarchy"].get<bool>());
    bool pause_sound = false;
    for (const json& s : paused["sounds"]) pause_sound = pause_sound || s["clip"] == "Sound_pause";
    EXPECT_TRUE(pause_sound);
    EXPECT_EQ(paused["prefs"]["ints"]["FixedJoystick"], 1);
    EXPECT_EQ(paused["prefs"]["strings"]["Mode"], "Endless");
    const json& resumed = dumpNamed(r, "resumed");
    EXPECT_EQ(resumed["time_scale"], 1.0);
    EXPECT_TRUE(resumed["sounds"].size() >= 1u) << "music again, and only what is new since the last dump";
    EXPECT_EQ(r.dumps.back().first, "final");
}

TEST(HeadlessRunnerTest, MalformedScriptsAreRefusedBeforeTheRun) {
    const char* bad[] = {
        R"({"events": [{"key": "Escape"}]})",
        R"({"events": [{"frame": 1, "at": 1, "key": "Escape"}]})",
        R"({"events": [{"frame": 1, "key": "NoSuchKey"}]})",
        R"({"events": [{"frame": 1, "press": "A", "dump": "x"}]})",
        R"({"events": [{"frame": 1, "press": "A", "extra": 1}]})",
        R"({"steps": []})",
    };
    for (const char* text : bad) {
        HeadlessOptions o;
        o.scene = "Menu";
        o.script = json::parse(text);
        EXPECT_THROW(runHeadless(o), std::runtime_error) << text;
    }
}

TEST(HeadlessRunnerTest, ScriptStepsOnMissingObjectsAreLoggedAndTheRunGoesOn) {
    HeadlessOptions o;
    o.scene = "Menu";
    o.seconds = 0.2;
    o.script = json::parse(R"({"events": [
        {"frame": 2, "press": "NoSuchButton"},
        {"frame": 3, "call": "MenuController", "action": "NoSuchAction"},
        {"frame": 4, "call": "MenuController", "action": "ButtonRTX", "arg": "text"}
    ]})");
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.frames, 12);
    int script_lines = 0;
    for (const std::string& line : r.log) script_lines += line.rfind("Script:", 0) == 0;
    EXPECT_EQ(script_lines, 3);
}

// The store outlives the program: a setting chosen in one run of the real binary is there in the next.
TEST(HeadlessRunnerTest, PreferencesSurviveARestartOfTheProgram) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("golazor_runner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "prefs.db").string();
    const std::string script = (dir / "press.json").string();
    std::ofstream(script) << R"({"events": [{"frame": 3, "press": "ButtonRTX1"}]})";
    const std::string bin = GOLAZOR_HEADLESS_BIN;
    const std::string first =
        bin + " --scene Config --seconds 0.1 --store " + store + " --script " + script + " >/dev/null";
    ASSERT_EQ(std::system(first.c_str()), 0);
    const std::string second =
        bin + " --scene Config --seconds 0.05 --store " + store + " --out " + dir.string() + " >/dev/null";
    ASSERT_EQ(std::system(second.c_str()), 0);
    std::ifstream in(dir / "final.json");
    const json dump = json::parse(in);
    EXPECT_EQ(dump["prefs"]["ints"]["RTX"], 1);
    EXPECT_EQ(objectAt(dump, "ButtonRTX1/Text")["label"], "\u2738ON\u2738");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace golazor
