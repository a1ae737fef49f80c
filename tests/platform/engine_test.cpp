/*
 * Checks the order in which the engine calls its controllers within a frame and across scene
 * loads, and what happens when a look-up or a load fails. A probe controller writes its entry
 * points to a shared journal and then runs the hook registered under the same "label.entry" key,
 * which lets a test act from inside a running phase. Tests build a small tree of probes, step
 * whole frames and compare what the journal gathered since the last take(). Journal and hooks are
 * globals, so the fixture clears them around each test.
 */
#include "platform/loop/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/action_binding.h"
#include "platform/core/registry.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// Every entry point of every probe, in the order they ran: "A.onFrame".
std::vector<std::string> journal;

class EngineProbeController;
// What a probe does after noting an entry point, by "label.entry".
std::map<std::string, std::function<void(EngineProbeController&)>> hooks;

class EngineProbeController : public Controller {
  public:
    std::string label;
    ActionBinding on_press;

    void onCreated() override { note("onCreated"); }
    void onStarted() override { note("onStarted"); }
    void onPhysicsStep() override {
        // The frame time is stored before note(), because a hook run by note() may end the entry
        // point there.
        physics_deltas.push_back(time().deltaTime());
        note("onPhysicsStep");
    }
    void onFrame() override {
        frame_deltas.push_back(time().deltaTime());
        note("onFrame");
    }
    void onLateFrame() override { note("onLateFrame"); }

    void Poke() { note("Poke"); }

    /// Three steps 0.05 s of scaled time apart, noted as "label.seq1" .. "label.seq3".
    Sequence Steps() {
        note("seq1");
        // The wait is in scaled time and is resumed by the engine's frames, so "seq2" and "seq3"
        // appear only while a test keeps stepping.
        co_await seconds(0.05f);
        note("seq2");
        co_await seconds(0.05f);
        note("seq3");
    }

    std::vector<float> physics_deltas;
    std::vector<float> frame_deltas;

  private:
    void note(const std::string& entry) {
        // The entry is written before the hook runs, so it stays in the journal even when the hook
        // ends the entry point. The label is part of the key, which is why a probe added by code,
        // still without a label, notes its onCreated as ".onCreated".
        journal.push_back(label + "." + entry);
        auto it = hooks.find(label + "." + entry);
        if (it == hooks.end()) return;
        // A copy, so a hook may take itself out of the table while it runs.
        const auto hook = it->second;
        hook(*this);
    }
};

// Makes the probe usable from scene data: "label" and "on_press" can be set there, and a binding
// can name the action "Poke". A scene that names an unregistered type does not load, as the
// "Broken" scene below shows.
GOLAZOR_REGISTER(EngineProbeController) {
    type.field("label", &EngineProbeController::label);
    type.field("on_press", &EngineProbeController::on_press);
    type.action("Poke", &EngineProbeController::Poke);
}

json probe(const std::string& label) {
    return {{"type", "EngineProbeController"}, {"label", label}};
}

// The object's name doubles as its probe's label, so journal entries and hook keys can be read as
// object names.
json object(const std::string& name, bool active = true, json children = json::array()) {
    return {{"name", name}, {"active", active}, {"components", {probe(name)}}, {"children", children}};
}

// Records each physics step the engine asks for.
class JournalPhysics : public PhysicsHook {
  public:
    // std::to_string writes six decimals, so a step of 0.02 s appears as "physics(0.020000)".
    void step(Scene&, float step) override { journal.push_back("physics(" + std::to_string(step) + ")"); }
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        hooks.clear();
    }
    // Hooks capture locals of the test body by reference, and those are gone once the body ends,
    // while the harness lives on until the fixture is destroyed.
    void TearDown() override { hooks.clear(); }

    std::vector<std::string> take() { return std::exchange(journal, {}); }
    // What ran since the last take, physics steps left out (at 60 frames per second they come
    // in some frames and not in others).
    std::vector<std::string> takeFramePhases() {
        std::vector<std::string> calls = take();
        std::erase_if(calls, [](const std::string& e) { return e.ends_with(".onPhysicsStep"); });
        return calls;
    }
    static long count(const std::vector<std::string>& entries, const std::string& entry) {
        return std::count(entries.begin(), entries.end(), entry);
    }
    EngineProbeController& probeOn(const std::string& path) {
        // Reaches inactive objects too. The path must exist, as the result is used without a
        // check.
        return h.scene().tryFindAny(path)->get<EngineProbeController>();
    }

    // A active, B inactive, C active with an active child C1 and an inactive child C2.
    void startTree() {
        h.start("Tree", sceneOf({object("A"), object("B", false),
                                 object("C", true, {object("C1"), object("C2", false)})}));
    }

    EngineHarness h;
};

TEST_F(EngineTest, LoadCreatesActiveObjectsThenStartsThemBeforeTheirFirstStep) {
    JournalPhysics physics;
    // The engine keeps a pointer to this local object, and the harness outlives it, so the last
    // line of the test takes the pointer back.
    h.engine.setPhysics(&physics);
    startTree();
    EXPECT_EQ(take(), (std::vector<std::string>{"A.onCreated", "C.onCreated", "C1.onCreated"}));

    // A frame of 0.02 s is exactly one physics step, so each phase appears once. All onStarted
    // calls come before the first step, and the physics hook runs after the controllers' own
    // onPhysicsStep.
    h.frames(1, 0.02f);
    const std::vector<std::string> first_frame = {
        "A.onStarted",      "C.onStarted",       "C1.onStarted",  "A.onPhysicsStep", "C.onPhysicsStep",
        "C1.onPhysicsStep", "physics(0.020000)", "A.onFrame",     "C.onFrame",       "C1.onFrame",
        "A.onLateFrame",    "C.onLateFrame",     "C1.onLateFrame"};
    EXPECT_EQ(take(), first_frame);

    h.frames(1, 0.02f);
    const std::vector<std::string> second_frame = {
        "A.onPhysicsStep", "C.onPhysicsStep", "C1.onPhysicsStep", "physics(0.020000)", "A.onFrame",
        "C.onFrame",       "C1.onFrame",      "A.onLateFrame",    "C.onLateFrame",     "C1.onLateFrame"};
    EXPECT_EQ(take(), second_frame);
    h.engine.setPhysics(nullptr);
}

TEST_F(EngineTest, OnCreatedFindsObjectsFurtherDownTheFile) {
    std::vector<bool> found;
    // A is the first to be created, yet C and C1 can already be found although their onCreated has
    // not run: the whole tree exists before the first call. C2 is not found because it is
    // inactive.
    hooks["A.onCreated"] = [&](EngineProbeController& p) {
        found = {p.tryFind("C") != nullptr, p.tryFind("C/C1") != nullptr, p.tryFind("C/C2") != nullptr};
    };
    startTree();
    EXPECT_EQ(found, (std::vector<bool>{true, true, false}));
}

TEST_F(EngineTest, InactiveObjectIsCreatedAtItsFirstActivationAndStartedOnce) {
    startTree();
    h.frames(5);
    take();

    // B and C2 are switched on from inside A's onFrame: created at once, inside the call, then
    // started before they get any per-frame call; they are not walked in the phase that made them.
    hooks["A.onFrame"] = [&](EngineProbeController&) {
        // "after B" lands behind B.onCreated, which shows that setActive() creates the controllers
        // before it returns. C2 lies further down the tree than A and is still left out of the
        // running onFrame phase; both are started after that phase and join in onLateFrame.
        h.scene().tryFindAny("B")->setActive(true);
        journal.push_back("after B");
        h.scene().tryFindAny("C/C2")->setActive(true);
    };
    h.frames(1);
    hooks.clear();
    EXPECT_EQ(takeFramePhases(), (std::vector<std::string>{
                                     "A.onFrame", "B.onCreated", "after B", "C2.onCreated", "C.onFrame",
                                     "C1.onFrame", "B.onStarted", "C2.onStarted", "A.onLateFrame",
                                     "B.onLateFrame", "C.onLateFrame", "C1.onLateFrame", "C2.onLateFrame"}));

    // Off and on again: no calls while off, and no second onCreated or onStarted.
    h.scene().find("B").setActive(false);
    h.scene().find("C").setActive(false);
    h.frames(3);
    EXPECT_EQ(takeFramePhases(), (std::vector<std::string>{"A.onFrame", "A.onLateFrame", "A.onFrame",
                                                           "A.onLateFrame", "A.onFrame", "A.onLateFrame"}));
    h.scene().tryFindAny("B")->setActive(true);
    h.scene().tryFindAny("C")->setActive(true);
    h.frames(1);
    const std::vector<std::string> calls = take();
    EXPECT_EQ(count(calls, "B.onCreated") + count(calls, "B.onStarted"), 0);
    // C2's own switch stayed on while its parent C was off, so switching C on is enough to bring
    // its calls back.
    EXPECT_EQ(count(calls, "C2.onFrame"), 1);
}

TEST_F(EngineTest, InactiveObjectsGetNoCallsAtAll) {
    startTree();
    h.frames(120, 0.03f);
    for (const std::string& entry : take()) {
        // rfind with position 0 can match only at the start of the entry, so this tests the
        // prefix. The dot keeps other labels that begin with the same letter out.
        EXPECT_NE(entry.rfind("B.", 0), 0u) << entry;
        EXPECT_NE(entry.rfind("C2.", 0), 0u) << entry;
    }
}

TEST_F(EngineTest, ControllerMadeDuringAPhaseWaitsForTheNextPhase) {
    startTree();
    h.frames(1);
    take();
    bool made = false;
    hooks["A.onFrame"] = [&](EngineProbeController& a) {
        // exchange returns the old value, so the first call goes on to create N and later calls
        // return here, although the hook stays registered.
        if (std::exchange(made, true)) return;
        a.scene().create("N").add<EngineProbeController>().label = "N";
        // The label is set after add(), so its onCreated was noted with an empty label.
        journal.back() = "N.onCreated";
    };
    h.frames(1);
    EXPECT_EQ(takeFramePhases(), (std::vector<std::string>{
                                     "A.onFrame", "N.onCreated", "C.onFrame", "C1.onFrame", "N.onStarted",
                                     "A.onLateFrame", "C.onLateFrame", "C1.onLateFrame", "N.onLateFrame"}));
    h.frames(1);
    EXPECT_EQ(count(take(), "N.onFrame"), 1);
}

TEST_F(EngineTest, ControllerMadeDuringAPhysicsStepStartsBeforeTheNextStep) {
    startTree();
    bool made = false;
    hooks["A.onPhysicsStep"] = [&](EngineProbeController& a) {
        if (std::exchange(made, true)) return;
        a.scene().create("N").add<EngineProbeController>().label = "N";
        journal.back() = "N.onCreated";
    };
    // 0.04 s holds two physics steps. N is created during the first and started before the second,
    // so it gets one onPhysicsStep. C1's step coming before N's start shows that the first step
    // was finished for the other controllers.
    h.frames(1, 0.04f);
    const std::vector<std::string> calls = take();
    const auto at = [&](const std::string& entry) {
        return std::find(calls.begin(), calls.end(), entry) - calls.begin();
    };
    // at() gives the position of the first occurrence, or the length of the list when there is
    // none.
    EXPECT_EQ(count(calls, "N.onPhysicsStep"), 1);
    EXPECT_LT(at("N.onCreated"), at("N.onStarted"));
    EXPECT_LT(at("N.onStarted"), at("N.onPhysicsStep"));
    EXPECT_LT(at("C1.onPhysicsStep"), at("N.onStarted"));
}

// A controller no fixture object carries, for the failed look-up of a controller.
class EngineAbsentController : public Controller {};
GOLAZOR_REGISTER(EngineAbsentController) {}

// The failure rule: a look-up that finds nothing ends the entry point, action or sequence at that
// step; the steps before stay done, one log line names what was missing and where.
TEST_F(EngineTest, FailedLookUpEndsTheEntryPointActionOrSequenceAtThatStep) {
    struct LookUp {
        const char* what;
        std::function<void(EngineProbeController&)> run;
        const char* logged;
    };
    // Each entry pairs a failing look-up with the text its log line must contain. C has two
    // children, so child(2) is one past the end. An inactive object counts as not found for
    // find(), and so does a path that leads to one.
    const std::vector<LookUp> look_ups = {
        {"missing name", [](EngineProbeController& c) { c.find("Nowhere"); }, "'Nowhere' not found"},
        {"inactive object", [](EngineProbeController& c) { c.find("B"); }, "'B' not found"},
        {"path below an inactive object", [](EngineProbeController& c) { c.find("C/C2"); },
         "'C/C2' not found"},
        {"child index", [](EngineProbeController& c) { c.find("C").child(2); }, "Child 2 of 'C'"},
        {"relative path", [](EngineProbeController& c) { c.find("C").find("C3"); },
         "'C3' not found below 'C'"},
        {"controller", [](EngineProbeController& c) { c.find("C").get<EngineAbsentController>(); },
         "EngineAbsentController not found on 'C'"},
    };
    struct Context {
        const char* hook;
        const char* where;
        std::function<void()> run;
    };
    // The same look-ups run in three places: a frame's entry point, an action called through its
    // binding, and a sequence after its first wait. Each reports its place in a form of its own.
    // The 10 frames are about 0.17 s, enough for both waits of 0.05 s, so a sequence that went on
    // would reach "seq3".
    const std::vector<Context> contexts = {
        {"A.onFrame", "(in EngineProbeController.onFrame on 'A')", [this] { h.frames(1); }},
        {"A.Poke", "(in EngineProbeController.Poke on 'A')", [this] { probeOn("A").on_press.invoke(); }},
        {"A.seq2", "(in a delayed sequence of EngineProbeController on 'A')",
         [this] {
             probeOn("A").Steps();
             h.frames(10);
         }},
    };
    json a = object("A");
    // Binds A's own on_press to its Poke action through the scene data, so that invoke() takes the
    // same way as a binding set in a scene.
    a["components"][0]["on_press"] = {{"target", "A"}, {"type", "EngineProbeController"}, {"action", "Poke"}};
    const json scene =
        sceneOf({a, object("B", false), object("C", true, {object("C1"), object("C2", false)})});

    for (const Context& context : contexts) {
        for (const LookUp& look_up : look_ups) {
            SCOPED_TRACE(std::string(context.hook) + ", " + look_up.what);
            // All 18 combinations load the scene afresh, and one frame is run first so that the
            // onStarted calls are over before the journal and the log are emptied.
            h.start("Failing", scene);
            h.frames(1);
            take();
            h.log.clear();
            hooks[context.hook] = [&](EngineProbeController& c) {
                journal.push_back("before");
                look_up.run(c);
                journal.push_back("after");
            };
            context.run();
            hooks.clear();
            const std::vector<std::string> calls = take();
            EXPECT_EQ(count(calls, "before"), 1);
            EXPECT_EQ(count(calls, "after"), 0);
            EXPECT_EQ(count(calls, "A.seq3"), 0);
            ASSERT_EQ(h.log.lines().size(), 1u);
            EXPECT_NE(h.log.lines()[0].find(look_up.logged), std::string::npos) << h.log.lines()[0];
            EXPECT_NE(h.log.lines()[0].find(context.where), std::string::npos) << h.log.lines()[0];
            // The frame went on past the failed entry point, and so does the game.
            if (std::string(context.hook) == "A.onFrame") {
                EXPECT_EQ(count(calls, "C.onFrame"), 1);
                EXPECT_EQ(count(calls, "A.onLateFrame"), 1);
            }
            // The failure costs just that one call: in the next frame A.onFrame runs again. A
            // failed sequence must not be left among the waiting ones either.
            h.frames(1);
            EXPECT_EQ(count(take(), "A.onFrame"), 1);
            EXPECT_EQ(h.engine.sequences().waiting(), 0u);
        }
    }
}

TEST_F(EngineTest, TryFormsReportAMissingObjectWithoutEndingAnything) {
    startTree();
    hooks["A.onFrame"] = [](EngineProbeController& c) {
        journal.push_back(c.tryFind("B") ? "found B" : "no B");
        journal.push_back(c.tryFind("C/C1") ? "found C/C1" : "no C/C1");
        journal.push_back(c.find("C").tryChild(5) ? "found child" : "no child");
        journal.push_back(c.find("C").tryGet<EngineAbsentController>() ? "found controller"
                                                                       : "no controller");
    };
    take();
    h.frames(1);
    const std::vector<std::string> calls = takeFramePhases();
    // 3 onStarted, A.onFrame, the 4 entries of the hook, 2 further onFrame and 3 onLateFrame make
    // 13. The hook's entries are therefore at positions 4 to 7.
    ASSERT_EQ(calls.size(), 13u);
    EXPECT_EQ(calls[3], "A.onFrame");
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.begin() + 8),
              (std::vector<std::string>{"no B", "found C/C1", "no child", "no controller"}));
    EXPECT_TRUE(h.log.lines().empty());
}

// Physics steps gather scaled time: at scale 0.1 they come a tenth as often, each still a full
// step long; at scale 0 none run and the frame time reads 0, while onFrame goes on.
TEST_F(EngineTest, PhysicsStepsRunOnScaledTimeWithTheFixedStepAsFrameTime) {
    struct Case {
        float scale;
        float frame_seconds;
        int frames;
        long steps;
    };
    // Steps are the scaled time divided by 0.02 s, rounded down: 60 frames of 1/60 s at scale 0.1
    // are 0.1 s and 5 steps, and 3 frames of 0.05 s are 0.15 s and 7 steps, with 0.01 s left over.
    const std::vector<Case> cases = {
        {1.0f, kFrame, 60, 50},  {1.0f, 1.0f / 30.0f, 30, 50}, {0.1f, kFrame, 60, 5},
        {0.1f, kFrame, 600, 50}, {1.0f, kFrame, 600, 500},     {0.5f, 0.02f, 10, 5},
        {0.0f, kFrame, 600, 0},  {1.0f, 0.05f, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", " + std::to_string(c.frames) + " frames of " +
                     std::to_string(c.frame_seconds) + " s");
        startTree();
        h.engine.time().setTimeScale(c.scale);
        // The clock runs on across the scene starts of this loop, so each case measures the
        // difference from here.
        const double time_before = h.engine.time().time();
        take();
        h.frames(c.frames, c.frame_seconds);
        const std::vector<std::string> calls = take();
        EXPECT_EQ(count(calls, "A.onPhysicsStep"), c.steps);
        EXPECT_EQ(count(calls, "A.onFrame"), c.frames);
        EXPECT_EQ(count(calls, "A.onLateFrame"), c.frames);
        EngineProbeController& a = probeOn("A");
        // Inside a physics step the frame time reads the full 0.02 s whatever the scale; in
        // onFrame it is the real frame time multiplied by the scale.
        for (float d : a.physics_deltas) EXPECT_EQ(d, 0.02f);
        for (float d : a.frame_deltas) EXPECT_FLOAT_EQ(d, c.frame_seconds * c.scale);
        EXPECT_NEAR(h.engine.time().time() - time_before, c.frames * c.frame_seconds * c.scale, 1e-4);
    }
}

TEST_F(EngineTest, ALongFrameRunsAtMostTheCappedNumberOfSteps) {
    EngineConfig config;
    config.max_steps_per_frame = 4;
    EngineHarness capped(config);
    capped.start("Tree", sceneOf({object("A")}));
    take();
    // 0.2 s would be 10 steps of 0.02 s, and the cap lets 4 of them run. The 30 s stall that
    // follows must leave the game time below 1 s in total, so a long frame is shortened for the
    // clock as well as for the steps.
    capped.frames(1, 0.2f);
    EXPECT_EQ(count(take(), "A.onPhysicsStep"), 4);
    // A stall longer than the longest frame counts as that frame.
    capped.frames(1, 30.0f);
    EXPECT_LE(count(take(), "A.onPhysicsStep"), 4);
    EXPECT_LT(capped.engine.time().time(), 1.0);
}

TEST_F(EngineTest, GameTimeCountsFromTheProgramStartNotTheScene) {
    startTree();
    h.frames(30);
    const double before = h.engine.time().time();
    EXPECT_NEAR(before, 0.5, 1e-5);
    h.engine.loadScene("Tree");
    // 30 frames in each scene add up to 60 frames and 1 s; the load in between resets neither the
    // clocks nor the frame count.
    h.frames(30);
    EXPECT_NEAR(h.engine.time().time(), 1.0, 1e-5);
    EXPECT_NEAR(h.engine.time().unscaledTime(), 1.0, 1e-5);
    EXPECT_EQ(h.engine.time().frameCount(), 60);
}

TEST_F(EngineTest, SceneLoadTakesEffectAtTheEndOfTheFrame) {
    h.engine.library().addScene("Second", sceneOf({object("X")}));
    startTree();
    h.frames(1);
    take();
    hooks["A.onFrame"] = [&](EngineProbeController& a) {
        // The request only notes the scene: the name stays "Tree" for the rest of the frame, and
        // the remaining onFrame and onLateFrame calls still go to the old tree. X is created at
        // the end of the frame and started in the next one.
        a.engine().loadScene("Second");
        journal.push_back("still " + a.sceneName());
    };
    hooks["C.onLateFrame"] = [](EngineProbeController& c) { journal.push_back("late in " + c.sceneName()); };
    h.frames(1);
    hooks.clear();
    EXPECT_EQ(takeFramePhases(),
              (std::vector<std::string>{"A.onFrame", "still Tree", "C.onFrame", "C1.onFrame", "A.onLateFrame",
                                        "C.onLateFrame", "late in Tree", "C1.onLateFrame", "X.onCreated"}));
    EXPECT_EQ(h.scene().name(), "Second");
    h.frames(1);
    EXPECT_EQ(takeFramePhases(), (std::vector<std::string>{"X.onStarted", "X.onFrame", "X.onLateFrame"}));
}

TEST_F(EngineTest, AFailedSceneLoadKeepsTheCurrentSceneRunning) {
    h.engine.library().addScene("Broken", sceneOf({{{"name", "X"}, {"components", {{{"type", "NoSuch"}}}}}}));
    startTree();
    h.frames(1);
    Scene* current = &h.scene();
    // A name that was never added and a scene with an unknown component type are both among the
    // cases. Each attempt logs one line, the scene object stays the same one, and A.onFrame runs
    // in the frame of the failed load as well as in the one after it.
    for (const std::string name : {"Missing", "Broken", "../Tree", ""}) {
        SCOPED_TRACE("'" + name + "'");
        take();
        h.log.clear();
        h.engine.loadScene(name);
        h.frames(1);
        EXPECT_EQ(&h.scene(), current);
        EXPECT_EQ(h.logLines("Scene '" + name + "' couldn't be loaded").size(), 1u);
        EXPECT_EQ(h.log.lines().size(), 1u);
        h.frames(1);
        EXPECT_EQ(count(take(), "A.onFrame"), 2);
    }
    EXPECT_FALSE(h.engine.start("Missing"));
    EXPECT_EQ(&h.scene(), current);
}

TEST_F(EngineTest, ReloadingASceneStartsAgainFromTheDesignerValues) {
    startTree();
    h.frames(1);
    probeOn("A").label = "changed";
    // Leaves a sequence waiting on the old scene's probe. It must go with that scene, so nothing
    // is waiting after the load. The old probe runs its last frame under the label "changed",
    // which tells its entries from those of the new A, whose label comes from the scene data
    // again.
    probeOn("A").Steps();
    h.engine.loadScene("Tree");
    take();
    h.frames(1);
    EXPECT_EQ(probeOn("A").label, "A");
    EXPECT_EQ(h.engine.sequences().waiting(), 0u);
    const std::vector<std::string> calls = take();
    EXPECT_EQ(count(calls, "A.onCreated"), 1);
    EXPECT_EQ(count(calls, "changed.seq2"), 0);
}

}  // namespace
}  // namespace golazor::test
