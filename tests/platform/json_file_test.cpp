// The reader of every JSON file the game and its tools are given (scenes, templates,
// preferences, scripts), and the short texts of values that error messages carry.

#include "platform/data/json_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "platform/core/json_text.h"
#include "platform/core/registry.h"
#include "tests/support/fifo_unblocker.h"

namespace golazor::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Puts good, broken and unusual files in a scratch folder and checks how they are read. Each test
// starts with a folder and a FIFO already there, adds its own files through `write`, and hands the
// resulting paths to the readers in this process or to the runner as a command. Refusals are
// judged by the error text, which has to begin with the path, or by the runner's exit status. The
// `JsonBrief` test needs no files.
class JsonFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("golazor_json_file_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "Folder.json");
        // `mkfifo` needs the folder made above and fails if the name is already taken; the process
        // id in the folder name keeps test processes running at once apart.
        ASSERT_EQ(::mkfifo(path("Fifo.json").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(dir_ / name) << text;
        return path(name);
    }

    fs::path dir_;
};

// The count includes the innermost, empty list: 3 gives `[[[]]]`.
std::string nestedLists(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST_F(JsonFileTest, WhatCannotBeReadIsRefusedNamingThePath) {
    const FifoUnblocker unblocker(path("Fifo.json"));
    struct Case {
        std::string file;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {path("Missing.json"), {"no such file"}},
        {path("Folder.json"), {"is a folder"}},
        {path("Fifo.json"), {"is a FIFO"}},
        {write("Broken.json", "{\"ints\": "), {"not valid JSON"}},
        {write("Deep.json", nestedLists(kMaxJsonDepth + 1)), {"nested deeper than 256 levels"}},
        {write("VeryDeep.json", nestedLists(65000)), {"nested deeper than 256 levels"}},
        {write("Huge.json", R"({"floats": {"Volume": 1e999}})"), {"not valid JSON", "1e999"}},
        {write("HugeAfterName.json", R"([{"name": "Root", "position": [-1e999]}])"),
         {"after object 'Root'", "1e999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The runner's and the desktop game's reader is the same one.
        for (auto read : {&readJsonDocument, &readJsonFile}) {
            try {
                read(c.file);
                ADD_FAILURE() << "read";
            } catch (const LoadError& e) {
                const std::string what = e.what();
                // `rfind` from position 0 can match only at the start, so 0 means the message
                // begins with the path.
                EXPECT_EQ(what.rfind(c.file + ": ", 0), 0u) << what;
                for (const std::string& part : c.named) EXPECT_NE(what.find(part), std::string::npos) << what;
                // Bounds what a message may quote: the text of VeryDeep.json alone is 130000
                // characters.
                EXPECT_LT(what.size(), 600u);
            }
        }
    }
}

TEST_F(JsonFileTest, TextNestedUpToTheLimitIsRead) {
    const json read = readJsonDocument(write("Deepest.json", nestedLists(kMaxJsonDepth)));
    int depth = 1;
    // Steps into the first element until a list is empty; `[[]]` counts 1 for the outer list and 2
    // for the inner.
    for (const json* v = &read; !v->empty(); v = &v->front()) ++depth;
    EXPECT_EQ(depth, kMaxJsonDepth);
    EXPECT_EQ(readJsonDocument(write("Prefs.json", R"({"ints": {"Time_length": 4}})")),
              json({{"ints", {{"Time_length", 4}}}}));
}

// The runner ends with its usage status, saying which file, rather than waiting or aborting.
TEST_F(JsonFileTest, TheRunnerRefusesAFolderOrAFifoForItsFiles) {
    const FifoUnblocker unblocker(path("Fifo.json"));
    for (const std::string option : {"--prefs", "--script"}) {
        for (const std::string& file : {path("Folder.json"), path("Fifo.json")}) {
            const std::string command =
                std::string(GOLAZOR_HEADLESS_BIN) + " --scene Menu " + option + " " + file + " 2>&1";
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string output;
            char buffer[1024];
            while (size_t got = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, got);
            // The output is read to its end first, so the runner cannot block on a full pipe while
            // `pclose` waits for it.
            const int status = pclose(pipe);
            ASSERT_TRUE(WIFEXITED(status)) << command << "\n" << output;
            // The shell that `popen` starts may turn a death by signal into an ordinary exit
            // status, such as 134 for an abort, which this comparison still catches.
            EXPECT_EQ(WEXITSTATUS(status), 2) << command << "\n" << output;
            EXPECT_NE(output.find(file + ": is a"), std::string::npos) << output;
        }
    }
}

TEST(JsonBrief, ShortValuesWholeLongOrDeepOnesCut) {
    EXPECT_EQ(jsonBrief(json::parse(R"([1, "a", {"b": null}])")), R"([1, "a", {"b": null}])");
    EXPECT_EQ(jsonBrief(json(1e300)), "1e+300");
    // Six lists go in; five are written out and the sixth becomes the dots.
    EXPECT_EQ(jsonBrief(json::parse(R"([[[[[[1]]]]]])")), "[[[[[...]]]]]");
    // The opening quote and 79 letters make 80 characters; the dots bring it to 83, with no
    // closing quote.
    EXPECT_EQ(jsonBrief(json(std::string(500, 'x'))), "\"" + std::string(79, 'x') + "...");
    // Built in place and never copied: a deep value is cut without walking it.
    json deep = json::array();
    for (int i = 0; i < 100000; ++i) deep = json::array({std::move(deep)});
    EXPECT_EQ(jsonBrief(deep), "[[[[[...]]]]]");
    json wide = json::array();
    for (int i = 0; i < 10000; ++i) wide.push_back(i);
    EXPECT_LE(jsonBrief(wide).size(), 83u);
}

}  // namespace
}  // namespace golazor::test
