// Templates that start from other templates: what each one changes, the chain in load errors,
// and templates that include themselves.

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
using test::sceneOf;

// One plain value and one object reference are enough to tell which template's "set" won and from
// which root a path was resolved.
class InheritanceProbe : public Controller {
  public:
    float speed = 0.0f;
    Ref<SceneObject> target;
};

// The strings are the keys that the JSON in these tests uses; a field left out here could not be
// set from a template.
GOLAZOR_REGISTER(InheritanceProbe) {
    type.field("speed", &InheritanceProbe::speed);
    type.field("target", &InheritanceProbe::target);
}

class TemplateInheritanceTest : public ::testing::Test {
  protected:
    // This is the library the engine itself loads from, so templates added through it are visible
    // to start, loadScene and instantiate.
    SceneLibrary& library() { return h.engine.library(); }

    // The load error of a scene made of one instance of `name`.
    std::string loadError(const std::string& name) {
        // Each call replaces the previous "Broken" scene, so a later load by that name meets the
        // template given last.
        library().addScene("Broken", sceneOf({{{"template", name}}}));
        return loadErrorOf(library(), "Broken");
    }

    test::EngineHarness h;
};

// A base body; "Kicker" starts from it and changes a value, its tag and adds a child; "Captain"
// starts from "Kicker". References in each stay relative to the instance's root.
TEST_F(TemplateInheritanceTest, ATemplateStartsFromAnotherAndChangesOnlyWhatDiffers) {
    // The target "." sits on Model's component but means the root of the instance, not Model
    // itself.
    library().addTemplate("Body", json::parse(R"({"name": "Body", "children": [
        {"name": "Model", "components": [{"type": "InheritanceProbe", "speed": 1, "target": "."}]},
        {"name": "Shadow", "scale": [2, 2, 2]}]})"));
    // "set" is keyed by child name, then by component type and field; "active" belongs to the
    // object and so stands directly under the child name.
    library().addTemplate("Kicker", json::parse(R"({"template": "Body", "name": "Kicker", "tag": "Obstacle",
        "set": {"Model": {"InheritanceProbe": {"speed": 5}}, "Shadow": {"active": false}},
        "children": [{"name": "Ring"}]})"));
    // "Ring" does not exist in Body; it comes from Kicker, so this override can resolve only once
    // the whole chain has been built.
    library().addTemplate("Captain", json::parse(R"({"template": "Kicker", "name": "Captain",
        "set": {"Model": {"InheritanceProbe": {"speed": 8, "target": "Ring"}}}})"));
    h.start("Pitch", json::parse(R"({"objects": [
        {"template": "Kicker"},
        {"template": "Kicker", "name": "Fast", "set": {"Model": {"InheritanceProbe": {"speed": 9}}}},
        {"template": "Captain"}]})"));
    Scene& scene = h.scene();

    SceneObject& kicker = scene.find("Kicker");
    EXPECT_EQ(kicker.tag(), "Obstacle");
    // Two children come from Body and one from Kicker. The assertion stops the test here, because
    // child(2) below needs all three.
    ASSERT_EQ(kicker.children().size(), 3u);
    EXPECT_EQ(kicker.child(0).name(), "Model");
    EXPECT_EQ(kicker.child(1).name(), "Shadow");
    EXPECT_EQ(kicker.child(2).name(), "Ring") << "a template's own children come after its base's";
    EXPECT_FALSE(kicker.child(1).activeSelf());
    // The scale is from Body: the "set" entry for Shadow changes "active" and leaves its other
    // values alone.
    EXPECT_EQ(kicker.child(1).localScale(), glm::vec3(2.0f));

    const auto& probe = [&](const char* path) -> InheritanceProbe& {
        return scene.find(path).get<InheritanceProbe>();
    };
    EXPECT_EQ(probe("Kicker/Model").speed, 5.0f);
    EXPECT_EQ(probe("Kicker/Model").target.get(), &kicker);
    EXPECT_EQ(probe("Fast/Model").speed, 9.0f);
    // The "." is resolved per instance: the renamed copy points at its own root, not at the first
    // Kicker. Its speed of 9 likewise replaces Kicker's 5, which had replaced Body's 1.
    EXPECT_EQ(probe("Fast/Model").target.get(), &scene.find("Fast"));
    EXPECT_EQ(probe("Captain/Model").speed, 8.0f);
    EXPECT_EQ(probe("Captain/Model").target.get(), &scene.find("Captain/Ring"));
    // Captain gives no tag of its own, so Kicker's carries through.
    EXPECT_EQ(scene.find("Captain").tag(), "Obstacle");

    // A second Captain now exists beside the loaded one. Comparing with made's own Ring shows that
    // the reference stays inside the new instance.
    SceneObject& made = scene.instantiate("Captain", nullptr);
    EXPECT_EQ(made.find("Model").get<InheritanceProbe>().target, &made.find("Ring"));
}

TEST_F(TemplateInheritanceTest, LoadErrorsNameTheWholeChain) {
    // The text "fast" stands where a float is needed. The mistake is in Body, but it shows up only
    // when a scene builds something that starts from it.
    library().addTemplate("Body", json::parse(R"({"name": "Body", "children": [
        {"name": "Model", "components": [{"type": "InheritanceProbe", "speed": "fast"}]}]})"));
    library().addTemplate("Kicker", {{"template", "Body"}, {"name", "Kicker"}});
    library().addTemplate("Captain", {{"template", "Kicker"}, {"name", "Captain"}});
    library().addTemplate("Bench", {{"name", "Bench"}, {"children", {{{"template", "Kicker"}}}}});

    const std::string chain = loadError("Captain");
    EXPECT_NE(chain.find("templates/Body.json, inherited by templates/Kicker.json, inherited by "
                         "templates/Captain.json: object 'Captain/Model': InheritanceProbe.speed"),
              std::string::npos)
        << chain;
    // A template placed inside another one is not inherited: its error names its own chain only.
    const std::string placed = loadError("Bench");
    EXPECT_NE(
        placed.find("templates/Body.json, inherited by templates/Kicker.json: object 'Bench/Kicker/Model'"),
        std::string::npos)
        << placed;

    // Here the base is absent, so the chain has a single link, and the error carries '?' in place
    // of an object path.
    library().addTemplate("Orphan", {{"template", "Nobody"}, {"name", "Orphan"}});
    EXPECT_NE(loadError("Orphan").find("templates/Orphan.json: object '?': no template named 'Nobody'"),
              std::string::npos)
        << loadError("Orphan");
}

TEST_F(TemplateInheritanceTest, ATemplateThatIncludesItselfIsRefusedByName) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, json>> templates;
        const char* refused;
    };
    // The third case mixes both relations: Loop holds Wheel as a child, and Wheel starts from
    // Loop. The names in brackets follow the order in which the templates are entered, ending at
    // the repeated one.
    const std::vector<Case> cases = {
        {"starts from itself", {{"Loop", {{"template", "Loop"}, {"name", "Loop"}}}}, "(Loop > Loop)"},
        {"holds itself",
         {{"Loop",
           {{"name", "Loop"}, {"children", {{{"name", "Inner"}, {"children", {{{"template", "Loop"}}}}}}}}}},
         "(Loop > Loop)"},
        {"through another",
         {{"Loop", {{"name", "Loop"}, {"children", {{{"template", "Wheel"}}}}}},
          {"Wheel", {{"template", "Loop"}, {"name", "Wheel"}}}},
         "(Loop > Wheel > Loop)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case defines "Loop" anew, replacing the one from the case before.
        for (const auto& [name, desc] : c.templates) library().addTemplate(name, desc);
        const std::string error = loadError("Loop");
        EXPECT_NE(error.find("template 'Loop' includes itself " + std::string(c.refused)), std::string::npos)
            << error;
        // The cycle must be recognised by name, not stopped by a nesting limit, whose message
        // would not show the loop.
        EXPECT_EQ(error.find("too deep"), std::string::npos) << error;

        // Instantiating directly goes round the scene load, so the refusal has to hold on this
        // path as well.
        Scene scene(&h.engine, "Empty");
        try {
            library().instantiate(scene, "Loop", nullptr);
            // Reached only if nothing was thrown; it records a failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "instantiated";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("template 'Loop' includes itself"), std::string::npos)
                << e.what();
        }
    }
    // The scene that runs stays when a load is refused, and the log names the template.
    h.start("Running", sceneOf({{{"name", "Still"}}}));
    // "Broken" still asks for "Loop", whose last definition goes through Wheel.
    h.engine.loadScene("Broken");
    h.frames(1);
    // tryFind gives null for a missing object where find would throw, so a lost scene shows up as
    // a plain failed expectation.
    EXPECT_NE(h.scene().tryFind("Still"), nullptr);
    EXPECT_EQ(h.logLines("includes itself").size(), 1u);
}

}  // namespace
}  // namespace golazor::test
