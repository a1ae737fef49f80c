// The service's rules of names and requests, a player's own place, the top kept in memory, and
// the SQLite log through many writes and a full disk.

#include "server/rankd_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "server/rankd_crypto.h"
#include "server/rankd_store.h"
#include "tests/server/rankd_fixture.h"
#include "tests/support/files.h"

namespace golazor::test {
namespace {

class RankdRulesTest : public RankdTest {};

// Names that show blank, hide characters or differ only in how Unicode writes them are refused or
// taken; a name is kept in its composed form.
TEST_P(RankdRulesTest, NamesThatLookAlikeOrShowBlankAreRefusedOrTaken) {
    Account a = login("device-a");
    Account b = login("device-b");
    Account c = login("device-c");
    Answer composed = post("/v1/name", {{"display_name", "Mun\u0303oz7"}}, a.ticket);
    ASSERT_EQ(composed.status, 200);
    EXPECT_EQ(composed.body["display_name"], "Mu\u00f1oz7");
    ASSERT_EQ(post("/v1/name", {{"display_name", "Stra\u00dfe Kid"}}, c.ticket).status, 200);
    for (const char* taken : {"Mu\u00f1oz7", "MUN\u0303OZ7", "Mu\u00f1oz7\u2003", "\u3000mu\u00f1oz7",
                              "STRASSE KID", "strasse\u2003kid", "Strasse  Kid"}) {
        EXPECT_EQ(post("/v1/name", {{"display_name", taken}}, b.ticket).errorCode(), "name_taken") << taken;
    }
    struct Case {
        const char* name;
        const char* code;
    };
    const Case refused[] = {
        {"\u2003\u2003\u2003", "name_too_short"},      // em spaces
        {"\u3164\u3164\u3164", "name_not_printable"},  // Hangul fillers
        {"\u2800\u2800\u2800", "name_blank"},          // braille blanks
        {"ab\U000E0041c", "name_not_printable"},       // a tag character
        {"ab\u034fcd", "name_not_printable"},          // the grapheme joiner
        {"ab\ufdd0cd", "name_not_printable"},          // a noncharacter
        {"ab\ue000cd", "name_not_printable"},          // private use
        {"ab\u0378cd", "name_not_printable"},          // unassigned
        {"ab\u2066cd", "name_not_printable"},          // a direction isolate
        {"\u0301\u0301\u0301", "name_blank"},          // accents on nothing
    };
    for (const Case& name : refused) {
        EXPECT_EQ(post("/v1/name", {{"display_name", name.name}}, b.ticket).errorCode(), name.code)
            << name.name;
    }
    for (const char* fine : {"\u5f20\u4f1f\u4e50", "\ud55c\uad6d\uc778", "Z\u00fcrich \u2603"}) {
        EXPECT_EQ(post("/v1/name", {{"display_name", fine}}, b.ticket).status, 200) << fine;
    }
}

// The scheme of the Authorization header is read without regard to case, and a body that names a
// field twice is refused rather than read one way or the other.
TEST_P(RankdRulesTest, SchemesAreCaseInsensitiveAndDuplicateFieldsAreRefused) {
    Account player = login("device-headers");
    for (const char* scheme : {"Bearer ", "bearer ", "BEARER "}) {
        httplib::Headers headers{{"Authorization", scheme + player.ticket}};
        Answer answer = answerOf(
            client_->Post("/v1/name", headers, R"({"display_name": "Header Kid"})", "application/json"));
        EXPECT_EQ(answer.status, 200) << scheme << answer.body.dump();
    }
    httplib::Headers headers{{"Authorization", "Bearer " + player.ticket}};
    for (const char* body : {R"({"display_name": "First", "display_name": "Second"})",
                             R"({"statistics": [{"name": "Classic_month", "value": 3, "value": 60}]})"}) {
        Answer answer = answerOf(client_->Post("/v1/name", headers, body, "application/json"));
        EXPECT_EQ(answer.errorCode(), "invalid_json") << body;
    }
    EXPECT_EQ(answerOf(client_->Post("/v1/login", R"({"custom_id": "a", "custom_id": "b", "create": true})",
                                     "application/json"))
                  .errorCode(),
              "invalid_json");
}

// A player's own place is the position the full leaderboard gives them, on boards with many
// equal values, scores made in the same second and scores far apart in time, before and after
// some players improve; players without a score on the board have no place.
TEST_P(RankdRulesTest, APlayersPlaceIsTheirPositionOnTheLeaderboard) {
    constexpr std::int64_t kFirstOfDecember = kLastMinuteOfNovember + 60;
    setClock(kFirstOfDecember);
    std::mt19937 random(27);
    struct Scorer {
        Account account;
        const char* stat;
    };
    std::vector<Scorer> scorers;
    for (int i = 0; i < 120; ++i) {
        const char* stat = i % 3 == 0 ? "Inferno_month" : "Classic_month";
        Account account = login("device-place-" + std::to_string(i));
        std::int64_t value = stat[0] == 'I' ? -5 - static_cast<std::int64_t>(random() % 400) : random() % 8;
        ASSERT_EQ(sendStat(account, stat, value).status, 200);
        scorers.push_back({account, stat});
        // Often the same second or within a few minutes, now and then days later.
        std::int64_t step[] = {0, 0, 1, 90, 300, 200000};
        advance(step[random() % std::size(step)]);
    }
    auto checkPlaces = [&](const std::string& when) {
        for (const char* stat : {"Classic_month", "Inferno_month"}) {
            json all = json::array();
            for (int start = 0;; start += 100) {
                json page = board(stat, "&period=2026-12&max=100&start=" + std::to_string(start));
                all.insert(all.end(), page.begin(), page.end());
                if (page.size() < 100) break;
            }
            for (const json& entry : all) {
                Answer place = get(std::string("/v1/rank?period=2026-12&stat=") + stat +
                                   "&player_id=" + entry["player_id"].get<std::string>());
                ASSERT_EQ(place.status, 200) << when << " " << place.body.dump();
                EXPECT_EQ(place.body["position"], entry["position"]) << when << " " << stat;
                EXPECT_EQ(place.body["value"], entry["value"]) << when << " " << stat;
            }
        }
    };
    checkPlaces("first scores");
    advance(kHour);
    for (std::size_t i = 0; i < scorers.size(); i += 4) {
        scorers[i].account = login("device-place-" + std::to_string(i));  // the first ticket has expired
        ASSERT_EQ(sendStat(scorers[i].account, scorers[i].stat, scorers[i].stat[0] == 'I' ? -5 : 12).status,
                  200);
        advance(i % 8 == 0 ? 0 : 300);
    }
    checkPlaces("after improvements");
    EXPECT_EQ(sql("SELECT count(*) FROM rank_counts WHERE entries <= 0"), "0")
        << "counts of nothing are kept";

    Account named = login("device-place-1");
    ASSERT_EQ(post("/v1/name", {{"display_name", "Placed Kid"}}, named.ticket).status, 200);
    Answer mine = get("/v1/rank?stat=Classic_month&period=2026-12&game=golazor&player_id=" + named.player_id);
    EXPECT_EQ(mine.body["display_name"], "Placed Kid");
    EXPECT_EQ(mine.body["game"], "golazor");
    EXPECT_EQ(mine.body["stat"], "Classic_month");
    EXPECT_EQ(mine.body["period"], "2026-12");
    EXPECT_EQ(mine.body["player_id"], named.player_id);

    struct Refused {
        std::string query;
        int status;
        const char* code;
    };
    const Refused refused[] = {
        {"stat=Endless_month&period=2026-12&player_id=" + named.player_id, 404, "not_ranked"},
        {"stat=Classic_month&period=2026-11&player_id=" + named.player_id, 404, "not_ranked"},
        {"stat=Classic_month&period=2026-12&player_id=ffffffffffffffff", 404, "not_ranked"},
        {"stat=Classic_month&player_id=" + scorers[0].account.player_id, 404,
         "not_ranked"},  // an Inferno player
        {"stat=Classic_month", 400, "invalid_parameter"},
        {"stat=Golf_month&player_id=" + named.player_id, 404, "unknown_statistic"},
        {"player_id=" + named.player_id, 400, "invalid_parameter"},
        {"stat=Classic_month&period=2026-13&player_id=" + named.player_id, 400, "invalid_parameter"},
        {"stat=Classic_month&game=futsal&player_id=" + named.player_id, 404, "unknown_game"},
    };
    for (const Refused& query : refused) {
        Answer answer = get("/v1/rank?" + query.query);
        EXPECT_EQ(answer.status, query.status) << query.query;
        EXPECT_EQ(answer.errorCode(), query.code) << query.query;
    }
}

// Each process keeps the top of a board in memory; a score or a name written through another
// process on the same database still shows on the next reads.
TEST_P(RankdRulesTest, TheTopKeptInMemoryFollowsWritesOfEveryProcess) {
    if (GetParam() != "postgres") GTEST_SKIP() << "one SQLite file has one service process";
    RankdProcess other(arguments({}), {"TZ=Pacific/Kiritimati"});
    ASSERT_GT(other.port(), 0);
    httplib::Client writer("127.0.0.1", other.port());
    auto writeThroughOther = [&](const std::string& path, const json& body, const std::string& ticket) {
        httplib::Headers headers{{"Authorization", "Bearer " + ticket}};
        return answerOf(writer.Post(path.c_str(), headers, body.dump(), "application/json")).status;
    };
    Account first = login("device-top-1");
    ASSERT_EQ(sendStat(first, "Classic_month", 3).status, 200);
    ASSERT_EQ(board("Classic_month").size(), 1u);  // now kept by this process
    // Login through either process: the accounts are in the one database.
    Answer second = answerOf(writer.Post(
        "/v1/login", json{{"custom_id", "device-top-2"}, {"create", true}}.dump(), "application/json"));
    std::string ticket = second.body["ticket"];
    ASSERT_EQ(
        writeThroughOther("/v1/stats", {{"statistics", {{{"name", "Classic_month"}, {"value", 9}}}}}, ticket),
        200);
    ASSERT_EQ(writeThroughOther("/v1/name", {{"display_name", "Elsewhere"}}, ticket), 200);
    // Word of the other process's commit comes within milliseconds.
    json top;
    for (int wait = 0; wait < 100; ++wait) {
        top = board("Classic_month");
        if (top.size() == 2 && top[0].value("display_name", "") == "Elsewhere") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(top.size(), 2u) << top.dump();
    EXPECT_EQ(top[0]["value"], 9);
    EXPECT_EQ(top[0]["display_name"], "Elsewhere");
}

// The first pages kept in memory follow every score that reaches them, from inside, from below
// and from above (which moves the second page down), and every name shown on them; the place of
// each player, never kept, is the check.
TEST_P(RankdRulesTest, TheTopKeptInMemoryChangesWithEveryScoreThatReachesIt) {
    setClock(kLastMinuteOfNovember - 10 * kHour);  // all in one month
    std::vector<Account> players;
    for (int i = 0; i < 70; ++i) {
        players.push_back(login("device-kept-" + std::to_string(i)));
        ASSERT_EQ(sendStat(players.back(), "Endless_month", 100 + i).status, 200);
    }
    auto expectPagesRight = [&](const std::string& when) {
        for (int start : {0, 30}) {
            json page = board("Endless_month", "&max=30&start=" + std::to_string(start));
            ASSERT_EQ(page.size(), 30u) << when;
            for (const json& entry : page) {
                Answer place =
                    get("/v1/rank?stat=Endless_month&player_id=" + entry["player_id"].get<std::string>());
                EXPECT_EQ(place.body["position"], entry["position"]) << when;
                EXPECT_EQ(place.body["value"], entry["value"]) << when;
                EXPECT_EQ(place.body.value("display_name", ""), entry.value("display_name", "")) << when;
            }
        }
    };
    expectPagesRight("first scores");
    advance(kHour);  // time enough to play any of the runs below
    struct Change {
        int player;
        std::int64_t value;
        const char* when;
    };
    const Change changes[] = {
        {60, 175, "a player inside the top improves"},
        {5, 150, "a player from below reaches the top"},
        {0, 101, "a score below every page"},
        {10, 400, "a player from below goes to the first place"},
        {69, 168, "the first player improves and stays first"},
    };
    for (const Change& change : changes) {
        ASSERT_EQ(sendStat(players[change.player], "Endless_month", change.value).status, 200) << change.when;
        expectPagesRight(change.when);
    }
    ASSERT_EQ(post("/v1/name", {{"display_name", "Shown Kid"}}, players[50].ticket).status, 200);
    expectPagesRight("a name on the second page");
}

// Names an earlier service let in, two of which players cannot tell apart today (the second
// "Muñoz" is written with a combining tilde), keys made by its
// simpler folding, an account that never scored, and scores with no place counts yet.
const char* const kEarlierNames = R"(
INSERT INTO players VALUES (33, '0000000000000210', 'h33', 'Muñoz', 'muñoz', 1790000000, 1790000000),
  (44, '00000000000002c0', 'h44', 'Muñoz', 'muñoz', 1790000100, 1790000100),
  (55, '0000000000000370', 'h55', 'STRASSE', 'strasse', 1790000200, 1790000200),
  (66, '0000000000000420', 'h66', 'Straße', 'straße', 1790000300, 1790000300),
  (77, '00000000000004d0', 'h77', 'ΣΟΦΙΑ', 'ΣΟΦΙΑ', 1790000400, 1790000400);
INSERT INTO scores VALUES ('Classic_month', '2026-11', 33, 9, 1795000000),
  ('Classic_month', '2026-11', 44, 20, 1795000001), ('Classic_month', '2026-11', 55, 9, 1794000000);
)";

TEST_P(RankdRulesTest, NamesAndPlacesOfAnEarlierDatabaseStillLoad) {
    emptyDatabase();
    sql(std::string(kFirstServiceDatabase) + kEarlierNames);
    start({});
    json november = board("Classic_month");
    ASSERT_EQ(november.size(), 5u) << november.dump();
    std::set<std::string> shown;
    for (const json& entry : november) {
        shown.insert(entry.value("display_name", ""));
        Answer place = get("/v1/rank?stat=Classic_month&player_id=" + entry["player_id"].get<std::string>());
        EXPECT_EQ(place.body["position"], entry["position"]) << place.body.dump();
    }
    EXPECT_TRUE(shown.count("Mu\u00f1oz") && shown.count("Mun\u0303oz") && shown.count("STRASSE"));
    Account newcomer = login("device-newcomer");
    for (const char* taken : {"MUÑOZ", "muñoz", "straße", "Strasse", "σοφια"}) {
        EXPECT_EQ(post("/v1/name", {{"display_name", taken}}, newcomer.ticket).errorCode(), "name_taken")
            << taken;
    }
    EXPECT_EQ(sql("SELECT play_mark FROM players WHERE row_id = 66"), "0") << "it never scored";
    EXPECT_EQ(sql("SELECT play_mark FROM players WHERE row_id = 33"), "1790000000");
}

// Every update goes through the write-ahead log; the log is copied into the database and starts
// over as it goes, so months of updates leave it at a few megabytes, not one block per update.
// The month of a time, at the edges where a slip of a day or a month would show.
TEST(RankdPeriod, EachSecondBelongsToItsUtcMonth) {
    struct Case {
        std::int64_t unix_seconds;
        const char* period;
    };
    const Case cases[] = {
        {0, "1970-01"},          {-1, "1969-12"},         {951782400, "2000-02"},  // 2000-02-29, a leap day
        {951868799, "2000-02"},  {951868800, "2000-03"},  {1706745599, "2024-01"},
        {1706745600, "2024-02"}, {1798761599, "2026-12"}, {1798761600, "2027-01"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(rankd::periodOf(item.unix_seconds), item.period) << item.unix_seconds;
}

TEST(RankdSqliteStore, TheLogStaysSmallThroughAHundredThousandUpdates) {
    TempFolder folder("rankd-wal");
    std::filesystem::path db = folder.path() / "rank.sqlite3";
    auto store = rankd::openSqliteStore(db.string(), "golazor");
    std::vector<rankd::Player> players;
    for (int i = 0; i < 50; ++i) {
        bool created = false;
        std::string id = rankd::toHex(rankd::randomBytes(8));
        players.push_back(*store->login("golazor", "device-" + std::to_string(i), id, true, 1000, created));
    }
    constexpr std::uintmax_t kFewMegabytes = 8u << 20;
    std::uintmax_t largest = 0;
    for (int i = 0; i < 100000; ++i) {
        std::int64_t best = 0;
        store->submitScore(players[i % players.size()], "Endless_month", "2026-11", i / 50, 0, 2000 + i,
                           best);
        if (i % 5000 == 0) largest = std::max(largest, std::filesystem::file_size(db.string() + "-wal"));
    }
    largest = std::max(largest, std::filesystem::file_size(db.string() + "-wal"));
    EXPECT_LT(largest, kFewMegabytes);
    EXPECT_EQ(store->leaderboard("golazor", "Endless_month", "2026-11", 0, 1)->entries.at(0).value, 1999);
}

// A disk that fills up refuses writes, and once space is back the writes go through again: the
// log was kept small, so freeing space is enough. The disk is a small memory file system of its
// own (mounting one needs root).
TEST(RankdSqliteStore, WritesComeBackOnceAFullDiskHasSpaceAgain) {
    TempFolder folder("rankd-full");
    std::string output;
    const std::string disk = folder.path().string();
    if (geteuid() != 0 || runShell("mount -t tmpfs -o size=16m tmpfs " + disk, output) != 0)
        GTEST_SKIP() << "no small file system of our own: " << output;
    struct Unmount {
        std::string disk;
        ~Unmount() {
            std::string ignored;
            runShell("umount " + disk, ignored);
        }
    } unmount{disk};
    {
        auto store = rankd::openSqliteStore(disk + "/rank.sqlite3", "golazor");
        std::vector<rankd::Player> players;
        for (int i = 0; i < 20; ++i) {
            bool created = false;
            players.push_back(*store->login("golazor", "device-" + std::to_string(i),
                                            rankd::toHex(rankd::randomBytes(8)), true, 1000, created));
        }
        std::int64_t now = 2000, best = 0;
        auto write = [&](int i) {
            return store->submitScore(players[i % players.size()], "Endless_month", "2026-11", i % 9000, 0,
                                      ++now, best);
        };
        for (int i = 0; i < 20000; ++i) write(i);
        std::ofstream filler(disk + "/filler", std::ios::binary);
        std::vector<char> block(1 << 16, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
        filler.close();
        // New accounts need new pages, which a full disk cannot give.
        int refused = 0;
        for (int i = 0; i < 20000 && refused == 0; ++i) {
            try {
                bool created = false;
                store->login("golazor", "newcomer-" + std::to_string(i) + std::string(200, 'n'),
                             rankd::toHex(rankd::randomBytes(8)), true, now, created);
                write(i);
            } catch (const rankd::StoreError&) {
                ++refused;
            }
        }
        EXPECT_GT(refused, 0) << "the disk never filled";
        std::filesystem::remove(disk + "/filler");
        EXPECT_EQ(write(1), rankd::ScoreResult::Stored);
        for (int i = 0; i < 20000; ++i) write(i);
        EXPECT_LT(std::filesystem::file_size(disk + "/rank.sqlite3-wal"), 8u << 20);
    }
    EXPECT_EQ(integrityOf(std::filesystem::path(disk) / "rank.sqlite3"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Backends, RankdRulesTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param == "sqlite" ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace golazor::test
