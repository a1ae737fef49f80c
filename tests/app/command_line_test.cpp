// The option table the headless runner and the screenshot tool share: each option reaches its
// field, a switch takes no value, and a bad command line is refused with the option named.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless_runner.h"

namespace golazor::test {
namespace {

struct Parsed {
    HeadlessOptions run;
    bool flag = false;
};

// Parses `args` with the shared options and one switch of the tool's own; returns the error, or "".
std::string parse(std::vector<std::string> args, Parsed& out) {
    std::vector<CommandOption> table = runOptions(out.run);
    table.push_back({"--flag", "", [&out](const std::string&) { out.flag = true; }});
    args.insert(args.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    try {
        parseCommandLine(static_cast<int>(argv.size()), argv.data(), table);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(CommandLine, EachSharedOptionReachesTheRunAndASwitchTakesNoValue) {
    Parsed p;
    ASSERT_EQ(parse({"--seconds", "2.5", "--flag", "--seed", "7", "--language", "es", "--bot", "endless",
                     "--section", "3", "--scenes", "dir", "--ranking", "http://127.0.0.1:1"},
                    p),
              "");
    EXPECT_EQ(p.run.seconds, 2.5);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.run.seed, 7u);
    EXPECT_EQ(p.run.language, SystemLanguage::Spanish);
    EXPECT_EQ(p.run.bot, "endless");
    EXPECT_EQ(p.run.section, 3);
    EXPECT_EQ(p.run.scene_dir, "dir");
    EXPECT_EQ(p.run.ranking_url, "http://127.0.0.1:1");
}

TEST(CommandLine, ABadCommandLineIsRefusedNamingTheOption) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--nope"}, "unknown option --nope"},
        {{"--seconds", "1", "--seed"}, "--seed needs a value"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--prefs", "/no/such/file.json"}, "--prefs /no/such/file.json"},
    };
    for (const auto& [args, error] : cases) {
        Parsed p;
        EXPECT_NE(parse(args, p).find(error), std::string::npos) << args.front() << ": " << parse(args, p);
    }
}

}  // namespace
}  // namespace golazor::test
