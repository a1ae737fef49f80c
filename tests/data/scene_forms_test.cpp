// The forms that let a scene file say a thing once: a repeat (copies of a group of objects,
// numbered and placed by a step) and children that an instance adds inside its template.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/data/scene_library.h"
#include "tests/platform/engine_fixture.h"
#include "tests/platform/load_error_of.h"

namespace golazor::test {
namespace {

using nlohmann::json;

class RepeatProbe : public Controller {
  public:
    float speed = 0.0f;
    Ref<SceneObject> target;
};

GOLAZOR_REGISTER(RepeatProbe) {
    type.field("speed", &RepeatProbe::speed);
    type.field("target", &RepeatProbe::target);
}

class SceneFormsTest : public ::testing::Test {
  protected:
    SceneLibrary& library() { return h.engine.library(); }

    std::string loadError(const json& objects) {
        library().addScene("Broken", sceneOf(objects));
        return loadErrorOf(library(), "Broken");
    }

    test::EngineHarness h;
};

// Two kinds of object per copy, the copies one after another: the tree reads as if each had been
// written out in that order. One of them is a template instance with its own "set", and the
// template's references stay its own in every copy.
TEST_F(SceneFormsTest, CopiesComeInOrderNumberedAndStepped) {
    library().addTemplate("Post", json::parse(R"({"name": "Post", "children": [
        {"name": "Top", "components": [{"type": "RepeatProbe", "speed": 1, "target": "."}]}]})"));
    library().addTemplate("Fence", json::parse(R"({"name": "Fence", "position": [0, 0, 5], "children": [
        {"repeat": 3, "first": 1, "step": [0, 0.5, 2], "objects": [
            {"name": "Rail{i}", "position": [-2.5, 0.25, 1], "scale": [1, 2, 3],
             "components": [{"type": "RepeatProbe", "speed": 4, "target": "/Keeper"}]},
            {"template": "Post", "name": "Post{i}_{i}", "position": [4, 0, 0], "rotation": [0, 90, 0],
             "set": {"Top": {"RepeatProbe": {"speed": 7}}}}]}]})"));
    h.start("Pitch", json::parse(R"({"objects": [{"name": "Keeper"}, {"template": "Fence"},
        {"repeat": 3, "step": [2.27, 0, 0], "objects": [{"name": "Cone", "position": [-1.17, 0, 0]}]}]})"));
    Scene& scene = h.scene();

    SceneObject& fence = scene.find("Fence");
    std::vector<std::string> names;
    for (const SceneObject* child : fence.children()) names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Rail1", "Post1_1", "Rail2", "Post2_2", "Rail3", "Post3_3"}));
    EXPECT_EQ(fence.localPosition(), glm::vec3(0.0f, 0.0f, 5.0f)) << "the template's own placement stays";

    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const SceneObject& rail = fence.child(2 * k);
        const SceneObject& post = fence.child(2 * k + 1);
        EXPECT_EQ(rail.localPosition(), glm::vec3(-2.5f, 0.25f + 0.5f * k, 1.0f + 2.0f * k));
        EXPECT_EQ(rail.localScale(), glm::vec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(rail.get<RepeatProbe>().speed, 4.0f);
        EXPECT_EQ(rail.get<RepeatProbe>().target.get(), &scene.find("Keeper"));
        EXPECT_EQ(post.localPosition(), glm::vec3(4.0f, 0.5f * k, 2.0f * k));
        EXPECT_EQ(post.localRotation(), fence.child(1).localRotation());
        const RepeatProbe& top = post.find("Top").get<RepeatProbe>();
        EXPECT_EQ(top.speed, 7.0f);
        EXPECT_EQ(top.target.get(), &post) << "a copy of a template points into its own copy";
    }
    // A scene's own list repeats too.
    const std::vector<SceneObject*>& roots = scene.roots();
    ASSERT_EQ(roots.size(), 5u);
    EXPECT_EQ(roots[2]->name(), "Cone");
    EXPECT_EQ(roots[4]->name(), "Cone");
    // The sum is taken as a typed-in position is read: the third cone stands exactly at 3.37.
    EXPECT_EQ(roots[4]->localPosition(), glm::vec3(3.37f, 0.0f, 0.0f));
}

TEST_F(SceneFormsTest, AMalformedRepeatFailsTheLoadSayingWhat) {
    const json rail = {{"name", "Rail{i}"}, {"position", {0, 0, 0}}};
    struct Case {
        const char* what;
        json repeat;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"no count",
         {{"repeat", "many"}, {"step", {0, 0, 1}}, {"objects", {rail}}},
         "\"repeat\" must be a whole number"},
        {"zero", {{"repeat", 0}, {"step", {0, 0, 1}}, {"objects", {rail}}}, "from 1 to 1000, found 0"},
        {"too many", {{"repeat", 1001}, {"step", {0, 0, 1}}, {"objects", {rail}}}, "found 1001"},
        {"negative first",
         {{"repeat", 2}, {"first", -1}, {"step", {0, 0, 1}}, {"objects", {rail}}},
         "\"first\""},
        {"no step", {{"repeat", 2}, {"objects", {rail}}}, "needs a \"step\""},
        {"flat step", {{"repeat", 2}, {"step", {0, 1}}, {"objects", {rail}}}, "'step'"},
        {"no objects", {{"repeat", 2}, {"step", {0, 0, 1}}}, "a list of \"objects\""},
        {"unplaced object",
         {{"repeat", 2}, {"step", {0, 0, 1}}, {"objects", {{{"name", "Rail"}}}}},
         "\"position\""},
        {"nested repeat",
         {{"repeat", 2}, {"step", {0, 0, 1}}, {"objects", {{{"repeat", 2}, {"position", {0, 0, 0}}}}}},
         "\"position\""},
        {"typo",
         {{"repeat", 2}, {"steps", {0, 0, 1}}, {"objects", {rail}}},
         "unknown key \"steps\" in a repeat"},
        {"bad object",
         {{"repeat", 2},
          {"step", {0, 0, 1}},
          {"objects", {{{"name", "Rail"}, {"position", {0, 0, 0}}, {"size", 2}}}}},
         "object 'Row/Rail': unknown key \"size\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = loadError({{{"name", "Row"}, {"children", {c.repeat}}}});
        EXPECT_NE(error.find("Broken (in memory): object 'Row"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// A panel template with one page; a longer panel starts from it and adds a page in the same list,
// and a scene's instance adds one more. References in what is added read as the rest of the file
// they are written in does.
TEST_F(SceneFormsTest, AnInstanceAddsChildrenAfterThoseOfItsTemplate) {
    library().addTemplate("Panel", json::parse(R"({"name": "Panel", "children": [
        {"name": "Steps", "children": [{"name": "Page0"}]}, {"name": "Buttons"}]})"));
    library().addTemplate("Long_panel", json::parse(R"({"template": "Panel", "set": {"Steps": {"children": [
        {"name": "Page1", "active": false, "components": [{"type": "RepeatProbe", "target": "Buttons"}]}]}}})"));
    h.start("Pitch", json::parse(R"({"objects": [{"name": "Keeper"}, {"template": "Long_panel", "set": {
        "Steps": {"children": [{"name": "Page2", "components": [{"type": "RepeatProbe", "target": "Keeper"}]}]},
        "Steps/Page1": {"RepeatProbe": {"speed": 3}}}}]})"));
    Scene& scene = h.scene();

    const SceneObject& steps = scene.find("Panel/Steps");
    std::vector<std::string> names;
    for (const SceneObject* child : steps.children()) names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Page0", "Page1", "Page2"}));
    EXPECT_EQ(scene.find("Panel").children().back()->name(), "Buttons") << "nothing lands beside Steps";
    EXPECT_FALSE(steps.child(1).activeSelf());
    EXPECT_EQ(steps.child(1).get<RepeatProbe>().target.get(), &scene.find("Panel/Buttons"));
    EXPECT_EQ(steps.child(1).get<RepeatProbe>().speed, 3.0f) << "a page the base added takes values too";
    EXPECT_EQ(steps.child(2).get<RepeatProbe>().target.get(), &scene.find("Keeper"));

    EXPECT_NE(loadError({{{"template", "Panel"}, {"set", {{"Steps", {{"children", {{"name", "Page1"}}}}}}}}})
                  .find("object 'Panel/Steps': \"set\": \"children\" must be a list"),
              std::string::npos);
}

}  // namespace
}  // namespace golazor::test
