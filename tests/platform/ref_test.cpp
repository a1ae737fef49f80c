#include "platform/core/ref.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// Keeps a designer value and a looked-up pointer across frames, uses both every frame, and can
// run a sequence that uses its target after a wait.
class KeeperController : public Controller {
  public:
    Ref<SceneObject> target;
    Ref<KeeperController> other;
    int frames_used = 0;
    int sequence_steps = 0;

    void onFrame() override {
        use(target, "target").setLocalPosition({1.0f, 0.0f, 0.0f});
        ++frames_used;
    }
    void Touch() { frames_used += 100; }
    void TouchOther() { use(other, "other").Touch(); }
    Sequence Later() {
        co_await seconds(0.1f);
        ++sequence_steps;
        target->setLocalPosition({2.0f, 0.0f, 0.0f});
        ++sequence_steps;
    }
};

GOLAZOR_REGISTER(KeeperController) {
    type.field("target", &KeeperController::target);
    type.field("other", &KeeperController::other);
    type.action("Touch", &KeeperController::Touch);
}

struct KeptReferences : ::testing::Test {
    KeptReferences() {
        harness.start(
            "Refs",
            sceneOf(json::array({
                {{"name", "Keeper"},
                 {"components",
                  json::array({{{"type", "KeeperController"}, {"target", "Target"}, {"other", "Other"}}})}},
                {{"name", "Target"}},
                {{"name", "Other"},
                 {"components", json::array({{{"type", "KeeperController"}, {"target", "Target"}}})}},
                {{"name", "Button"},
                 {"components", json::array({{{"type", "Button"},
                                              {"on_click", json::array({{{"target", "Other"},
                                                                         {"type", "KeeperController"},
                                                                         {"action", "Touch"}}})}}})}},
            })));
        keeper = &harness.scene().find("Keeper").get<KeeperController>();
    }
    void destroy(const char* name) {
        harness.scene().destroy(harness.scene().find(name));
        harness.frames(1);
    }

    EngineHarness harness;
    KeeperController* keeper = nullptr;
};

TEST_F(KeptReferences, ADesignerValueWhoseTargetWasDestroyedFailsLikeAMissingLookUp) {
    harness.frames(2);
    EXPECT_EQ(keeper->frames_used, 2);
    destroy("Target");
    const int before = keeper->frames_used;
    harness.frames(3);
    // The entry point ends at the use, each frame, with a log line naming the field.
    EXPECT_EQ(keeper->frames_used, before);
    EXPECT_FALSE(keeper->target);
    EXPECT_TRUE(keeper->target.expired());
    EXPECT_EQ(harness.logLines("KeeperController.target is not set, or what it named was destroyed").size(),
              6u)
        << "three frames, two keepers";
}

TEST_F(KeptReferences, AButtonWhoseTargetWasDestroyedCallsNothing) {
    const ActionBinding& click = harness.scene().find("Button").get<Button>().on_click.at(0);
    KeeperController& other = harness.scene().find("Other").get<KeeperController>();
    click.invoke();
    EXPECT_EQ(other.frames_used, 100);
    destroy("Other");
    click.invoke();
    EXPECT_EQ(harness.logLines("The target of Touch was destroyed").size(), 1u);
    // An action that reaches the destroyed controller through a kept reference.
    guard(*keeper, "TouchOther", [&] { keeper->TouchOther(); });
    EXPECT_EQ(harness.logLines("KeeperController.other is not set, or what it named was destroyed").size(),
              1u);
}

TEST_F(KeptReferences, ASequenceWhoseTargetIsDestroyedDuringItsWaitEndsAtTheUse) {
    keeper->Later();
    destroy("Target");
    harness.frames(10);
    EXPECT_EQ(keeper->sequence_steps, 1);
    EXPECT_EQ(harness.logLines("a reference whose target was destroyed").size(), 1u);
}

// A scripted player keeps the scene it last saw to tell a new scene from the one it plays. The
// allocator may hand the next scene the freed one's address, so the address alone cannot tell.
TEST(KeptReferenceLife, ASceneReferenceReadsEmptyOnceTheSceneIsDeleted) {
    auto first = std::make_unique<Scene>(nullptr, "First");
    Ref<const Scene> seen = first.get();
    EXPECT_EQ(seen.get(), first.get());
    first.reset();
    EXPECT_FALSE(seen);
    EXPECT_TRUE(seen.expired());
    auto second = std::make_unique<Scene>(nullptr, "Second");
    EXPECT_NE(seen.get(), second.get()) << "even at the same address";
}

TEST(KeptReferenceLife, TemplateInstancesMadeAndDestroyedManyTimesLeaveNothingBehind) {
    EngineHarness harness;
    harness.engine.library().addTemplate(
        "Prop", json::parse(R"({"name": "Prop", "components": [{"type": "KeeperController", "target": "."}],
                                "children": [{"name": "Part"}, {"name": "Other part"}]})"));
    harness.start("Props", sceneOf(json::array({{{"name", "Holder"}}})));
    Scene& scene = harness.scene();
    SceneObject& holder = scene.find("Holder");
    Ref<SceneObject> last;
    auto cycle = [&] {
        SceneObject& made = scene.instantiate("Prop", &holder);
        last = &made;
        harness.frames(1);
        scene.destroy(made);
        harness.frames(1);
    };
    for (int i = 0; i < 100; ++i) cycle();
    const size_t objects = scene.objects().size();
    const size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 10000; ++i) cycle();
    EXPECT_EQ(scene.objects().size(), objects);
    EXPECT_FALSE(last);
    // A few kilobytes of slack for the allocator's own bookkeeping; a leak of even one object per
    // cycle would be well over a megabyte.
    if (heap != 0) {
        EXPECT_LT(static_cast<long>(mallinfo2().uordblks) - static_cast<long>(heap), 64 * 1024);
    }
}

}  // namespace
}  // namespace golazor::test
