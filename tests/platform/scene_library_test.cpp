/*
 * Tests how scene and template JSON, from files or added in memory, becomes a running scene. A
 * probe controller takes designer values of many kinds and records what it saw when it was
 * attached and created, which shows whether values and references were in place by then. The
 * fixture joins a temporary scene folder to an engine harness; tests put scenes and templates in
 * the library first, then start or load a scene and inspect its probes. The failure tests call the
 * library directly to read the error text, and the largest one repeats each load through the
 * engine to check the log and the surviving scene.
 */
#include "platform/data/scene_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/action_binding.h"
#include "platform/core/lookup_error.h"
#include "platform/core/registry.h"
#include "tests/platform/engine_fixture.h"
#include "tests/support/fifo_unblocker.h"

namespace golazor {
namespace {

using nlohmann::json;
using test::sceneOf;

// Designer values of every kind the scene files carry, and what the controller saw of them.
class LibraryProbeController : public Controller {
  public:
    float speed = 0.0f;
    int count = 0;
    bool flag = false;
    std::string text;
    glm::vec3 offset{0.0f};
    Ref<SceneObject> target;
    Ref<LibraryProbeController> peer;
    std::vector<Ref<SceneObject>> items;
    TemplateRef prefab;
    ActionBinding on_press;

    // Copies the speed at the moment of attaching, so a test can later tell whether the designer
    // value was already in or was filled in afterwards.
    void onAttached() override { attached_with_speed = speed; }
    void onCreated() override {
        created_with_speed = speed;
        created_with_target = target;
    }

    // Adds instead of assigning, so an action that ran twice shows up: an argument of 3 would
    // leave 6.
    void Hit(int n) { hits += n; }
    void SetSpeed(float s) { speed = s; }
    void Say(const std::string& s) { said = s; }
    void Toggle() { flag = !flag; }

    // Starts at -1, which is neither the default speed of 0 nor a speed the tests load. A callback
    // that did not run therefore looks different from one that ran too early.
    float attached_with_speed = -1.0f;
    float created_with_speed = -1.0f;
    SceneObject* created_with_target = nullptr;
    int hits = 0;
    std::string said;
};

std::vector<SceneObject*> pointers(const std::vector<Ref<SceneObject>>& refs) {
    // Turns the references into plain pointers so that a whole list compares in one expectation;
    // an empty reference becomes a null pointer and keeps its place.
    return std::vector<SceneObject*>(refs.begin(), refs.end());
}

// These strings are the keys the JSON in the tests uses, and they return in the expected messages,
// as in `LibraryProbeController.speed`. Renaming one means changing both. The recording members,
// such as `hits` and `said`, are left out, so only the callbacks and actions change them.
GOLAZOR_REGISTER(LibraryProbeController) {
    type.field("speed", &LibraryProbeController::speed);
    type.field("count", &LibraryProbeController::count);
    type.field("flag", &LibraryProbeController::flag);
    type.field("text", &LibraryProbeController::text);
    type.field("offset", &LibraryProbeController::offset);
    type.field("target", &LibraryProbeController::target);
    type.field("peer", &LibraryProbeController::peer);
    type.field("items", &LibraryProbeController::items);
    type.field("prefab", &LibraryProbeController::prefab);
    type.field("on_press", &LibraryProbeController::on_press);
    type.action("Hit", &LibraryProbeController::Hit);
    type.action("SetSpeed", &LibraryProbeController::SetSpeed);
    type.action("Say", &LibraryProbeController::Say);
    type.action("Toggle", &LibraryProbeController::Toggle);
}

// A scene folder of its own, for what only files can show (text that is not JSON).
class SceneFolder {
  public:
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Tests within one process get the same path one after the other, which works because the
    // destructor removes the whole tree before the next fixture is made.
    SceneFolder()
        : dir_(std::filesystem::temp_directory_path() /
               ("golazor_scene_library_test_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_ / "templates");
    }
    ~SceneFolder() { std::filesystem::remove_all(dir_); }

    void write(const std::string& relative, const std::string& text) const {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a load reads it. The `templates` folder already exists, so a relative path may
        // start with it.
        std::ofstream(dir_ / relative) << text;
    }
    std::string path() const { return dir_.string(); }

  private:
    std::filesystem::path dir_;
};

// A scene file whose one object has `levels` levels of children below it.
std::string deepChildren(int levels) {
    // One level gives `{"objects": [{"name": "L", "children": [{"name": "Leaf"}]}]}`. Every level
    // opens an object and a list, so JSON nesting grows twice as fast as object nesting, and the
    // two limits on depth can be reached separately.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "L", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

// The same tree in memory.
json deepChildrenJson(int levels) {
    // Builds from the leaf outwards, wrapping what exists in one more parent each round. Moving
    // the subtree avoids copying it again at every level.
    json object = {{"name", "Leaf"}};
    for (int i = 0; i < levels; ++i) object = {{"name", "L"}, {"children", json::array({std::move(object)})}};
    return sceneOf({std::move(object)});
}

// Lists inside lists where the scene's first object belongs.
json deepListJson(int levels) {
    // With one level the result is `{"objects": [[[]]]}`: the entry where an object belongs is a
    // list holding an empty list.
    json list = json::array();
    for (int i = 0; i < levels; ++i) list = json::array({std::move(list)});
    return {{"objects", json::array({std::move(list)})}};
}

EngineConfig configFor(const SceneFolder& folder) {
    EngineConfig config;
    // Scene names resolve to files in this folder, and template names to files in `templates`
    // below it.
    config.scene_dir = folder.path();
    return config;
}

class SceneLibraryTest : public ::testing::Test {
  protected:
    // Passes the folder's path to the engine's configuration, so `folder` has to be complete
    // before `h` is built.
    SceneLibraryTest() : h(configFor(folder)) {}

    LibraryProbeController& probe(const std::string& path) {
        // The look-up also reaches inactive objects. Its result is dereferenced unchecked, so the
        // path must name an object that exists in the current scene.
        return h.scene().tryFindAny(path)->get<LibraryProbeController>();
    }
    SceneLibrary& library() { return h.engine.library(); }

    // Must stay declared before `h`. Members are built in this order and destroyed in reverse, so
    // the folder exists before the engine is configured with it and outlives the engine.
    SceneFolder folder;
    test::EngineHarness h;
};

// A scene "Root" with one child "Child" carrying a probe with these extra designer values.
json childWithProbe(json values) {
    json component = {{"type", "LibraryProbeController"}};
    // The extra values are merged beside `type`, so a case can pass a designer field, a misspelt
    // one or a component key such as `enabled`.
    component.update(values);
    return sceneOf({{{"name", "Root"}, {"children", {{{"name", "Child"}, {"components", {component}}}}}}});
}

json binding(json extra) {
    // The defaults form a valid binding that calls `Hit(1)` on the child, so a case overrides only
    // the key it wants to get wrong. `update` overwrites but does not remove: passing a null `arg`
    // leaves the key there with a null value, which is how the missing argument case is made.
    json b = {{"target", "Root/Child"}, {"type", "LibraryProbeController"}, {"action", "Hit"}, {"arg", 1}};
    b.update(extra);
    return b;
}

// A load that fails names the file, the object and the field; the scene that runs stays.
TEST_F(SceneLibraryTest, LoadErrorsNameFileObjectAndFieldAndKeepTheCurrentScene) {
    folder.write("Broken.json", R"({"objects": [{"name": "A",, }]})");
    folder.write("templates/BrokenTemplate.json", R"({"name": )");
    folder.write("UsesBrokenTemplate.json", R"({"objects": [{"template": "BrokenTemplate"}]})");
    // 4600 levels open more than 9200 nested brackets, far over the 256 that the expected message
    // gives as the limit for text.
    folder.write("DeepChildren.json", deepChildren(4600));
    folder.write("DeepLists.json",
                 R"({"objects": [)" + std::string(65000, '[') + std::string(65000, ']') + "]}");
    // 100 levels make 203 nested brackets: two around the objects, two for each level and one for
    // the leaf. That is under the text limit of 256, so this file gets past it and fails on the
    // limit of 64 nested objects instead.
    folder.write("TallTree.json", deepChildren(100));
    // 1e999 is well-formed JSON but larger than any double, so it has to be written as text; a
    // JSON value in memory could not hold it.
    folder.write("Overflow.json", R"({"objects": [{"name": "Root", "position": [1e999, 0, 0]}]})");
    std::filesystem::create_directory(folder.path() + "/Folder.json");
    std::filesystem::create_directory(folder.path() + "/templates/FolderTemplate.json");
    folder.write("UsesFolderTemplate.json", R"({"objects": [{"template": "FolderTemplate"}]})");
    // Opening a FIFO for reading normally blocks until something opens it for writing. A loader
    // that opened the path before checking its kind would hang here, not fail.
    ASSERT_EQ(::mkfifo((folder.path() + "/Fifo.json").c_str(), 0600), 0);
    const test::FifoUnblocker unblocker(folder.path() + "/Fifo.json");
    // Its target names nothing inside the template, so the error belongs to the template and not
    // to the scene using it. The expected message says `templates/Heart.json` even though the
    // template was added in memory.
    library().addTemplate(
        "Heart",
        {{"name", "Heart"}, {"components", {{{"type", "LibraryProbeController"}, {"target", "Nowhere"}}}}});
    // One bad scene and the texts its error must contain. The number cases sit just past a limit
    // where they can: 2147483648 is one above the largest int and -2147483649 one below the
    // smallest. -1e39 fits a double but not a float, so it fails only if the check uses the range
    // of the field's own type.
    struct Case {
        const char* what;
        std::string scene;  // a file of the folder when `contents` is null
        json contents;
        // Every entry must occur somewhere in the message; order and the words between them are
        // free.
        std::vector<std::string> named;
    };
    // What an error shows in place of a file path when the scene came from `addScene`. The
    // in-memory cases all reuse the name `Bad`, each replacing the contents the one before it
    // left.
    const std::string in_memory = "Bad (in memory)";
    const std::vector<Case> cases = {
        {"text that is not JSON", "Broken", nullptr, {folder.path() + "/Broken.json", "not valid JSON"}},
        {"a template that is not JSON",
         "UsesBrokenTemplate",
         nullptr,
         {"templates/BrokenTemplate.json", "not valid JSON"}},
        {"no objects list", "Bad", {{"things", json::array()}}, {in_memory, "{\"objects\": [...]}"}},
        {"unknown scene key", "Bad", {{"objects", json::array()}, {"extra", 1}}, {in_memory, "\"extra\""}},
        {"unknown type",
         "Bad",
         sceneOf(
             {{{"name", "Root"}, {"children", {{{"name", "Child"}, {"components", {{{"type", "Nope"}}}}}}}}}),
         {in_memory, "object 'Root/Child'", "\"Nope\""}},
        {"unknown field",
         "Bad",
         childWithProbe({{"speeed", 1}}),
         {in_memory, "object 'Root/Child'", "LibraryProbeController has no field \"speeed\""}},
        {"text for a number",
         "Bad",
         childWithProbe({{"speed", "fast"}}),
         {in_memory, "object 'Root/Child'", "LibraryProbeController.speed", "expected a number"}},
        {"fraction for a whole number",
         "Bad",
         childWithProbe({{"count", 1.5}}),
         {"'Root/Child'", "LibraryProbeController.count", "whole number"}},
        {"number for true or false", "Bad", childWithProbe({{"flag", 1}}), {"LibraryProbeController.flag"}},
        {"two numbers for three",
         "Bad",
         childWithProbe({{"offset", {1, 2}}}),
         {"LibraryProbeController.offset"}},
        {"dangling object reference",
         "Bad",
         childWithProbe({{"target", "Root/Nowhere"}}),
         {"'Root/Child'", "LibraryProbeController.target", "no object at 'Root/Nowhere'"}},
        {"reference to an object without the controller",
         "Bad",
         childWithProbe({{"peer", "Root"}}),
         {"'Root/Child'", "LibraryProbeController.peer", "'Root'"}},
        {"dangling item of a list",
         "Bad",
         childWithProbe({{"items", {"Root", "Nope"}}}),
         {"LibraryProbeController.items", "item 1", "'Nope'"}},
        {"unknown template of an object",
         "Bad",
         sceneOf({{{"name", "Root"}, {"children", {{{"template", "NoSuch"}}}}}}),
         {in_memory, "'Root'", "no template named 'NoSuch'"}},
        {"unknown template in a field",
         "Bad",
         childWithProbe({{"prefab", "NoSuch"}}),
         {"LibraryProbeController.prefab", "no template named 'NoSuch'"}},
        {"dangling reference inside a template",
         "Bad",
         sceneOf({{{"template", "Heart"}}}),
         {"templates/Heart.json", "'Heart'", "LibraryProbeController.target", "'Nowhere'"}},
        {"unknown action",
         "Bad",
         childWithProbe({{"on_press", binding({{"action", "Jump"}})}}),
         {"'Root/Child'", "LibraryProbeController.on_press", "no action 'Jump'"}},
        {"unknown type in a binding",
         "Bad",
         childWithProbe({{"on_press", binding({{"type", "NopeController"}})}}),
         {"LibraryProbeController.on_press", "'NopeController'"}},
        {"binding to an object without that controller",
         "Bad",
         childWithProbe({{"on_press", binding({{"target", "Root"}})}}),
         {"LibraryProbeController.on_press", "'Root' carries no LibraryProbeController"}},
        {"binding to a missing object",
         "Bad",
         childWithProbe({{"on_press", binding({{"target", "Gone"}})}}),
         {"LibraryProbeController.on_press", "'Gone'"}},
        {"wrong argument kind",
         "Bad",
         childWithProbe({{"on_press", binding({{"arg", "x"}})}}),
         {"LibraryProbeController.on_press", "a whole number"}},
        {"missing argument",
         "Bad",
         childWithProbe({{"on_press", binding({{"arg", nullptr}})}}),
         {"LibraryProbeController.on_press", "a whole number"}},
        {"argument for an action that takes none",
         "Bad",
         childWithProbe({{"on_press", binding({{"action", "Toggle"}, {"arg", 1}})}}),
         {"LibraryProbeController.on_press", "no argument"}},
        {"unknown key in a binding",
         "Bad",
         childWithProbe({{"on_press", binding({{"when", "now"}})}}),
         {"LibraryProbeController.on_press", "'when'"}},
        {"unknown object key",
         "Bad",
         sceneOf({{{"name", "Root"}, {"colour", "red"}}}),
         {in_memory, "'Root'", "\"colour\""}},
        {"bad position",
         "Bad",
         sceneOf({{{"name", "Root"}, {"position", {1, "a", 3}}}}),
         {in_memory, "'Root'", "'position'"}},
        {"bad active flag",
         "Bad",
         sceneOf({{{"name", "Root"}, {"active", "yes"}}}),
         {"'Root'", "\"active\""}},
        {"bad enabled flag",
         "Bad",
         childWithProbe({{"enabled", "no"}}),
         {"'Root/Child'", "LibraryProbeController.enabled"}},
        {"object without a name", "Bad", sceneOf({{{"tag", "Obstacle"}}}), {in_memory, "\"name\""}},
        // Text nested too deep for the builder, or even for the reader.
        {"4,600 levels of children",
         "DeepChildren",
         nullptr,
         {folder.path() + "/DeepChildren.json", "nested deeper than 256 levels"}},
        {"65,000 lists where an object belongs",
         "DeepLists",
         nullptr,
         {folder.path() + "/DeepLists.json", "nested deeper than 256 levels"}},
        {"100 levels of children",
         "TallTree",
         nullptr,
         {"TallTree.json", "objects nest deeper than 64 levels"}},
        {"100 levels of children in memory",
         "Bad",
         deepChildrenJson(100),
         {in_memory, "deeper than 64 levels"}},
        {"2,000 lists where an object belongs in memory",
         "Bad",
         deepListJson(2000),
         {in_memory, "an object must be a JSON object, found [[[[[...]]]]]"}},
        // What is not a regular file is refused by its path before it is read.
        {"a folder for a scene file", "Folder", nullptr, {folder.path() + "/Folder.json", "is a folder"}},
        {"a FIFO for a scene file", "Fifo", nullptr, {folder.path() + "/Fifo.json", "is a FIFO"}},
        {"a folder for a template",
         "UsesFolderTemplate",
         nullptr,
         {"templates/FolderTemplate.json", "is a folder"}},
        {"a folder for a template in a field",
         "Bad",
         childWithProbe({{"prefab", "FolderTemplate"}}),
         {"LibraryProbeController.prefab", "templates/FolderTemplate.json", "is a folder"}},
        // Numbers beyond what the game's ints and floats hold.
        {"a number beyond a double",
         "Overflow",
         nullptr,
         {folder.path() + "/Overflow.json", "after object 'Root'", "1e999"}},
        {"a position beyond a float",
         "Bad",
         sceneOf({{{"name", "Root"}, {"position", {1e300, 0, 0}}}}),
         {in_memory, "'Root'", "'position': item 0: 1e+300 is out of range for a 32-bit float"}},
        {"a float field beyond a float",
         "Bad",
         childWithProbe({{"speed", -1e39}}),
         {"'Root/Child'", "LibraryProbeController.speed", "-1e+39 is out of range"}},
        {"an infinite float field",
         "Bad",
         childWithProbe({{"speed", std::numeric_limits<double>::infinity()}}),
         {"LibraryProbeController.speed", "inf is not a finite number"}},
        {"a vector item beyond a float",
         "Bad",
         childWithProbe({{"offset", {0, 1e300, 0}}}),
         {"LibraryProbeController.offset", "item 1: 1e+300"}},
        {"a whole number beyond an int",
         "Bad",
         childWithProbe({{"count", 2147483648u}}),
         {"LibraryProbeController.count", "2147483648 is out of range"}},
        {"a whole number below an int",
         "Bad",
         childWithProbe({{"count", -2147483649LL}}),
         {"LibraryProbeController.count", "-2147483649 is out of range"}},
        {"an action argument beyond an int",
         "Bad",
         childWithProbe({{"on_press", binding({{"arg", 10000000000LL}})}}),
         {"LibraryProbeController.on_press", "10000000000 is out of range"}},
        {"an action argument beyond a float",
         "Bad",
         childWithProbe({{"on_press", binding({{"action", "SetSpeed"}, {"arg", 1e300}})}}),
         {"LibraryProbeController.on_press", "1e+300 is out of range"}},
    };

    // A good scene has to be running before the failures, since the loop checks after each one
    // that this same scene is still current.
    h.start("Current", sceneOf({{{"name", "Keeper"}}}));
    Scene* current = &h.scene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Null contents mean that the scene is a file in the folder, so nothing is added and the
        // library has to read it from disk.
        if (!c.contents.is_null()) library().addScene(c.scene, c.contents);
        try {
            // Asks the library directly, because this call throws the full message; the engine's
            // own load further down only reports a failure in the log.
            library().loadOrThrow(c.scene);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            for (const std::string& part : c.named)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
                    << std::string(e.what()).substr(0, 1000) << "\nlacks " << part;
            // Whatever the file holds, the message stays a line.
            EXPECT_LT(std::strlen(e.what()), 600u);
        }
        // Cleared so that the single line expected below can only come from the engine's attempt.
        h.log.clear();
        h.engine.loadScene(c.scene);
        // A frame runs before the checks, so a scene change that waits for the next frame would
        // also be noticed.
        h.frames(1);
        EXPECT_EQ(&h.scene(), current);
        // Stops the test when the count is wrong, because the next line reads the first entry
        // without checking that there is one.
        ASSERT_EQ(h.log.lines().size(), 1u);
        EXPECT_NE(h.log.lines()[0].find("Scene '" + c.scene + "' couldn't be loaded"), std::string::npos);
    }
    // A copy made in play from a template that is a folder fails like any look-up.
    try {
        // Expects `LookupError` and not `LoadError`, because the template is asked for by running
        // code and no scene load is under way.
        h.scene().instantiate("FolderTemplate");
        ADD_FAILURE() << "made";
    } catch (const LookupError& e) {
        EXPECT_NE(std::string(e.what()).find("FolderTemplate.json: is a folder"), std::string::npos)
            << e.what();
    }
}

TEST_F(SceneLibraryTest, DesignerValuesAndReferencesAreInBeforeAnythingRuns) {
    // Added before the start because the scene's `prefab` field names it, and a field naming an
    // unknown template fails the load.
    library().addTemplate("Heart", {{"name", "Heart"}});
    // `Holder` refers to `Later`, which is described after it, through both `peer` and `on_press`.
    // References can therefore be resolved only once all the objects have been made, yet still
    // before the first callback runs.
    h.start("Refs", json::parse(R"({"objects": [
        {"name": "Gameover", "children": [
            {"name": "Info", "active": false, "children": [{"name": "Steps"}]}]},
        {"name": "Holder", "tag": "Obstacle", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "LibraryProbeController",
             "speed": 2.5, "count": -3, "flag": true, "text": "hola", "offset": [1, 0, -1],
             "target": "Gameover/Info", "peer": "Later", "items": ["Gameover/Info/Steps", null, "Holder"],
             "prefab": "Heart",
             "on_press": {"target": "Later", "type": "LibraryProbeController", "action": "Hit", "arg": 3}}]},
        {"name": "Later", "components": [{"type": "LibraryProbeController", "speed": 1, "enabled": false}]}
    ]})"));
    LibraryProbeController& holder = probe("Holder");
    EXPECT_EQ(holder.speed, 2.5f);
    EXPECT_EQ(holder.count, -3);
    EXPECT_TRUE(holder.flag);
    EXPECT_EQ(holder.text, "hola");
    EXPECT_EQ(holder.offset, glm::vec3(1.0f, 0.0f, -1.0f));
    EXPECT_EQ(holder.prefab.name, "Heart");
    // An inactive object and an object described further down are found all the same.
    EXPECT_EQ(holder.target, h.scene().tryFindAny("Gameover/Info"));
    EXPECT_EQ(holder.peer, &probe("Later"));
    // The null in the middle of the list stays as an empty entry and is not dropped, so the
    // positions match those in the scene file.
    EXPECT_EQ(pointers(holder.items),
              (std::vector<SceneObject*>{h.scene().tryFindAny("Steps"), nullptr, &holder.object()}));
    // 2.5 in both records means the value was in before either callback: 0 would mean the callback
    // came first, and -1 that it did not run.
    EXPECT_EQ(holder.attached_with_speed, 2.5f);
    EXPECT_EQ(holder.created_with_speed, 2.5f);
    EXPECT_EQ(holder.created_with_target, holder.target);
    EXPECT_FALSE(probe("Later").enabled);

    SceneObject& object = holder.object();
    EXPECT_TRUE(object.compareTag("Obstacle"));
    EXPECT_EQ(object.localPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 and the components are not compared one by one.
    EXPECT_NEAR(std::abs(glm::dot(object.localRotation(), quatFromEuler({0.0f, 90.0f, 0.0f}))), 1.0f, 1e-6f);
    EXPECT_EQ(object.localScale(), glm::vec3(2.0f));
    EXPECT_EQ(h.scene().find("Gameover").tag(), "Untagged");

    // `Later` was loaded with `enabled` false, so this also shows that a bound action reaches a
    // disabled controller. The bound argument 3 arrives as three hits.
    holder.on_press.invoke();
    EXPECT_EQ(probe("Later").hits, 3);
    EXPECT_EQ(holder.on_press.describe(), "LibraryProbeController.Hit on 'Later'");
}

TEST_F(SceneLibraryTest, BoundActionsTakeTheirBoundOrTheControlsOwnValue) {
    // `control_value` stands for what the pressed or dragged control would hand over. A binding
    // with its own `arg` ignores it, so 4 wins over 9; with `dynamic` the control's value is used,
    // so 0.25 becomes the speed. Whole numbers are accepted for a float parameter, as 2 and 3
    // show.
    struct Case {
        json binding;
        ActionArg control_value;
        std::function<void(const LibraryProbeController&)> check;
    };
    const std::vector<Case> cases = {
        {{{"action", "Hit"}, {"arg", 4}}, 9, [](const auto& p) { EXPECT_EQ(p.hits, 4); }},
        {{{"action", "Say"}, {"arg", "Menu"}}, {}, [](const auto& p) { EXPECT_EQ(p.said, "Menu"); }},
        {{{"action", "Toggle"}}, {}, [](const auto& p) { EXPECT_TRUE(p.flag); }},
        {{{"action", "SetSpeed"}, {"arg", 2}}, {}, [](const auto& p) { EXPECT_EQ(p.speed, 2.0f); }},
        {{{"action", "SetSpeed"}, {"dynamic", true}},
         0.25f,
         [](const auto& p) { EXPECT_EQ(p.speed, 0.25f); }},
        {{{"action", "SetSpeed"}, {"dynamic", true}}, 3, [](const auto& p) { EXPECT_EQ(p.speed, 3.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding.dump());
        json b = {{"target", "Target"}, {"type", "LibraryProbeController"}};
        b.update(c.binding);
        // The scene is started again for each case, so the target's probe begins with its defaults
        // and an earlier action cannot satisfy a later check.
        h.start("Bindings",
                sceneOf({{{"name", "Target"}, {"components", {{{"type", "LibraryProbeController"}}}}},
                         {{"name", "Control"},
                          {"components", {{{"type", "LibraryProbeController"}, {"on_press", b}}}}}}));
        probe("Control").on_press.invoke(c.control_value);
        c.check(probe("Target"));
    }
}

TEST_F(SceneLibraryTest, TemplateReferencesAreRelativeToEachCopy) {
    // Inside a template a plain path starts at the root of the copy, `.` is that root itself, and
    // a leading `/` starts at the top of the scene. `/Holder` is thus one object shared by all
    // copies, while `Icon` differs for each.
    library().addTemplate("Heart", json::parse(R"({"name": "Heart",
        "components": [{"type": "LibraryProbeController",
                        "target": "Icon/Glow", "peer": ".", "items": ["/Holder", "Icon"]}],
        "children": [{"name": "Icon", "children": [{"name": "Glow"}]}]})"));
    // `Heart3` lists a component of a type the template already has. It is added as a second probe
    // and does not replace the first, which keeps its own target.
    h.start("Hearts", json::parse(R"({"objects": [
        {"name": "Holder"},
        {"name": "Row", "children": [
            {"template": "Heart", "name": "Heart1", "position": [1, 0, 0]},
            {"template": "Heart", "name": "Heart2", "tag": "Obstacle"},
            {"template": "Heart", "name": "Heart3",
             "components": [{"type": "LibraryProbeController", "target": "Row/Heart1"}]}]}]})"));
    Scene& scene = h.scene();
    SceneObject& holder = scene.find("Holder");

    for (const char* name : {"Row/Heart1", "Row/Heart2", "Row/Heart3"}) {
        SCOPED_TRACE(name);
        SceneObject& copy = scene.find(name);
        // On `Heart3`, which carries two probes, this returns the one from the template, as the
        // expected target `Icon/Glow` confirms.
        LibraryProbeController& p = copy.get<LibraryProbeController>();
        EXPECT_EQ(p.target, &copy.find("Icon/Glow"));
        EXPECT_EQ(p.peer, &p);
        EXPECT_EQ(pointers(p.items), (std::vector<SceneObject*>{&holder, &copy.child(0)}));
    }
    EXPECT_EQ(scene.find("Row/Heart1").localPosition(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(scene.find("Row/Heart2").compareTag("Obstacle"));
    // Each copy was given a name of its own, so no object may be left under the template's name.
    EXPECT_EQ(scene.tryFind("Row/Heart"), nullptr);
    // Keys added beside the template are the scene's own, with paths from the top of the scene.
    const auto probes = scene.find("Row/Heart3").getInChildren<LibraryProbeController>();
    // The template's probe comes first and the scene's addition second, so index 1 below is the
    // added one.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[1]->target, &scene.find("Row/Heart1"));

    // The same rules hold for a copy made in play. The recorded target shows that references were
    // resolved before `onCreated` ran, not merely by the time `instantiate` returned.
    SceneObject& made = scene.instantiate("Heart", &holder);
    EXPECT_EQ(made.get<LibraryProbeController>().target, &made.find("Icon/Glow"));
    EXPECT_EQ(made.get<LibraryProbeController>().created_with_target, &made.find("Icon/Glow"));
}

// An instance may change designer values inside its template; the template's values stay for
// the other copies, and a value for something the template lacks fails the load.
TEST_F(SceneLibraryTest, InstancesChangeDesignerValuesInsideTheirTemplate) {
    // The template sets speed 2 and count 1 and leaves `Icon` inactive. `Changed` overrides all
    // three and `Plain` none, so a change leaking into the template would show in `Plain`.
    library().addTemplate("Heart", json::parse(R"({"name": "Heart",
        "components": [{"type": "LibraryProbeController", "speed": 2, "target": "Icon"}],
        "children": [{"name": "Icon", "active": false,
                      "components": [{"type": "LibraryProbeController", "count": 1}]}]})"));
    // The keys of `set` are paths inside the copy, with `.` for its root. Under each path stand
    // component types with their fields, or keys of the object itself such as `scale` and
    // `active`.
    h.start("Hearts", json::parse(R"({"objects": [
        {"name": "Holder"},
        {"template": "Heart", "name": "Plain"},
        {"template": "Heart", "name": "Changed", "set": {
            ".": {"LibraryProbeController": {"speed": 7, "target": "Holder"}},
            "Icon": {"LibraryProbeController": {"count": 3}, "scale": [2, 2, 2], "active": true}}}]})"));
    Scene& scene = h.scene();
    const auto& plain = scene.find("Plain").get<LibraryProbeController>();
    const auto& changed = scene.find("Changed").get<LibraryProbeController>();
    EXPECT_EQ(plain.speed, 2.0f);
    EXPECT_EQ(plain.target, &scene.find("Plain").child(0));
    EXPECT_EQ(changed.speed, 7.0f);
    EXPECT_EQ(changed.attached_with_speed, 7.0f) << "the changed value is in before the component is told";
    // A reference given in `set` is looked up from the top of the scene, unlike the template's own
    // `Icon`, which is looked up inside the copy.
    EXPECT_EQ(changed.target, &scene.find("Holder"));
    EXPECT_EQ(scene.find("Changed").child(0).get<LibraryProbeController>().count, 3);
    EXPECT_EQ(scene.find("Plain").child(0).get<LibraryProbeController>().count, 1);
    EXPECT_EQ(scene.find("Changed/Icon").localScale(), glm::vec3(2.0f));
    // `Icon` is still inactive in `Plain`, and this look-up skips inactive objects. The line above
    // finds the one in `Changed` only because its `set` made it active.
    EXPECT_EQ(scene.tryFind("Plain/Icon"), nullptr);

    // Three ways to miss: a path that is not in the template, a component type the object there
    // does not carry, and a field the type does not have.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {R"({"Nowhere": {"LibraryProbeController": {"speed": 1}}})", "no object 'Nowhere'"},
        {R"({".": {"Label": {"text": "x"}}})", "gives it no Label"},
        {R"({".": {"LibraryProbeController": {"sped": 1}}})", "has no field \"sped\""},
    };
    for (const auto& [set, named] : bad) {
        SCOPED_TRACE(set);
        library().addScene("Bad", {{"objects", {{{"template", "Heart"}, {"set", json::parse(set)}}}}});
        try {
            library().loadOrThrow("Bad");
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

// A template made from another one and switched on by its own keys still gets its designer
// values before it runs, also when instantiated into a running scene.
TEST_F(SceneLibraryTest, ATemplateOfATemplateRunsOnlyOnceItIsBuilt) {
    // `Lamp` is inactive and `LitLamp` switches it on with its own key. If that key took effect
    // before the probe had its values, `onCreated` would run with a speed of 0. `Post` puts the
    // same chain one level further down, as a child.
    library().addTemplate("Lamp", {{"name", "Lamp"},
                                   {"active", false},
                                   {"components", {{{"type", "LibraryProbeController"}, {"speed", 7}}}}});
    library().addTemplate("LitLamp", {{"template", "Lamp"}, {"name", "LitLamp"}, {"active", true}});
    library().addTemplate("Post", {{"name", "Post"}, {"children", {{{"template", "LitLamp"}}}}});
    h.start("Street", sceneOf({{{"name", "Holder"}}, {{"template", "LitLamp"}}}));
    // A match proves two things, that the probe was created at all (otherwise -1) and that it had
    // its value by then (otherwise 0).
    EXPECT_EQ(probe("LitLamp").created_with_speed, 7.0f);
    for (const char* name : {"LitLamp", "Post"}) {
        SCOPED_TRACE(name);
        SceneObject& made = h.scene().instantiate(name, &h.scene().find("Holder"));
        // The search includes the object itself: for `LitLamp` the probe sits on the copy, for
        // `Post` on its child. `at` throws if neither carries one.
        auto* lamp = made.getInChildren<LibraryProbeController>().at(0);
        EXPECT_TRUE(lamp->object().activeInHierarchy());
        EXPECT_EQ(lamp->created_with_speed, 7.0f);
    }
}

TEST_F(SceneLibraryTest, NamesThatCouldReachOutsideTheSceneFolderAreRefused) {
    folder.write("Inside.json", R"({"objects": [{"name": "Inside"}]})");
    // Loads the file by its plain name first, so the refusals below cannot be put down to a
    // missing or unreadable file.
    ASSERT_NE(library().loadOrThrow("Inside"), nullptr);
    // Made only of letters, which are allowed, so the name can be refused for its length alone.
    const std::string too_long(65, 'a');
    // `c_str()` keeps all the entries of the list one type, which the loop needs to deduce it. The
    // last name differs from a valid one only by its trailing newline, so the check has to cover
    // the whole string.
    for (const std::string name : {"../Inside", "..", "templates/Inside", "/etc/passwd", "Inside.json",
                                   "a\\b", "", too_long.c_str(), "Inside\n"}) {
        SCOPED_TRACE("'" + name + "'");
        EXPECT_FALSE(isSafeResourceName(name));
        EXPECT_FALSE(library().hasTemplate(name));
        try {
            library().loadOrThrow(name);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            // The text matters here: an error about a file that cannot be found would mean that
            // the name had already been turned into a path.
            EXPECT_NE(std::string(e.what()).find("is not a scene name"), std::string::npos) << e.what();
        }
    }
    // Capitals, digits, underscores, hyphens and spaces inside a name have to stay allowed.
    for (const std::string name : {"Menu", "Classic", "Sound_end_game", "Enem-row 2"})
        EXPECT_TRUE(isSafeResourceName(name)) << name;

    // A template name from a scene file is held to the same rule.
    library().addScene("Sneaky", sceneOf({{{"template", "../Inside"}}}));
    // The scene's own name is fine and it was added without complaint; the template name is
    // refused when the scene is loaded.
    EXPECT_THROW(library().loadOrThrow("Sneaky"), LoadError);
}

}  // namespace
}  // namespace golazor
