// Whole runs the game's own players make, sent to the real ranking service the way a player sends
// them: the bot plays a mode to its end, then the ranking screen opens on the same preference
// store, logs in (making the account there and then) and sends the pending score.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/headless_runner.h"
#include "tests/server/rankd_harness.h"

namespace golazor::test {
namespace {

struct BotRun {
    const char* mode;
    const char* bot;
    uint32_t seed;
    double seconds;
};

// The fastest and slowest Inferno wins among 100 seeds (16 s and 64 s of scaled time), Classic's
// best match among 40 seeds and its weakest, Endless's longest and shortest runs among 40 seeds.
const BotRun kRuns[] = {
    {"Inferno", "inferno", 13, 150}, {"Inferno", "inferno", 64, 150}, {"Inferno", "inferno", 88, 150},
    {"Classic", "classic", 8, 420},  {"Classic", "classic", 12, 420}, {"Endless", "endless", 18, 400},
    {"Endless", "endless", 28, 400},
};

bool logHolds(const std::vector<std::string>& log, const std::string& text) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(RankingOfBotRuns, EveryScoreTheBotsMakeIsAcceptedOnTheFirstVisit) {
    for (const BotRun& run : kRuns) {
        SCOPED_TRACE(std::string(run.mode) + " seed " + std::to_string(run.seed));
        TempFolder folder("ranking-bots");
        const std::string store = (folder.path() / "prefs.db").string();
        HeadlessOptions play;
        play.scene = run.mode;
        play.bot = run.bot;
        play.seed = run.seed;
        play.seconds = run.seconds;
        play.store_path = store;
        play.keep_dumps = true;
        play.prefs = {{"ints", {{std::string("Tutorial_") + run.mode, 1}, {"Time_length", 4}}}};
        const HeadlessResult played = runHeadless(play);
        ASSERT_TRUE(played.ok);
        const nlohmann::json& prefs = played.dumps.back().second["prefs"];
        const int score = prefs["ints"].value("Score", 0);
        ASSERT_GT(score, 0) << "the bot's run left no score";

        std::ofstream(folder.path() / "key") << "0123456789abcdef0123456789abcdef-bots";
        RankdProcess service({"--rate-limit", "0", "--db", (folder.path() / "rank.sqlite3").string(),
                              "--secret-file", (folder.path() / "key").string()});
        ASSERT_GT(service.port(), 0);
        HeadlessOptions visit;
        visit.scene = "Ranking";
        visit.seconds = 1.5;
        visit.store_path = store;
        visit.keep_dumps = false;
        visit.ranking_url = "http://127.0.0.1:" + std::to_string(service.port());
        visit.prefs = {{"strings", {{"CloudRankUsername", "Bot Player"}}}};
        const HeadlessResult visited = runHeadless(visit);
        ASSERT_TRUE(visited.ok);

        const std::string stat = std::string(run.mode) + "_month";
        const int value = std::string(run.mode) == "Inferno" ? -score : score;
        EXPECT_TRUE(logHolds(visited.log, "ranking " + stat + " = " + std::to_string(value)));
        EXPECT_FALSE(logHolds(visited.log, "Ranking service failure")) << "the service refused the run";
        httplib::Client client("127.0.0.1", service.port());
        Answer board = answerOf(client.Get(("/v1/leaderboard?stat=" + stat).c_str()));
        ASSERT_EQ(board.status, 200);
        ASSERT_EQ(board.body["entries"].size(), 1u) << board.body.dump();
        EXPECT_EQ(board.body["entries"][0]["value"], value);
    }
}

}  // namespace
}  // namespace golazor::test
