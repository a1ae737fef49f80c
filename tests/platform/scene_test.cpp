/*
 * Checks the scene tree on two levels. The look-up, tree and transform tests build a Scene by hand
 * with a null engine, so they cover structure and arithmetic without any frame running. The run
 * tests load JSON scenes through EngineHarness and step frames, because deferred destruction and
 * controller calls need a live engine. There a probe controller counts the calls it gets. It
 * copies its counts into statics when destroyed, so a test can read them after the instance is
 * gone.
 */
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// Counts the calls the engine makes, for the parts of the tree tests that need a running scene.
class SceneProbeController : public Controller {
  public:
    /// The path of an object this controller destroys in its next onFrame ("" for none).
    std::string destroy_in_frame;

    void onCreated() override { ++created; }
    // Destroys its victim halfway through a frame and then looks it up again, to show that removal
    // is deferred. The reference stays usable after destroy() for the same reason.
    void onFrame() override {
        ++frames;
        if (destroy_in_frame.empty()) return;
        SceneObject& victim = find(destroy_in_frame);
        scene().destroy(victim);
        still_found_after_destroy = tryFind(destroy_in_frame) == &victim;
        // Makes the request one-shot. Left set, the next onFrame would look the path up again, and
        // would destroy a new object that had taken over the name, as
        // DestroyTakesEffectAtTheEndOfTheFrame creates.
        destroy_in_frame.clear();
    }
    void onLateFrame() override { ++late_frames; }
    // The counts are members and vanish with the controller, so they are saved here. When several
    // probes go in one frame, the saved counts are those of whichever was destroyed last, while
    // the total covers them all.
    void onDestroyed() override {
        ++destroyed_total;
        frames_of_last_destroyed = frames;
        late_frames_of_last_destroyed = late_frames;
    }

    int created = 0;
    int frames = 0;
    int late_frames = 0;
    // Read by the test after the frame, when the victim itself can no longer be inspected.
    bool still_found_after_destroy = false;
    // Shared by every probe in the process, so it carries over from one test to the next unless
    // reset; SceneRunTest does that in SetUp.
    static inline int destroyed_total = 0;
    // Not reset between tests: this and the late count mean something only once a probe has been
    // destroyed in the current test.
    static inline int frames_of_last_destroyed = 0;
    static inline int late_frames_of_last_destroyed = 0;
};

// Registration lets the JSON scenes below name this type under "components" and set its field by
// key.
GOLAZOR_REGISTER(SceneProbeController) {
    type.field("destroy_in_frame", &SceneProbeController::destroy_in_frame);
}

// Returns the new object so that calls can be nested: the inner add() is a parent argument, so it
// has run before the outer one creates its child.
SceneObject& add(Scene& scene, const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = scene.create(name, parent);
    o.setActive(active);
    return o;
}

// Compares by component with an absolute tolerance, since world values pass through float
// rotations and rarely come out exact.
void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A quaternion and its negation describe the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so a tolerance of 1e-5
// lets through about half a degree.
void expectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// The panels and paths of the shell, built the way the scenes hold them:
//   Gameover / Info (hidden panel) / Steps
//   Loading / Info / Text
//   Enem_row2 / Enem_hit / Body
//   Hidden (inactive) / Child
//   Dup (inactive), Dup
class LookUpTest : public ::testing::Test {
  protected:
    LookUpTest() {
        SceneObject& gameover = add(scene, "Gameover");
        add(scene, "Steps", &add(scene, "Info", &gameover, false));
        SceneObject& loading = add(scene, "Loading");
        add(scene, "Text", &add(scene, "Info", &loading));
        add(scene, "Body", &add(scene, "Enem_hit", &add(scene, "Enem_row2")));
        add(scene, "Child", &add(scene, "Hidden", nullptr, false));
        // The inactive Dup is created before the active one, so a look-up that stopped at the
        // first matching name would fail the "Dup" case.
        add(scene, "Dup", nullptr, false);
        add(scene, "Dup");
        scene.begin();
    }

    // No engine is passed: these tests need the tree alone. As a member it is built before the
    // constructor body fills it.
    Scene scene{nullptr, "Tree"};
};

// Runs each path through both look-ups, which must agree: where tryFind gives nullptr, find throws
// LookupError, and otherwise both give the same object. "Info" shows the effect of activity:
// Gameover's Info is hidden, so the name resolves to the one under Loading.
TEST_F(LookUpTest, FindByNameOrPathFindsOnlyObjectsActiveWithAllTheirAncestors) {
    struct Case {
        const char* path;
        const char* found;  // the path of what is found, nullptr for nothing
    };
    // Without a leading slash the first element may match at any depth, so "Enem_hit/Body" works
    // although Enem_hit is not a root. An empty path or an empty last element matches nothing.
    const std::vector<Case> cases = {
        {"Gameover", "Gameover"},
        {"Gameover/Info", nullptr},  // the holder is active, its panel hidden
        {"Gameover/Info/Steps", nullptr},
        {"Steps", nullptr},
        {"Info", "Loading/Info"},
        {"Loading/Info/Text", "Loading/Info/Text"},
        {"Info/Text", "Loading/Info/Text"},
        {"Enem_row2/Enem_hit/Body", "Enem_row2/Enem_hit/Body"},
        {"Enem_hit/Body", "Enem_row2/Enem_hit/Body"},
        {"Enem_row2/Body", nullptr},  // each element names the parent, not any ancestor
        {"Body/Enem_hit", nullptr},
        {"Hidden", nullptr},
        {"Child", nullptr},
        {"Hidden/Child", nullptr},
        {"Dup", "Dup"},
        {"/Loading/Info", "Loading/Info"},
        {"/Info/Text", nullptr},  // a leading slash anchors at the top
        {"Nowhere", nullptr},
        {"", nullptr},
        {"Loading/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.path + "'");
        SceneObject* found = scene.tryFind(c.path);
        if (!c.found) {
            // The message is evaluated only if the check fails, and then found is not null, so
            // calling path() on it is fine.
            EXPECT_EQ(found, nullptr) << found->path();
            EXPECT_THROW(scene.find(c.path), LookupError);
            continue;
        }
        // Stops the test on null, because the lines below dereference found.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->path(), c.found);
        // For "Dup" this is the check that decides, as both objects of that name have the same
        // path.
        EXPECT_TRUE(found->activeInHierarchy());
        EXPECT_EQ(&scene.find(c.path), found);
    }
}

TEST_F(LookUpTest, ShowingAndHidingAPanelDecidesWhetherItsPathIsFound) {
    SceneObject& gameover = scene.find("Gameover");
    // Reached by index, since a path look-up from the scene would not see the panel while it is
    // hidden.
    gameover.child(0).setActive(true);
    ASSERT_NE(scene.tryFind("Gameover/Info"), nullptr);
    EXPECT_EQ(scene.tryFind("Gameover/Info"), &gameover.child(0));
    EXPECT_NE(scene.tryFind("Gameover/Info/Steps"), nullptr);

    gameover.child(0).setActive(false);
    EXPECT_EQ(scene.tryFind("Gameover/Info"), nullptr);

    // Switching the holder off hides the shown panel too; back on, it is found again.
    gameover.child(0).setActive(true);
    // Info's own flag stays on here; it is the inactive ancestor that makes the look-up fail. That
    // is why line-by-line the panel reappears once Gameover alone is switched back on.
    gameover.setActive(false);
    EXPECT_EQ(scene.tryFind("Gameover/Info"), nullptr);
    EXPECT_EQ(scene.tryFind("Gameover"), nullptr);
    gameover.setActive(true);
    EXPECT_NE(scene.tryFind("Gameover/Info"), nullptr);
}

// Look-ups that start from an object ignore activity, unlike those that start from the scene. This
// is how code reaches a hidden panel in order to show it.
TEST_F(LookUpTest, ChildByIndexAndRelativePathFindInactiveObjectsToo) {
    SceneObject& gameover = scene.find("Gameover");
    EXPECT_EQ(gameover.child(0).name(), "Info");
    EXPECT_FALSE(gameover.child(0).activeSelf());
    EXPECT_EQ(gameover.find("Info/Steps").path(), "Gameover/Info/Steps");
    EXPECT_EQ(gameover.tryFind("Steps"), nullptr);  // a relative path starts at the children
    EXPECT_EQ(gameover.tryFind("Info/Nowhere"), nullptr);
    EXPECT_EQ(gameover.tryFind(""), nullptr);

    // tryFindAny also sees inactive objects. The result is dereferenced unchecked because the
    // fixture always creates Hidden.
    SceneObject& hidden = *scene.tryFindAny("Hidden");
    EXPECT_EQ(&hidden.find("Child"), &hidden.child(0));
    EXPECT_EQ(hidden.child(0).name(), "Child");

    // Gameover has one child, so 1 is just past the end and -1 just before the start; tryChild
    // answers both with nullptr where child() throws.
    EXPECT_EQ(gameover.tryChild(1), nullptr);
    EXPECT_EQ(gameover.tryChild(-1), nullptr);
    // Caught by hand rather than with EXPECT_THROW because the message matters too: it has to name
    // the index or path and the object searched.
    try {
        gameover.child(1);
        ADD_FAILURE() << "child 1 of Gameover was found";
    } catch (const LookupError& e) {
        EXPECT_NE(std::string(e.what()).find("Child 1 of 'Gameover'"), std::string::npos) << e.what();
    }
    try {
        gameover.find("Info/Nowhere");
        ADD_FAILURE() << "Info/Nowhere was found";
    } catch (const LookupError& e) {
        EXPECT_NE(std::string(e.what()).find("'Info/Nowhere' not found below 'Gameover'"), std::string::npos)
            << e.what();
    }
}

// The reference to text stays valid through the rename and both moves, so comparing addresses
// proves that the same object is found under each new path.
TEST_F(LookUpTest, LookUpsFollowRenamingAndReparenting) {
    SceneObject& text = scene.find("Loading/Info/Text");
    text.setName("Label");
    EXPECT_EQ(scene.tryFind("Loading/Info/Text"), nullptr);
    EXPECT_EQ(scene.tryFind("Loading/Info/Label"), &text);

    // Moved under the hidden panel, it is no longer found by name, only along its new path.
    SceneObject& panel = scene.find("Gameover").child(0);
    text.setParent(&panel);
    EXPECT_EQ(scene.tryFind("Label"), nullptr);
    EXPECT_EQ(scene.find("Gameover").tryFind("Info/Label"), &text);
    EXPECT_EQ(scene.find("Loading/Info").childCount(), 0);
    text.setParent(nullptr);
    // The leading slash matters: it matches only at the top, which shows that a null parent turned
    // the object into a root.
    EXPECT_EQ(scene.tryFind("/Label"), &text);
    EXPECT_EQ(text.parent(), nullptr);
}

TEST(SceneTreeTest, ChildrenKeepTheirOrderAndObjectsTheirTags) {
    Scene scene(nullptr, "Tree");
    SceneObject& root = add(scene, "Root");
    SceneObject& a = add(scene, "A", &root);
    // Inactive on purpose: child lists and counts must include it all the same.
    SceneObject& b = add(scene, "B", &root, false);
    SceneObject& c = add(scene, "C", &root);
    scene.begin();

    ASSERT_EQ(root.childCount(), 3);
    EXPECT_EQ(root.children(), (std::vector<SceneObject*>{&a, &b, &c}));
    EXPECT_EQ(c.siblingIndex(), 2);
    EXPECT_EQ(a.parent(), &root);
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(c.path(), "Root/C");
    EXPECT_EQ(scene.roots(), (std::vector<SceneObject*>{&root}));

    // Re-parenting appends at the end of the new parent's children.
    a.setParent(&c);
    // Taking A out closes the gap, so B and C move up without changing their order.
    EXPECT_EQ(root.children(), (std::vector<SceneObject*>{&b, &c}));
    EXPECT_EQ(a.path(), "Root/C/A");
    // A now sits at Root/C/A, so putting Root under it would close a loop. An object as its own
    // parent is the shortest such loop and is refused in the same way.
    EXPECT_THROW(root.setParent(&a), std::logic_error);
    EXPECT_THROW(c.setParent(&c), std::logic_error);

    EXPECT_EQ(a.tag(), "Untagged");
    a.setTag("Obstacle");
    EXPECT_TRUE(a.compareTag("Obstacle"));
    EXPECT_FALSE(a.compareTag("Untagged"));
    EXPECT_FALSE(b.compareTag("Obstacle"));
}

// Covers both ways a controller could be started: one added before begin() and one added after it.
// With no engine, neither gets onCreated.
TEST(SceneTreeTest, ABareTreeNeverRunsEntryPoints) {
    Scene scene(nullptr, "Bare");
    add(scene, "Early").add<SceneProbeController>();
    scene.begin();
    SceneProbeController& late = add(scene, "Late").add<SceneProbeController>();
    EXPECT_EQ(late.created, 0);
    EXPECT_EQ(scene.find("Early").get<SceneProbeController>().created, 0);
}

// Traces one child through its parent. The local offset (1, 0, 0) is doubled to (2, 0, 0), turned
// to (0, 0, -2) and added to (1, 2, 3), giving (1, 2, 1). The turns about the same axis add up to
// 120 degrees and the scales multiply to 6.
TEST(TransformTest, WorldValuesComposeThroughTheParents) {
    Scene scene(nullptr, "Transforms");
    SceneObject& parent = add(scene, "Parent");
    SceneObject& child = add(scene, "Child", &parent);
    scene.begin();
    parent.setLocalPosition({1.0f, 2.0f, 3.0f});
    parent.setLocalRotation(quatFromEuler({0.0f, 90.0f, 0.0f}));
    parent.setLocalScale(glm::vec3(2.0f));
    child.setLocalPosition({1.0f, 0.0f, 0.0f});
    child.setLocalRotation(quatFromEuler({0.0f, 30.0f, 0.0f}));
    child.setLocalScale(glm::vec3(3.0f));

    // A quarter turn about the up axis takes +x to -z; the parent's scale doubles the offset.
    expectNear(child.position(), {1.0f, 2.0f, 1.0f});
    expectSameRotation(child.rotation(), quatFromEuler({0.0f, 120.0f, 0.0f}));
    expectNear(child.lossyScale(), glm::vec3(6.0f));
    // Forward is local +z, which the quarter turn takes to +x.
    expectNear(parent.forward(), {1.0f, 0.0f, 0.0f});
    expectNear(parent.right(), {0.0f, 0.0f, -1.0f});
    expectNear(parent.up(), {0.0f, 1.0f, 0.0f});

    // World setters must work back through the parent. This target is the parent's own position,
    // so the local offset becomes zero.
    child.setPosition({1.0f, 2.0f, 3.0f});
    expectNear(child.localPosition(), glm::vec3(0.0f));
    child.setRotation(quatFromEuler({0.0f, 90.0f, 0.0f}));
    // The expected value is the identity, written with w first: the child now has exactly its
    // parent's rotation.
    expectSameRotation(child.localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    child.setEulerAngles({0.0f, 180.0f, 0.0f});
    expectSameRotation(child.rotation(), quatFromEuler({0.0f, 180.0f, 0.0f}));
    // A world turn of 180 less the parent's 90 leaves 90.
    expectSameRotation(child.localRotation(), quatFromEuler({0.0f, 90.0f, 0.0f}));
}

// Each case runs twice on a fresh scene, once per value of the keep flag. Take "stretched to
// plain": the local position (1, -2, 0.5) lies at world (1, -5, 0.5). Keeping the world transform
// under the new parent at (2, 0, 0) requires a local position of (-1, -5, 0.5); keeping the local
// one moves the object to world (3, -2, 0.5).
TEST(TransformTest, ReparentingKeepsTheWorldTransformUnlessToldNot) {
    struct Place {
        glm::vec3 position;
        glm::vec3 euler;
        glm::vec3 scale;
    };
    struct Case {
        const char* what;
        Place from;
        Place to;
        // When set, the object is moved to the root level and the "to" place has no effect on the
        // outcome.
        bool to_top;
    };
    const std::vector<Case> cases = {
        {"plain to turned and scaled",
         {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
         {{5, -1, 2}, {0, 90, 0}, {2, 2, 2}},
         false},
        {"turned to turned about another axis",
         {{1, 2, 3}, {30, 0, 0}, {1, 1, 1}},
         {{-4, 0, 1}, {0, 45, 10}, {0.5f, 0.5f, 0.5f}},
         false},
        {"stretched to plain", {{0, 1, 0}, {0, 0, 0}, {1, 3, 1}}, {{2, 0, 0}, {0, 0, 0}, {1, 1, 1}}, false},
        {"turned and scaled to the top", {{3, 3, 3}, {0, 0, 90}, {2, 2, 2}}, {}, true},
    };
    for (const Case& c : cases) {
        for (bool keep : {true, false}) {
            SCOPED_TRACE(std::string(c.what) +
                         (keep ? ", keeping the world transform" : ", keeping the local one"));
            Scene scene(nullptr, "Reparent");
            SceneObject& from = add(scene, "From");
            SceneObject& to = add(scene, "To");
            SceneObject& moved = add(scene, "Moved", &from);
            scene.begin();
            from.setLocalPosition(c.from.position);
            from.setLocalRotation(quatFromEuler(c.from.euler));
            from.setLocalScale(c.from.scale);
            to.setLocalPosition(c.to.position);
            to.setLocalRotation(quatFromEuler(c.to.euler));
            to.setLocalScale(c.to.scale);
            moved.setLocalPosition({1.0f, -2.0f, 0.5f});
            // Turned about the axis the stretched parent scales, so the world transform has no skew.
            moved.setLocalRotation(quatFromEuler({0.0f, 20.0f, 0.0f}));

            // World and local values are copied before the move, as setParent changes one set or
            // the other.
            const glm::vec3 world_position = moved.position();
            const glm::quat world_rotation = moved.rotation();
            const glm::vec3 world_scale = moved.lossyScale();
            const Transform local = moved.local();
            moved.setParent(c.to_top ? nullptr : &to, keep);
            EXPECT_EQ(moved.parent(), c.to_top ? nullptr : &to);
            if (keep) {
                expectNear(moved.position(), world_position);
                expectSameRotation(moved.rotation(), world_rotation);
                expectNear(moved.lossyScale(), world_scale);
            } else {
                expectNear(moved.localPosition(), local.position);
                expectSameRotation(moved.localRotation(), local.rotation);
                expectNear(moved.localScale(), local.scale);
            }
        }
    }
}

class SceneRunTest : public ::testing::Test {
  protected:
    // The count is static, so probes destroyed in earlier tests would otherwise be included.
    void SetUp() override { SceneProbeController::destroyed_total = 0; }

    EngineHarness h;
};

// Victim has a child, Part, and both carry a probe. Destroying Victim must take the whole subtree,
// hence two objects, two controllers and two onDestroyed calls fewer or more in the checks below.
TEST_F(SceneRunTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    h.start("Destroy", json::parse(R"({"objects": [
        {"name": "Killer",
         "components": [{"type": "SceneProbeController", "destroy_in_frame": "Holder/Victim"}]},
        {"name": "Holder", "children": [
            {"name": "Victim", "components": [{"type": "SceneProbeController"}],
             "children": [{"name": "Part", "components": [{"type": "SceneProbeController"}]}]},
            {"name": "Other"}]}]})"));
    // Taken before the first frame, since that frame already carries out the destruction.
    const size_t objects_before = h.scene().objects().size();
    const size_t controllers_before = h.scene().controllers().size();

    h.frames(1);
    SceneProbeController& killer = h.scene().find("Killer").get<SceneProbeController>();
    EXPECT_TRUE(killer.still_found_after_destroy);
    EXPECT_EQ(h.scene().tryFindAny("Holder/Victim"), nullptr);
    EXPECT_EQ(h.scene().tryFindAny("Part"), nullptr);
    EXPECT_EQ(h.scene().find("Holder").childCount(), 1);
    EXPECT_EQ(h.scene().find("Holder").child(0).name(), "Other");
    EXPECT_EQ(h.scene().objects().size(), objects_before - 2);
    EXPECT_EQ(h.scene().controllers().size(), controllers_before - 2);
    EXPECT_EQ(SceneProbeController::destroyed_total, 2);

    // The name is free again for a new object.
    SceneObject& again = h.scene().create("Victim", &h.scene().find("Holder"));
    EXPECT_EQ(h.scene().tryFind("Holder/Victim"), &again);
    h.frames(1);
    EXPECT_EQ(killer.frames, 2);
}

// Victim is listed before Killer, so its onFrame has already run when Killer destroys it. The
// saved counts of one onFrame and no onLateFrame show that calls stop at once, although the object
// itself lasts until the end of the frame.
TEST_F(SceneRunTest, ADestroyedObjectGetsNoMoreCallsInThatFrame) {
    h.start(
        "Destroy",
        sceneOf({{{"name", "Victim"}, {"components", {{{"type", "SceneProbeController"}}}}},
                 {{"name", "Killer"},
                  {"components", {{{"type", "SceneProbeController"}, {"destroy_in_frame", "Victim"}}}}}}));
    h.frames(1);
    EXPECT_EQ(SceneProbeController::destroyed_total, 1);
    EXPECT_EQ(SceneProbeController::frames_of_last_destroyed, 1);
    EXPECT_EQ(SceneProbeController::late_frames_of_last_destroyed, 0);
}

TEST_F(SceneRunTest, DestroyGoesByTheTreeAtTheEndOfTheFrame) {
    h.start("Destroy", sceneOf({{{"name", "Parent"}, {"children", {{{"name", "Kept"}}, {{"name", "Lost"}}}}},
                                {{"name", "Elsewhere"}}}));
    Scene& scene = h.scene();
    SceneObject& parent = scene.find("Parent");
    scene.destroy(parent);
    // Asking twice, or asking for a child of an object already marked, must not destroy anything
    // twice.
    scene.destroy(parent);
    scene.destroy(scene.find("Parent/Lost"));
    // Taken out from under the parent before the end of the frame, it stays; made under it, it goes.
    scene.find("Parent/Kept").setParent(&scene.find("Elsewhere"));
    // The only controller in this scene, so the total of 1 below proves that an object added under
    // a doomed parent is destroyed with it and still gets onDestroyed.
    scene.create("Late", &parent).add<SceneProbeController>();
    h.frames(1);
    EXPECT_EQ(scene.tryFindAny("Parent"), nullptr);
    EXPECT_EQ(scene.tryFindAny("Lost"), nullptr);
    EXPECT_EQ(scene.tryFindAny("Late"), nullptr);
    ASSERT_NE(scene.tryFind("Elsewhere/Kept"), nullptr);
    EXPECT_FALSE(scene.find("Elsewhere/Kept").destroyPending());
    // Elsewhere and Kept remain, and of these only Elsewhere is a root.
    EXPECT_EQ(scene.objects().size(), 2u);
    EXPECT_EQ(scene.roots().size(), 1u);
    EXPECT_TRUE(scene.controllers().empty());
    EXPECT_EQ(SceneProbeController::destroyed_total, 1);
}

TEST_F(SceneRunTest, InstantiateMakesAnIndependentCopyOfATemplateUnderAParent) {
    h.engine.library().addTemplate("Heart", {{"name", "Heart"},
                                             {"tag", "Obstacle"},
                                             {"position", {1, 0, 0}},
                                             {"components", {{{"type", "SceneProbeController"}}}},
                                             {"children", {{{"name", "Icon"}, {"active", false}}}}});
    h.start("Hearts",
            sceneOf({{{"name", "Holder"}, {"position", {0, 5, 0}}}, {{"name", "Shelf"}, {"active", false}}}));
    Scene& scene = h.scene();
    h.frames(1);

    SceneObject& first = scene.instantiate("Heart", &scene.find("Holder"));
    SceneObject& second = scene.instantiate("Heart", &scene.find("Holder"));
    EXPECT_NE(&first, &second);
    EXPECT_EQ(first.path(), "Holder/Heart");
    EXPECT_EQ(second.siblingIndex(), 1);
    EXPECT_TRUE(first.compareTag("Obstacle"));
    // The template's offset (1, 0, 0) is taken relative to Holder at (0, 5, 0).
    expectNear(first.position(), {1.0f, 5.0f, 0.0f});
    EXPECT_FALSE(first.child(0).activeSelf());
    // No frame has run since instantiate(), so onCreated was called inside it.
    EXPECT_EQ(first.get<SceneProbeController>().created, 1);
    // Moving one copy and then checking the other shows that they share no transform.
    first.setLocalPosition({9.0f, 0.0f, 0.0f});
    expectNear(second.position(), {1.0f, 5.0f, 0.0f});
    h.frames(1);
    EXPECT_EQ(first.get<SceneProbeController>().frames, 1);

    // Under an inactive parent nothing runs until the parent is switched on.
    SceneObject& shelved = scene.instantiate("Heart", scene.tryFindAny("Shelf"));
    EXPECT_EQ(shelved.get<SceneProbeController>().created, 0);
    scene.tryFindAny("Shelf")->setActive(true);
    // Switching the parent on calls onCreated straight away, again with no frame in between.
    EXPECT_EQ(shelved.get<SceneProbeController>().created, 1);

    // Copies are destroyed in the scene like any other object.
    scene.destroy(first);
    h.frames(1);
    EXPECT_EQ(scene.find("Holder").childCount(), 1);
}

TEST_F(SceneRunTest, InstantiatingAMissingTemplateFailsAsALookUpAndLeavesTheScene) {
    // The good child comes before the bad one, whose "colour" key is not accepted. Objects built
    // before the error turns up would thus be left in the scene if the failure were not undone or
    // caught beforehand.
    h.engine.library().addTemplate(
        "Broken", {{"name", "Broken"}, {"children", {{{"name", "Fine"}}, {{"name", "Bad"}, {"colour", 1}}}}});
    h.start("Hearts", sceneOf({{{"name", "Holder"}}}));
    Scene& scene = h.scene();
    const size_t objects_before = scene.objects().size();
    // Covers a name that was never added, a template with faulty content and a name that looks
    // like a file path. All three must surface as a LookupError that quotes the template name.
    for (const char* name : {"Nope", "Broken", "../Heart"}) {
        SCOPED_TRACE(name);
        try {
            scene.instantiate(name, &scene.find("Holder"));
            ADD_FAILURE() << "instantiated";
        } catch (const LookupError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("Template '") + name + "'"), std::string::npos)
                << e.what();
        }
        // Checked after each failure, so a leftover is reported under the name that caused it.
        EXPECT_EQ(scene.objects().size(), objects_before);
        EXPECT_EQ(scene.find("Holder").childCount(), 0);
        EXPECT_EQ(scene.tryFindAny("Fine"), nullptr);
    }
}

}  // namespace
}  // namespace golazor::test
