#include "platform/loop/sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// What ran, in order: "A.onFrame", "A.x2" (step 2 of sequence "x" of the probe labelled A).
std::vector<std::string> journal;
// The frame in which each entry was last written.
std::map<std::string, int64_t> frame_of;

class SequenceProbeController;
// What a probe does after noting an entry, by "label.entry".
std::map<std::string, std::function<void(SequenceProbeController&)>> hooks;

class SequenceProbeController : public Controller {
  public:
    std::string label;

    void onCreated() override { note("onCreated"); }
    void onFrame() override { note("onFrame"); }
    void onLateFrame() override { note("onLateFrame"); }

    /// Steps name1, name2, name3 with a wait of `wait` seconds of scaled time between them.
    Sequence Steps(std::string name, float wait) {
        // A local that owns memory, so a frame that is never destroyed shows as a leak.
        const std::string prefix = name + std::string(32, ' ');
        note(name + "1");
        co_await seconds(wait);
        note(name + "2");
        co_await seconds(wait);
        note(name + "3");
        (void)prefix;
    }

    /// Waits, then does `act` to its own object between steps 2 and 3 of the same step.
    Sequence ActOnItself(std::function<void(SequenceProbeController&)> act) {
        note("self1");
        co_await seconds(0.1f);
        note("self2");
        act(*this);
        note("self3");
        co_await seconds(0.1f);
        note("self4");
    }

    /// Fails a look-up in its second step.
    Sequence Failing() {
        note("fail1");
        co_await seconds(0.05f);
        note("fail2");
        find("Nowhere");
        note("fail3");
    }

  private:
    void note(const std::string& entry) {
        const std::string key = label + "." + entry;
        journal.push_back(key);
        frame_of[key] = engine().time().frameCount();
        auto it = hooks.find(key);
        if (it == hooks.end()) return;
        // A copy, so a hook may take itself out of the table while it runs.
        const auto hook = it->second;
        hook(*this);
    }
};

GOLAZOR_REGISTER(SequenceProbeController) {
    type.field("label", &SequenceProbeController::label);
}

json object(const std::string& name, bool active = true, json children = json::array()) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "SequenceProbeController"}, {"label", name}}}},
            {"children", children}};
}

class SequenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        frame_of.clear();
        hooks.clear();
        h.engine.library().addScene("Other", sceneOf({object("O")}));
        // P holds A; B stands beside them.
        h.start("Seq", sceneOf({object("P", true, {object("A")}), object("B")}));
        take();
    }
    void TearDown() override { hooks.clear(); }

    SequenceProbeController& probe(const std::string& path) {
        return h.scene().tryFindAny(path)->get<SequenceProbeController>();
    }
    bool ran(const std::string& entry) const { return frame_of.count(entry) > 0; }
    int64_t frame() { return h.engine.time().frameCount(); }
    std::vector<std::string> take() { return std::exchange(journal, {}); }
    std::vector<std::string> stepsOnly(const std::vector<std::string>& calls) {
        std::vector<std::string> out = calls;
        std::erase_if(out, [](const std::string& e) { return e.find(".on") != std::string::npos; });
        return out;
    }

    EngineHarness h;
};

TEST_F(SequenceTest, FirstStepRunsInsideTheCallThatStartsIt) {
    probe("P/A").Steps("x", 0.1f);
    EXPECT_EQ(take(), (std::vector<std::string>{"A.x1"}));
    EXPECT_EQ(h.engine.sequences().waiting(), 1u);

    hooks["B.onFrame"] = [](SequenceProbeController& b) {
        b.Steps("y", 0.1f);
        journal.push_back("after the call");
        hooks.erase("B.onFrame");
    };
    h.frames(1);
    const std::vector<std::string> calls = take();
    const auto at = [&](const std::string& e) {
        return std::find(calls.begin(), calls.end(), e) - calls.begin();
    };
    EXPECT_EQ(at("B.y1") + 1, at("after the call"));
    EXPECT_EQ(at("B.onFrame") + 1, at("B.y1"));
}

TEST_F(SequenceTest, AStepStartedWhileTheSceneLoadsWaitsFromThere) {
    hooks["O.onCreated"] = [](SequenceProbeController& o) { o.Steps("x", 0.1f); };
    h.engine.loadScene("Other");
    h.frames(1);
    const int64_t loaded_at = frame();
    EXPECT_TRUE(ran("O.x1"));
    h.frames(10);
    EXPECT_EQ(frame_of["O.x2"], loaded_at + 6);
}

// A wait of N seconds resumes in the first frame in which at least N seconds of scaled time have
// passed since the wait began: never earlier, and no later than that frame.
TEST_F(SequenceTest, WaitResumesInTheFirstFrameWithEnoughScaledTime) {
    struct Case {
        float scale;
        float frame_seconds;
        float wait;
        int64_t frames;  // after the frame that began the wait
    };
    const std::vector<Case> cases = {
        {1.0f, kFrame, 0.1f, 6},   {1.0f, kFrame, 0.05f, 3},  {0.5f, kFrame, 0.1f, 12},
        {0.1f, kFrame, 0.1f, 60},  {2.0f, kFrame, 0.1f, 3},   {1.0f, 0.03f, 0.1f, 4},
        {1.0f, 0.05f, 0.1f, 2},    {1.0f, 0.25f, 1.0f, 4},    {1.0f, kFrame, 0.0f, 1},
        {1.0f, kFrame, 0.001f, 1}, {1.0f, kFrame, 0.017f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", frames of " + std::to_string(c.frame_seconds) +
                     " s, wait " + std::to_string(c.wait) + " s");
        h.start("Seq", sceneOf({object("A")}));
        h.engine.time().setTimeScale(c.scale);
        h.frames(3, c.frame_seconds);
        // Begun inside onFrame, so the current frame's time already counts as passed.
        hooks["A.onFrame"] = [&](SequenceProbeController& a) {
            hooks.erase("A.onFrame");
            a.Steps("x", c.wait);
        };
        frame_of.clear();
        h.frames(1, c.frame_seconds);
        const int64_t began = frame_of["A.x1"];
        h.frames(static_cast<int>(2 * c.frames + 2), c.frame_seconds);
        EXPECT_EQ(frame_of["A.x2"] - began, c.frames);
        EXPECT_EQ(frame_of["A.x3"] - began, 2 * c.frames);
    }
}

TEST_F(SequenceTest, ResumesAfterEveryOnFrameAndBeforeEveryOnLateFrame) {
    probe("P/A").Steps("x", 0.1f);
    h.frames(5);
    take();
    h.frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"P.onFrame", "A.onFrame", "B.onFrame", "A.x2",
                                                "P.onLateFrame", "A.onLateFrame", "B.onLateFrame"}));
}

TEST_F(SequenceTest, NeverResumesWhileTheTimeScaleIsZero) {
    probe("P/A").Steps("x", 0.1f);
    h.engine.time().setTimeScale(0.0f);
    probe("B").Steps("y", 0.1f);
    h.frames(1000);
    h.frames(10, 0.25f);
    EXPECT_FALSE(ran("A.x2"));
    EXPECT_FALSE(ran("B.y2"));
    EXPECT_EQ(h.engine.sequences().waiting(), 2u);

    // Raised again, the waits go on from where they stood, not from the real time that passed.
    h.engine.time().setTimeScale(1.0f);
    h.frames(5);
    EXPECT_FALSE(ran("A.x2"));
    h.frames(1);
    EXPECT_TRUE(ran("A.x2"));
    EXPECT_TRUE(ran("B.y2"));
}

TEST_F(SequenceTest, SequencesRunIndependently) {
    SequenceProbeController& a = probe("P/A");
    a.Steps("x", 0.1f);
    a.Steps("y", 0.05f);
    a.Failing();
    a.Steps("x", 0.1f);  // the same sequence twice: two runs of their own
    probe("B").Steps("z", 0.05f);
    h.frames(20);
    EXPECT_EQ(stepsOnly(take()),
              (std::vector<std::string>{"A.x1", "A.y1", "A.fail1", "A.x1",  // at the start
                                        "B.z1",                             //
                                        "A.y2", "A.fail2", "B.z2",          // frame 3
                                        "A.x2", "A.x2", "A.y3", "B.z3",     // frame 6, in waiting order
                                        "A.x3", "A.x3"}));                  // frame 12
    EXPECT_EQ(h.logLines("'Nowhere' not found").size(), 1u);
    EXPECT_EQ(h.engine.sequences().waiting(), 0u);
}

// A sequence ends with its controller's object (switched off, also through a parent, or
// destroyed) and with its scene; nothing brings it back.
TEST_F(SequenceTest, EndsWithItsObjectOrItsScene) {
    struct Case {
        const char* how;
        std::function<void(EngineHarness&)> end;
        bool object_comes_back;
    };
    const std::vector<Case> cases = {
        {"object switched off", [](EngineHarness& e) { e.scene().find("P/A").setActive(false); }, true},
        {"parent switched off", [](EngineHarness& e) { e.scene().find("P").setActive(false); }, true},
        {"moved under an inactive object",
         [](EngineHarness& e) {
             SceneObject& hidden = e.scene().create("Hidden");
             hidden.setActive(false);
             e.scene().find("P/A").setParent(&hidden);
         },
         false},
        {"object destroyed", [](EngineHarness& e) { e.scene().destroy(e.scene().find("P/A")); }, false},
        {"parent destroyed", [](EngineHarness& e) { e.scene().destroy(e.scene().find("P")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        h.start("Seq", sceneOf({object("P", true, {object("A")}), object("B")}));
        frame_of.clear();
        probe("P/A").Steps("x", 0.1f);
        probe("B").Steps("y", 0.1f);
        h.frames(5);
        // Ended in the frame the wait runs out, before the resumption phase.
        hooks["B.onFrame"] = [&](SequenceProbeController&) {
            hooks.erase("B.onFrame");
            c.end(h);
        };
        h.frames(1);
        if (c.object_comes_back) {
            h.scene().tryFindAny("P")->setActive(true);
            h.scene().tryFindAny("P/A")->setActive(true);
        }
        h.frames(20);
        EXPECT_FALSE(ran("A.x2"));
        EXPECT_TRUE(ran("B.y3"));
        EXPECT_EQ(h.engine.sequences().waiting(), 0u);
    }
}

// The scene stays until the end of the frame that loads another, so its sequences may still take
// a step in that frame, and none after it.
TEST_F(SequenceTest, EndsWithItsSceneAtTheEndOfTheLoadingFrame) {
    probe("P/A").Steps("x", 0.1f);
    h.frames(5);
    hooks["B.onFrame"] = [&](SequenceProbeController& b) {
        hooks.erase("B.onFrame");
        b.engine().loadScene("Other");
    };
    h.frames(1);
    EXPECT_TRUE(ran("A.x2"));
    EXPECT_EQ(h.scene().name(), "Other");
    EXPECT_EQ(h.engine.sequences().waiting(), 0u);
    h.frames(20);
    EXPECT_FALSE(ran("A.x3"));
}

// The step that switches its own object off runs to its end; the sequence ends at its next wait.
TEST_F(SequenceTest, ASequenceThatEndsItsOwnObjectFinishesThatStepOnly) {
    struct Case {
        const char* how;
        std::function<void(SequenceProbeController&)> act;
    };
    const std::vector<Case> cases = {
        {"switched off", [](SequenceProbeController& c) { c.object().setActive(false); }},
        {"parent switched off", [](SequenceProbeController& c) { c.object().parent()->setActive(false); }},
        {"switched off and on again",
         [](SequenceProbeController& c) {
             c.object().setActive(false);
             c.object().setActive(true);
         }},
        {"destroyed", [](SequenceProbeController& c) { c.scene().destroy(c.object()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        h.start("Seq", sceneOf({object("P", true, {object("A")}), object("B")}));
        take();
        probe("P/A").ActOnItself(c.act);
        h.frames(30);
        EXPECT_EQ(stepsOnly(take()), (std::vector<std::string>{"A.self1", "A.self2", "A.self3"}));
        EXPECT_EQ(h.engine.sequences().waiting(), 0u);
    }
    // What was destroyed is gone at the end of that frame.
    EXPECT_EQ(h.scene().tryFindAny("P/A"), nullptr);
}

}  // namespace
}  // namespace golazor::test
