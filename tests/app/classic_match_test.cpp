// A whole Classic match played by the scripted player in the real scene, from kick-off to
// "Time's up".

#include <gtest/gtest.h>

#include <string>

#include "app/headless_runner.h"
#include "tests/support/dumps.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// Four minutes of match clock; aiming runs the clock at a tenth, so the match lasts longer in
// real time.
constexpr double kRealSeconds = 420.0;

HeadlessResult playMatch(uint32_t seed) {
    HeadlessOptions o;
    o.scene = "Classic";
    o.seconds = kRealSeconds;
    o.seed = seed;
    o.bot = "classic";
    o.prefs = json::parse(R"({"ints": {"Time_length": 4, "Tutorial_Classic": 1}})");
    return runHeadless(o);
}

const json& finalDump(const HeadlessResult& r) {
    return dumpNamed(r, "final");
}

TEST(ClassicMatch, TheBotPlaysAWholeMatchToTimesUp) {
    const HeadlessResult r = playMatch(2);
    ASSERT_TRUE(r.ok);
    const json& end = finalDump(r);
    expectNoLookupFailures(r.log);

    EXPECT_EQ(end["time_scale"].get<float>(), 0.0f) << "the match stops the game";
    EXPECT_EQ(labelIn(end, "Hud/TextTime"), "00:00");
    const json& ints = end["prefs"]["ints"];
    const int goals = ints.value("Goals", -1);
    EXPECT_GE(goals, 1);
    EXPECT_EQ(ints.value("Score", -1), goals);
    EXPECT_GE(ints.value("Shoots_perfect", 0), 1);
    EXPECT_GT(ints.value("Shoots", 0), 5);
    EXPECT_EQ(ints.value("end_classic", 0), 1);
    EXPECT_EQ(labelIn(end, "Shell/Gameover/Info/TextResult"),
              "Time's up\n" + std::to_string(goals) + (goals == 1 ? " goal" : " goals"));

    // "goals/rounds", then one line of symbols per round; the last line is the open round.
    const std::string tweet = end["prefs"]["strings"].value("tweet", "");
    const size_t slash = tweet.find('/');
    const size_t head_end = tweet.find('\n');
    ASSERT_TRUE(slash != std::string::npos && head_end != std::string::npos && slash < head_end) << tweet;
    EXPECT_EQ(tweet.substr(0, slash), std::to_string(goals)) << tweet;
    const int rounds = std::stoi(tweet.substr(slash + 1, head_end - slash - 1));
    const std::string grid = tweet.substr(head_end + 1);
    EXPECT_EQ(grid.find_first_not_of("+*-vx\n"), std::string::npos) << tweet;
    for (const char symbol : std::string("+*-v"))
        EXPECT_NE(grid.find(symbol), std::string::npos) << symbol << "\n" << tweet;
    // Every closed round ends at the goal, with a goal or a miss.
    int closed = 0;
    for (size_t at = grid.find('\n'); at != std::string::npos; at = grid.find('\n', at + 1)) {
        ++closed;
        ASSERT_GT(at, 0u) << tweet;
        EXPECT_TRUE(grid[at - 1] == 'v' || grid[at - 1] == 'x') << tweet;
    }
    EXPECT_EQ(closed, rounds - 1) << tweet;
}

TEST(ClassicMatch, AnotherSeedPlaysAnotherMatch) {
    const HeadlessResult second = playMatch(5);
    expectNoLookupFailures(second.log);
    const std::string a = finalDump(playMatch(2))["prefs"]["strings"].value("tweet", "");
    const std::string b = finalDump(second)["prefs"]["strings"].value("tweet", "");
    EXPECT_FALSE(b.empty());
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace golazor::test
