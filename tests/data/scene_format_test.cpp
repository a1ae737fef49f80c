// The scene writer's form, the writer program, and that a file's form never changes the scene it
// builds.

#include "app/tools/scene_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/tools/scene_trees.h"
#include "platform/loop/engine.h"
#include "tests/support/files.h"

namespace golazor::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// A folder of its own below the temporary folder, removed afterwards.
class TempFolder {
  public:
    // The process id keeps test programs running at the same time apart. Within one process each
    // live folder needs its own `name`, because construction empties whatever already stands at
    // that path.
    explicit TempFolder(const std::string& name)
        : dir_(fs::temp_directory_path() / ("golazor_" + name + "_" + std::to_string(::getpid()))) {
        // create_directories accepts a folder that already exists, so without this removal files
        // left by an earlier process with the same id would be read as part of the test's scenes.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~TempFolder() { fs::remove_all(dir_); }
    const fs::path& path() const { return dir_; }

  private:
    fs::path dir_;
};

// The input gives its keys in a jumbled order ("scale" before "name", "material" before "type"),
// so the expected text pins the writer's key order as well as its line breaks.
TEST(SceneFormatTest, VectorsAndSmallObjectsGoOnOneLineAndObjectsInAListOnALineEach) {
    const std::string text = R"({"children": [{"scale": [1, 1, 1], "name": "Hair"}],
        "components": [{"material": "Skin", "mesh": "Sphere", "type": "MeshRenderer", "enabled": false}],
        "position": [0, 1.25, -0.5], "name": "Head", "tag": "Obstacle", "active": false})";
    EXPECT_EQ(formatSceneText(text), R"({
  "name": "Head",
  "tag": "Obstacle",
  "active": false,
  "position": [0, 1.25, -0.5],
  "components": [{"type": "MeshRenderer", "enabled": false, "material": "Skin", "mesh": "Sphere"}],
  "children": [
    {"name": "Hair", "scale": [1, 1, 1]}
  ]
}
)");
}

// A value three levels deep goes on one line when it fits (a component with one short action, an
// object with a small component), though a list of objects keeps a line per object. A small object
// too long for its line keeps each field whole and packs as many to a line as fit; a field too
// long for any line, and anything deeper, still take a line per item.
TEST(SceneFormatTest, ThreeLevelsFitOnALineAndASmallObjectTooLongForOnePacksItsFields) {
    // With this text the label's field takes 107 characters including indent and comma, more than
    // any line the writer fills here, so "text" gets a line to itself and "font_size" starts the
    // next.
    const std::string long_text(90, 'x');
    const std::string text = R"({"name": "Title", "components": [
        {"type": "UiRect", "anchor_min": [0.5, 1], "anchor_max": [0.5, 1], "pivot": [0.5, 0.5],
         "size": [1200, 150]},
        {"type": "Button", "on_click": [{"target": "MenuController", "type": "MenuController",
                                         "action": "SelectScene", "arg": "Menu"}]},
        {"type": "Button", "on_click": [{"target": "/Pad", "type": "PadController", "action": "Kick"}]},
        {"type": "Label", "text": ")" +
                             long_text + R"(", "font_size": 40},
        {"type": "Animator", "clips": [{"name": "Idle", "tracks": {"Root": [[0, 0, 0, 0]]}}]}],
        "children": [{"name": "Music", "components": [{"type": "SoundSource", "loop": true}]}]})";
    // The expected text pins the line width. The "Kick" button's line is exactly 100 characters
    // with its indent and comma and stays whole. Adding "arg" to the line of the "SelectScene"
    // action would make 102, so that field moves down.
    EXPECT_EQ(formatSceneText(text), R"({
  "name": "Title",
  "components": [
    {
      "type": "UiRect", "anchor_min": [0.5, 1], "anchor_max": [0.5, 1], "pivot": [0.5, 0.5],
      "size": [1200, 150]
    },
    {
      "type": "Button",
      "on_click": [
        {
          "target": "MenuController", "type": "MenuController", "action": "SelectScene",
          "arg": "Menu"
        }
      ]
    },
    {"type": "Button", "on_click": [{"target": "/Pad", "type": "PadController", "action": "Kick"}]},
    {
      "type": "Label",
      "text": ")" + long_text + R"(",
      "font_size": 40
    },
    {
      "type": "Animator",
      "clips": [
        {
          "name": "Idle",
          "tracks": {"Root": [[0, 0, 0, 0]]}
        }
      ]
    }
  ],
  "children": [
    {"name": "Music", "components": [{"type": "SoundSource", "loop": true}]}
  ]
}
)");
    EXPECT_EQ(formatSceneText(formatSceneText(text)), formatSceneText(text)) << "packed is in form";
}

// A repeat's count and step come before its objects, and each of them is ordered as any object.
TEST(SceneFormatTest, ARepeatsOwnKeysStandAroundItsObjects) {
    // The repeat is only laid out, not expanded: "Rail{i}" and the count of 23 come out as
    // written, and one object stays one object.
    const std::string text = R"({"children": [{"objects": [{"position": [0, 0, 1], "name": "Rail{i}",
        "components": [{"mesh": "Box", "type": "MeshRenderer", "material": "Fence"}], "scale": [1, 1, 2]}],
        "step": [0, 0, 2], "first": 1, "repeat": 23}], "name": "Side_fences"})";
    EXPECT_EQ(formatSceneText(text), R"({
  "name": "Side_fences",
  "children": [
    {
      "repeat": 23,
      "first": 1,
      "step": [0, 0, 2],
      "objects": [
        {
          "name": "Rail{i}",
          "position": [0, 0, 1],
          "scale": [1, 1, 2],
          "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "Fence"}]
        }
      ]
    }
  ]
}
)");
}

TEST(SceneFormatTest, WhatDoesNotFitBreaksAndTheFormIsStable) {
    // A clip nests its key frames too deep for one line, which forces a break at every level down
    // to the single frames.
    ordered_json clip = {
        {"name", "Run"}, {"loop", true}, {"tracks", {{"LegL", {{"rotation", ordered_json::array()}}}}}};
    // Frame i is [0.25 * i, 30 - 7.5 * i, 0, 0], so frame 1 is [0.25, 22.5, 0, 0], the one looked
    // for in the text below. It is neither first nor last, so a comma and a line break follow it.
    for (int i = 0; i < 8; ++i) clip["tracks"]["LegL"]["rotation"].push_back({0.25 * i, 30 - 7.5 * i, 0, 0});
    const ordered_json doc = {{"objects",
                               {{{"name", "Título"},
                                 {"components",
                                  {{{"type", "Animator"}, {"clips", {clip}}},
                                   {{"type", "Label"}, {"text", std::string(120, 'x')}}}}}}}};
    const std::string text = formatSceneText(doc);
    EXPECT_NE(text.find("\"name\": \"Título\""), std::string::npos) << "texts stay as written";
    // Twenty spaces are ten levels of two: objects, the object, its components, the component, its
    // clips, the clip, its tracks, "LegL", "rotation" and the frame. A change in how any of them
    // breaks shifts this line.
    EXPECT_NE(text.find("\n" + std::string(20, ' ') + "[0.25, 22.5, 0, 0],\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"text\": \"" + std::string(120, 'x') + "\""), std::string::npos)
        << "a long scalar stays whole";
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(formatSceneText(text), text) << "a formatted file is in form";
    // The explicit std::string picks the overload that parses text. A bare literal would convert
    // just as well to a JSON value.
    EXPECT_EQ(formatSceneText(std::string(R"({"template": "Character_Humanoid", "name": "Player"})")),
              "{\n  \"template\": \"Character_Humanoid\",\n  \"name\": \"Player\"\n}\n")
        << "a file's outermost object takes a line per key";
    // ordered_json compares the order of keys too, so `doc` has to list its keys in the order the
    // writer gives them.
    EXPECT_EQ(ordered_json::parse(text), doc) << "formatting changes no value";
}

// An action's target reads as the object it found, wherever it was written; its type stays a
// type name, even when the target object has the same name.
TEST(SceneFormatTest, TheTreeDumpReadsAnActionsTargetAsAnObjectAndItsTypeAsAType) {
    TempFolder folder("dump_action_refs");
    fs::create_directories(folder.path() / "templates");
    // Each of these streams is a temporary that closes at the end of its statement, so the file is
    // complete on disk before the dump reads it.
    std::ofstream(folder.path() / "templates" / "Back.json") << R"({"name": "Back", "components": [
        {"type": "Button", "on_click": [{"target": "/MenuController", "type": "MenuController",
                                         "action": "SelectScene", "arg": "Menu"}]}]})";
    std::ofstream(folder.path() / "Screen.json") << R"({"objects": [
        {"name": "MenuController", "components": [{"type": "MenuController"}]},
        {"name": "Inline", "components": [{"type": "Button", "on_click": [{"target": "MenuController",
            "type": "MenuController", "action": "SelectScene", "arg": "Menu"}]}]},
        {"template": "Back"}]})";
    const SceneTrees dump = dumpSceneTrees(folder.path().string());
    ASSERT_EQ(dump.failed_scenes, 0) << dump.trees.dump(1);
    // The roots keep the order of the file: 0 is the MenuController object, 1 the inline button
    // and 2 the one from the template. The inline target is written without a slash and the
    // template's with one, yet both must read "@MenuController".
    const nlohmann::json& roots = dump.trees["scenes"]["Screen"];
    ASSERT_EQ(roots.size(), 3u);
    const nlohmann::json expected = nlohmann::json::parse(
        R"([{"target": "@MenuController", "type": "MenuController", "action": "SelectScene", "arg": "Menu"}])");
    for (size_t i : {1u, 2u})
        EXPECT_EQ(roots[i]["components"][0]["values"]["on_click"], expected) << roots[i]["name"];
}

// Every scene builds the same tree from its file in the scene form as from the same data on one
// line, so the writer can never change a scene.
TEST(SceneFormatTest, AFilesFormNeverChangesTheTreeItBuilds) {
    const fs::path scenes = defaultSceneDir();
    TempFolder formatted("formatted_scenes");
    TempFolder one_line("one_line_scenes");
    // The list takes in the templates below the scene folder. Each file keeps its relative path in
    // both copies, so template names still resolve there.
    for (const std::string& file : sceneFilesBelow(scenes.string())) {
        const fs::path relative = fs::relative(file, scenes);
        const std::string text = test::readFile(file);
        // Opening an ofstream creates no folders, so the parents must exist before the two writes
        // below.
        for (const fs::path& root : {formatted.path(), one_line.path()})
            fs::create_directories((root / relative).parent_path());
        std::ofstream(formatted.path() / relative) << formatSceneText(text);
        // dump() without an indent puts the whole document on one line, and ordered_json keeps the
        // keys in the order they were read.
        std::ofstream(one_line.path() / relative) << ordered_json::parse(text).dump() << "\n";
    }
    const SceneTrees original = dumpSceneTrees(scenes.string());
    // These checks come first because three dumps that all failed or found nothing would compare
    // equal and prove nothing.
    ASSERT_EQ(original.failed_scenes, 0) << original.trees.dump(1).substr(0, 2000);
    ASSERT_GT(original.trees["scenes"].size(), 5u);
    ASSERT_GT(original.trees["templates"].size(), 10u);
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both whole trees.
    EXPECT_TRUE(original.trees == dumpSceneTrees(formatted.path().string()).trees);
    EXPECT_TRUE(original.trees == dumpSceneTrees(one_line.path().string()).trees);
}

// Run build/golazor_format_scenes to put the files in form.
TEST(SceneFormatTest, EveryFileInTheSceneFolderIsInTheWritersForm) {
    const auto files = sceneFilesBelow(defaultSceneDir());
    // An empty list would let the loop below pass without checking a file.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const std::string text = test::readFile(file);
        EXPECT_TRUE(formatSceneText(text) == text) << file << " is not in scene form";
    }
}

TEST(SceneFormatTest, TheWriterRewritesOrListsFilesNotInForm) {
    TempFolder folder("format_scenes_tool");
    fs::create_directories(folder.path() / "templates");
    // Made by the formatter itself, so this file stays in form whenever the layout rules change.
    const std::string in_form = formatSceneText(std::string(R"({"name": "Ball", "scale": [1, 1, 1]})"));
    std::ofstream(folder.path() / "templates" / "Ball.json") << in_form;
    std::ofstream(folder.path() / "Pitch.json") << R"({"objects": [{"position": [0,
        0, 1], "name": "Goal"}]})";
    const std::string tool = GOLAZOR_FORMAT_SCENES_BIN;
    const std::string dir = folder.path().string();
    // Runs the tool through the shell, returns its exit status and replaces `out` with what it
    // printed. Standard error is joined in, so the message checks hold whichever stream the tool
    // writes to.
    const auto run = [&](const std::string& args, std::string& out) {
        FILE* pipe = ::popen((tool + " " + args + " 2>&1").c_str(), "r");
        char buffer[512];
        out.clear();
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        // The output has been read to its end by now, so the tool is not cut off while writing.
        // pclose waits for it and returns a wait status, from which the exit code is taken.
        return WEXITSTATUS(::pclose(pipe));
    };
    std::string out;
    // Checking exits with 1 when a file is out of form and names that file only.
    EXPECT_EQ(run("--check " + dir, out), 1);
    EXPECT_NE(out.find("Pitch.json: not in scene form"), std::string::npos) << out;
    EXPECT_EQ(out.find("Ball.json"), std::string::npos) << out;
    // Without --check the same finding is repaired and counts as success, so the exit code is 0
    // and the next check passes.
    EXPECT_EQ(run(dir, out), 0) << out;
    EXPECT_EQ(test::readFile(folder.path() / "Pitch.json"),
              "{\n  \"objects\": [\n    {\"name\": \"Goal\", \"position\": [0, 0, 1]}\n  ]\n}\n");
    EXPECT_EQ(run("--check " + dir, out), 0) << out;

    // The other two files are in form by now, so the exit code of 1 can come only from this one.
    std::ofstream(folder.path() / "Broken.json") << "{\"objects\": [";
    EXPECT_EQ(run(dir, out), 1);
    EXPECT_NE(out.find("Broken.json: not valid JSON"), std::string::npos) << out;
    EXPECT_EQ(test::readFile(folder.path() / "Broken.json"), "{\"objects\": [")
        << "a broken file is left as it is";
}

}  // namespace
}  // namespace golazor::test
