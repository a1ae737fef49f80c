// The ranking service as the game meets it: the real program on loopback, on SQLite and on a
// throwaway PostgreSQL cluster, driven over HTTP.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "server/rankd_crypto.h"
#include "server/rankd_store.h"
#include "tests/server/rankd_fixture.h"
#include "tests/server/rankd_harness.h"
#include "tests/support/files.h"

namespace golazor::test {
namespace {

// Drives the service through its HTTP interface and checks the status, error code and JSON of the
// answers, then reads boards back to see what was stored. The fixture holds the running service, a
// client and a database; login() gives an Account whose ticket authorises later score and name
// posts. Time moves only through advance() and begins one minute before December 2026 in UTC, so
// tests that send large scores first let an hour pass. Calling start() replaces the service with
// one given other options while stored rows remain. The last test goes around HTTP and asks SQLite
// for its query plan.
TEST_P(RankdTest, LoginNamesStatsAndLeaderboardHaveTheShapesTheGameReads) {
    Answer first = post("/v1/login", {{"custom_id", "device-A"}, {"create", true}});
    ASSERT_EQ(first.status, 200);
    ASSERT_TRUE(first.body["player_id"].is_string());
    EXPECT_FALSE(first.body["player_id"].get<std::string>().empty());
    EXPECT_TRUE(first.body["created"].get<bool>());
    EXPECT_EQ(first.body.dump().find("device-A"), std::string::npos) << "the identifier is never returned";
    Answer again = post("/v1/login", {{"custom_id", "device-A"}});
    EXPECT_EQ(again.body["player_id"], first.body["player_id"]);
    EXPECT_FALSE(again.body["created"].get<bool>());
    // With create false the lookup makes no account and ends in 404. The second login of device-A
    // leaves create out altogether and still succeeds, because that account exists.
    Answer unknown = post("/v1/login", {{"custom_id", "device-never-seen"}, {"create", false}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorCode(), "account_not_found");
    EXPECT_FALSE(unknown.body["error"]["message"].get<std::string>().empty());

    Answer named = post("/v1/name", {{"display_name", "  striker7  "}}, first.body["ticket"]);
    ASSERT_EQ(named.status, 200) << named.body.dump();
    EXPECT_EQ(named.body["display_name"], "striker7") << "the name as stored, trimmed";
    Answer renamed = post("/v1/login", {{"custom_id", "device-A"}});
    EXPECT_EQ(renamed.body["display_name"], "striker7");

    // 35 players, scores 0..34; the game asks for 30 from position 0.
    std::vector<Account> players;
    for (int i = 0; i < 35; ++i) players.push_back(login("device-" + std::to_string(i)));
    // Scores are weighed against the time there was to play them, so the hour makes room for
    // values up to 34. It also carries the clock into December, which puts all 35 scores in one
    // period.
    advance(kHour);
    for (int i = 0; i < 35; ++i) {
        Answer sent = sendStat(players[i], "Classic_month", i);
        ASSERT_EQ(sent.status, 200) << sent.body.dump();
        EXPECT_EQ(sent.body["statistics"][0]["value"], i);
    }
    ASSERT_EQ(post("/v1/name", {{"display_name", "Top Scorer"}}, players[34].ticket).status, 200);
    json entries = board("Classic_month", "&start=0&max=30");
    ASSERT_EQ(entries.size(), 30u);
    for (std::size_t rank = 0; rank < entries.size(); ++rank) {
        // Player i scored i, so the order is exactly reversed: rank 0 is player 34 with 34 and
        // rank 29 is player 5 with 5. Positions count from zero.
        EXPECT_EQ(entries[rank]["value"], 34 - static_cast<int>(rank));
        EXPECT_EQ(entries[rank]["position"], rank);
        EXPECT_EQ(entries[rank]["player_id"], players[34 - rank].player_id);
    }
    EXPECT_EQ(entries[0]["display_name"], "Top Scorer");
    EXPECT_FALSE(entries[1].contains("display_name")) << "a player with no name has no name field";
    // Only 35 scores exist, so asking for 30 from position 30 gives the remaining five, positions
    // 30 to 34. Positions are those of the whole board and do not begin again at zero on each
    // page.
    json tail = board("Classic_month", "&start=30&max=30");
    ASSERT_EQ(tail.size(), 5u);
    EXPECT_EQ(tail[0]["position"], 30);
    EXPECT_EQ(get("/v1/leaderboard?stat=Classic_month&max=101").errorCode(), "invalid_parameter");
}

// Crosses a month boundary with two scores sixty seconds apart. The period comes from the
// service's clock in UTC, not from the request and not from the local time zone of the machine.
TEST_P(RankdTest, EachUtcMonthIsItsOwnPeriod) {
    Account player = login("device-month");
    advance(30);  // 23:59:30 on 30 November, UTC; already December where the service runs.
    ASSERT_EQ(sendStat(player, "Classic_month", 5).body["statistics"][0]["period"], "2026-11");
    advance(60);  // 00:00:30 on 1 December
    Answer december = sendStat(player, "Classic_month", 2);
    ASSERT_EQ(december.status, 200) << december.body.dump();
    EXPECT_EQ(december.body["statistics"][0]["period"], "2026-12");
    EXPECT_EQ(december.body["statistics"][0]["value"], 2) << "November's best does not carry over";
    EXPECT_EQ(board("Classic_month")[0]["value"], 2);
    EXPECT_EQ(board("Classic_month", "&period=2026-11")[0]["value"], 5) << "older months stay readable";
    // A well-formed month without scores gives an empty list, while month 13 is refused as a
    // parameter. A reader can thus tell an empty board from a mistaken request.
    EXPECT_TRUE(board("Classic_month", "&period=2027-01").empty());
    EXPECT_EQ(get("/v1/leaderboard?stat=Classic_month&period=2026-13").errorCode(), "invalid_parameter");
}

// Sends better and worse values for the same account and reads the value in each answer, which is
// the stored best and not the value just sent. The first hour moves the clock into December, so no
// later step meets a month boundary.
TEST_P(RankdTest, AStatisticKeepsTheBestOfThePeriod) {
    Account fast = login("device-fast");
    Account slow = login("device-slow");
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Classic_month", 5).body["statistics"][0]["value"], 5);
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Classic_month", 3).body["statistics"][0]["value"], 5)
        << "a worse run keeps the best";
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Classic_month", 7).body["statistics"][0]["value"], 7);
    // Inferno times arrive negated: the shorter run is the higher value and comes first.
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Inferno_month", -95).body["statistics"][0]["value"], -95);
    advance(kHour);
    // The larger of -95 and -120 is -95, so the rule that keeps the highest value also keeps the
    // shortest time. No separate rule for timed modes is needed.
    EXPECT_EQ(sendStat(fast, "Inferno_month", -120).body["statistics"][0]["value"], -95);
    EXPECT_EQ(sendStat(slow, "Inferno_month", -600).status, 200);
    json inferno = board("Inferno_month");
    ASSERT_EQ(inferno.size(), 2u);
    EXPECT_EQ(inferno[0]["player_id"], fast.player_id);
    EXPECT_EQ(inferno[0]["value"], -95);
    EXPECT_EQ(inferno[1]["value"], -600);
    // The slow player has sent only an Inferno time. A single Classic entry shows that a score in
    // one statistic puts nobody on the board of another.
    EXPECT_EQ(board("Classic_month").size(), 1u);
}

// Covers uniqueness first, then the limits of a name. Player a holds a name throughout the
// refusals, and b tries variants of it, so a conflict always comes from another account and not
// from b's own earlier name.
TEST_P(RankdTest, DisplayNamesAreUniqueWithoutRegardToCaseAndRefusedWithAReason) {
    Account a = login("device-a");
    Account b = login("device-b");
    ASSERT_EQ(post("/v1/name", {{"display_name", "Muñoz Striker"}}, a.ticket).status, 200);
    // The variants change the case of Ñ as well as of the ASCII letters, so folding ASCII alone
    // would let them through. The second also ends in a space, which has to be trimmed before the
    // comparison.
    for (const char* taken : {"muñoz striker", "MUÑOZ STRIKER ", "mUñOz StRiKeR"}) {
        Answer answer = post("/v1/name", {{"display_name", taken}}, b.ticket);
        EXPECT_EQ(answer.status, 409) << taken;
        EXPECT_EQ(answer.errorCode(), "name_taken") << taken;
    }
    EXPECT_EQ(post("/v1/name", {{"display_name", "MUÑOZ STRIKER"}}, a.ticket).body["display_name"],
              "MUÑOZ STRIKER")
        << "a player may change the case of their own name";
    // Ÿ is U+0178 but its small form ÿ is U+00FF, so neither setting one bit nor adding a fixed
    // offset relates the two. The pair fails with folding that handles only the Latin-1 range.
    ASSERT_EQ(post("/v1/name", {{"display_name", "Łukasz Ÿ"}}, b.ticket).status, 200);
    EXPECT_EQ(post("/v1/name", {{"display_name", "łUKASZ ÿ"}}, a.ticket).errorCode(), "name_taken");
    struct Case {
        std::string name;
        const char* code;
    };
    // Length is judged after trimming: six characters of "  ab  " leave two, and five spaces leave
    // none. Tab and the zero-width space U+200B lie inside otherwise long enough names, so
    // trimming does not remove them and the character check must.
    for (const Case& refused : std::vector<Case>{{"ab", "name_too_short"},
                                                 {"     ", "name_too_short"},
                                                 {"  ab  ", "name_too_short"},
                                                 {std::string(26, 'x'), "name_too_long"},
                                                 {"tab\there", "name_not_printable"},
                                                 {"zero\u200bwidth", "name_not_printable"}}) {
        Answer answer = post("/v1/name", {{"display_name", refused.name}}, b.ticket);
        EXPECT_EQ(answer.status, 400) << refused.name;
        EXPECT_EQ(answer.errorCode(), refused.code) << refused.name;
        EXPECT_FALSE(answer.body["error"]["message"].get<std::string>().empty());
    }
    // Together with the refusals of 2 and 26 characters, accepting 25 and 3 fixes both ends of the
    // allowed range as inclusive.
    EXPECT_EQ(post("/v1/name", {{"display_name", std::string(25, 'x')}}, b.ticket).status, 200);
    EXPECT_EQ(post("/v1/name", {{"display_name", "abc"}}, b.ticket).status, 200);
}

// Lets sixteen clients race to create the same account. A service that looks the identifier up and
// then inserts without guarding the gap could make two accounts or fail some of the logins; both
// outcomes are checked.
TEST_P(RankdTest, ConcurrentFirstLoginsOfOneIdentifierMakeOneAccount) {
    constexpr int kClients = 16;
    // Both vectors have their full size before the threads start, and each thread writes only its
    // own index, so they need no lock. The shared counter is written by several threads and has to
    // be atomic.
    std::vector<std::string> ids(kClients);
    std::vector<int> statuses(kClients, 0);
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference, which holds because the threads are joined before those locals
        // go out of scope.
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", service_->port());
            // A slow answer on a loaded machine is not a second account: wait for it.
            client.set_connection_timeout(30, 0);
            client.set_read_timeout(30, 0);
            Answer answer =
                answerOf(client.Post("/v1/login", json{{"custom_id", "device-race"}, {"create", true}}.dump(),
                                     "application/json"));
            statuses[i] = answer.status;
            // A refused login has no player_id, and converting a missing JSON value to a string
            // throws. An exception leaving a thread ends the whole test program, so the status is
            // kept for the main thread to report instead.
            if (answer.status != 200) return;
            ids[i] = answer.body["player_id"];
            if (answer.body["created"].get<bool>()) ++created;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(statuses[i], 200) << "login " << i;
    // A login that failed leaves an empty string, which would count as a second member of the set.
    // Sixteen failures would still give one member, so the next check rules out the empty
    // identifier.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
    EXPECT_FALSE(ids[0].empty());
    EXPECT_EQ(created.load(), 1);
}

// Walks one ticket up to its end, then compares the different refusals. The codes matter to a
// client: an expired ticket calls for a new login, which returns the same account.
TEST_P(RankdTest, TicketsExpireAndAreRefusedWithAReason) {
    start({"--ticket-hours", "1"});
    Account player = login("device-expiring");
    // Pins the boundary: one second before the hour the ticket still works, and at exactly one
    // hour it is expired.
    advance(kHour - 1);
    EXPECT_EQ(sendStat(player, "Classic_month", 1).status, 200);
    advance(1);
    Answer late = sendStat(player, "Classic_month", 1);
    EXPECT_EQ(late.status, 401);
    EXPECT_EQ(late.errorCode(), "ticket_expired");
    EXPECT_EQ(post("/v1/name", {{"display_name", "latecomer"}}, player.ticket).errorCode(), "ticket_expired");
    EXPECT_EQ(post("/v1/name", {{"display_name", "nobody"}}).errorCode(), "missing_ticket");
    // The first ticket has the length of those seeded elsewhere but belongs to nobody; the second
    // is arbitrary text with a quote in it. Both get the same code, distinct from that of a ticket
    // that was once good.
    EXPECT_EQ(post("/v1/name", {{"display_name", "nobody"}}, std::string(64, 'a')).errorCode(),
              "invalid_ticket");
    EXPECT_EQ(post("/v1/name", {{"display_name", "nobody"}}, "x' OR 1=1 --").errorCode(), "invalid_ticket");
    Account renewed = login("device-expiring");
    EXPECT_EQ(renewed.player_id, player.player_id);
    // The last accepted score is only one second old at this point. The added minute leaves time
    // for another one-goal run, so the answer depends on the renewed ticket and not on the pace
    // check.
    advance(60);
    EXPECT_EQ(sendStat(renewed, "Classic_month", 1).status, 200);
}

TEST_P(RankdTest, ATicketWritesOnlyItsOwnPlayer) {
    Account a = login("device-owner");
    Account b = login("device-victim");
    advance(kHour);
    ASSERT_EQ(sendStat(b, "Classic_month", 2).status, 200);
    ASSERT_EQ(post("/v1/name", {{"display_name", "victim"}}, b.ticket).status, 200);
    // The request names the other player every way it could; the ticket alone decides.
    json forged = {{"player_id", b.player_id},
                   {"custom_id", "device-victim"},
                   {"statistics", {{{"name", "Classic_month"}, {"value", 9}, {"player_id", b.player_id}}}}};
    // Player b is named at the top level, by device identifier and inside the statistic. Were any
    // of these obeyed, b's 2 would become 9 and a would have no entry, so the two-entry board
    // below would not come out.
    ASSERT_EQ(post("/v1/stats", forged, a.ticket).status, 200);
    ASSERT_EQ(post("/v1/name", {{"display_name", "owner"}, {"player_id", b.player_id}}, a.ticket).status,
              200);
    json entries = board("Classic_month");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["player_id"], a.player_id);
    EXPECT_EQ(entries[0]["display_name"], "owner");
    EXPECT_EQ(entries[0]["value"], 9);
    EXPECT_EQ(entries[1]["player_id"], b.player_id);
    EXPECT_EQ(entries[1]["display_name"], "victim");
    EXPECT_EQ(entries[1]["value"], 2);
}

// Serves two games from one database and uses the same device, name and statistic in both. The
// first game listed is the default, so requests that name no game belong to golazor.
TEST_P(RankdTest, GamesKeepTheirOwnAccountsNamesAndBoards) {
    start({"--games", "golazor,futsal"});
    Account ours = login("device-both");
    Account theirs = login("device-both", "futsal");
    EXPECT_NE(theirs.player_id, ours.player_id) << "one device has an account in each game";
    EXPECT_EQ(login("device-both", "golazor").player_id, ours.player_id) << "no game named is the first game";
    Account rival = login("device-rival");

    ASSERT_EQ(post("/v1/name", {{"display_name", "Striker7"}}, ours.ticket).status, 200);
    EXPECT_EQ(post("/v1/name", {{"display_name", "STRIKER7"}}, theirs.ticket).status, 200)
        << "a name is taken only within its game";
    EXPECT_EQ(post("/v1/name", {{"display_name", "striker7"}}, rival.ticket).errorCode(), "name_taken");

    advance(kHour);
    ASSERT_EQ(sendStat(ours, "Classic_month", 5).status, 200);
    ASSERT_EQ(sendStat(theirs, "Classic_month", 9).status, 200);
    ASSERT_EQ(sendStat(rival, "Classic_month", 7).status, 200);
    json home = board("Classic_month");
    ASSERT_EQ(home.size(), 2u);
    EXPECT_EQ(home[0]["player_id"], rival.player_id);
    EXPECT_EQ(home[1]["player_id"], ours.player_id);
    EXPECT_EQ(home[1]["display_name"], "Striker7");
    // The whole list is compared, so leaving the game out and naming the default must give
    // identical entries. The futsal score of 9 would be on top if the boards were mixed.
    EXPECT_EQ(board("Classic_month", "&game=golazor"), home);
    Answer away = get("/v1/leaderboard?stat=Classic_month&game=futsal");
    EXPECT_EQ(away.body["game"], "futsal");
    ASSERT_EQ(away.body["entries"].size(), 1u);
    EXPECT_EQ(away.body["entries"][0]["player_id"], theirs.player_id);
    EXPECT_EQ(away.body["entries"][0]["display_name"], "STRIKER7");
    EXPECT_EQ(away.body["entries"][0]["value"], 9);
}

// Separates a well-formed game id that is not served from text that cannot be an id. Each case
// carries its own status because an unknown game is 400 when logging in but 404 when reading a
// board.
TEST_P(RankdTest, AnUnknownOrMalformedGameIsRefusedWithAReason) {
    struct Case {
        json game;
        int status;
        const char* code;
    };
    // The JSON field allows wrong types that a query string cannot express. A null is refused like
    // the number 7, not taken as a missing field, which would have meant the default game.
    for (const Case& refused : std::vector<Case>{{"tennis", 400, "unknown_game"},
                                                 {"Golazor", 400, "invalid_game"},
                                                 {"", 400, "invalid_game"},
                                                 {"gol azor", 400, "invalid_game"},
                                                 {"-golazor", 400, "invalid_game"},
                                                 {std::string(33, 'g'), 400, "invalid_game"},
                                                 {7, 400, "invalid_game"},
                                                 {nullptr, 400, "invalid_game"}}) {
        Answer answer =
            post("/v1/login", {{"custom_id", "device-x"}, {"create", true}, {"game", refused.game}});
        EXPECT_EQ(answer.status, refused.status) << refused.game.dump();
        EXPECT_EQ(answer.errorCode(), refused.code) << refused.game.dump();
        EXPECT_FALSE(answer.body["error"]["message"].get<std::string>().empty());
    }
    for (const Case& refused : std::vector<Case>{{"tennis", 404, "unknown_game"},
                                                 {"GOLAZOR", 400, "invalid_game"},
                                                 {"", 400, "invalid_game"},
                                                 {"golazor%00", 400, "invalid_game"}}) {
        // The conversion to a string throws for any other JSON type, so this second list may hold
        // only strings. They go into the address as they stand, which is why the zero byte is
        // written as %00.
        std::string game = refused.game;
        Answer answer = get("/v1/leaderboard?stat=Classic_month&game=" + game);
        EXPECT_EQ(answer.status, refused.status) << game;
        EXPECT_EQ(answer.errorCode(), refused.code) << game;
    }
    EXPECT_EQ(login("device-x").player_id.size(), 16u) << "no account was made by the refused logins";

    // A game the service stops keeping takes no more writes with its tickets.
    Account player = login("device-dropped");
    // The same database is now served without golazor. The code is unknown_game and not
    // invalid_ticket: the ticket is still found, but the game it belongs to is no longer accepted.
    start({"--games", "futsal"});
    advance(kHour);
    EXPECT_EQ(sendStat(player, "Classic_month", 3).errorCode(), "unknown_game");
    EXPECT_EQ(get("/v1/leaderboard?stat=Classic_month&game=golazor").errorCode(), "unknown_game");
    EXPECT_EQ(RankdProcess(arguments({"--games", "futsal,Bad Id"})).port(), 0)
        << "a service told of a malformed game id does not start";
}

// Starts the service on a database in its earlier layout, then checks the rows, the logins and a
// second start. The old rows must be in place before start(), because the upgrade happens as the
// service opens the database.
TEST_P(RankdTest, ADatabaseFromBeforeGamesKeepsEveryRowInTheDefaultGame) {
    emptyDatabase();
    const std::string ticket(64, 'c');
    std::string fixture = kFirstServiceDatabase;
    // Replaces the first occurrence of a mark. A mark that is absent makes replace() throw, so a
    // misspelt one stops the test instead of leaving the text unfilled. The values are digests,
    // since the tables hold those in place of identifiers and tickets.
    auto fill = [&](const std::string& mark, const std::string& value) {
        fixture.replace(fixture.find(mark), mark.size(), value);
    };
    fill("@OLD@", rankd::toHex(rankd::hmacSha256(kKey, "device-old")));
    fill("@KEEPER@", rankd::toHex(rankd::hmacSha256(kKey, "device-keeper")));
    fill("@TICKET@", rankd::toHex(rankd::sha256(ticket)));
    fill("@EXPIRED@", rankd::toHex(rankd::sha256(std::string(64, 'e'))));
    sql(fixture);
    const std::string counts =
        "SELECT (SELECT count(*) FROM players) || ' ' || (SELECT count(*) FROM sessions) || ' ' || "
        "(SELECT count(*) FROM scores)";
    // Checks the prepared rows before the upgrade runs: two players, two sessions, four scores.
    // Without this an incomplete fixture could look like rows lost by the service.
    ASSERT_EQ(sql(counts), "2 2 4");

    start({});
    EXPECT_EQ(sql(counts), "2 2 4");
    EXPECT_EQ(sql("SELECT count(*) FROM players WHERE game = 'golazor'"), "2");
    EXPECT_EQ(sql("SELECT count(*) FROM scores WHERE game = 'golazor'"), "4");
    json november = board("Classic_month");
    ASSERT_EQ(november.size(), 2u);
    EXPECT_EQ(november[0]["player_id"], "00000000000000b0");
    EXPECT_EQ(november[0]["display_name"], "Old Striker");
    EXPECT_EQ(november[0]["value"], 12);
    EXPECT_EQ(november[1]["player_id"], "0000000000000160");
    EXPECT_EQ(board("Classic_month", "&period=2026-10")[0]["value"], 30);
    EXPECT_EQ(board("Inferno_month")[0]["value"], -95);

    // The players still log in, keep their names and tickets, and names stay unique.
    Answer again = post("/v1/login", {{"custom_id", "device-old"}});
    EXPECT_EQ(again.body["player_id"], "00000000000000b0");
    EXPECT_EQ(again.body["display_name"], "Old Striker");
    // This ticket was seeded only as a digest, so accepting its text shows that sessions survive
    // the upgrade. The 14 replaces the stored 12 in the same row and adds none.
    EXPECT_EQ(sendStat({"00000000000000b0", ticket}, "Classic_month", 14).status, 200);
    EXPECT_EQ(sendStat({"0000000000000160", std::string(64, 'e')}, "Classic_month", 1).errorCode(),
              "ticket_expired");
    EXPECT_EQ(post("/v1/name", {{"display_name", "OLD STRIKER"}}, login("device-new").ticket).errorCode(),
              "name_taken");
    // One new account makes three players. Two logins, device-old and device-new, bring the
    // sessions from two to four, so the expired one is still counted. Scores stay at four because
    // the only accepted one updated a row.
    EXPECT_EQ(sql(counts), "3 4 4");

    // A restart finds the schema current and changes nothing.
    start({});
    EXPECT_EQ(sql(counts), "3 4 4");
    EXPECT_EQ(board("Classic_month")[0]["value"], 14);
    if (GetParam() == "sqlite") {
        // The service is ended before the file is examined, so the checks see what it left behind.
        // SQLite's foreign_key_check returns one row for each violation; empty text therefore
        // means none.
        service_.reset();
        EXPECT_EQ(integrityOf(db()), "ok");
        EXPECT_EQ(sql("PRAGMA foreign_key_check"), "");
    }

    // A database that a later service has moved on is left alone.
    service_.reset();
    // Stands for a schema newer than this program knows. Port 0 is how the harness shows that a
    // service did not start, and the unchanged counts afterwards show that the attempt touched no
    // rows.
    sql("UPDATE schema_version SET version = 99");
    EXPECT_EQ(RankdProcess(arguments({})).port(), 0) << "the service started on a schema it does not know";
    EXPECT_EQ(sql(counts), "3 4 4");
}

TEST_P(RankdTest, ValuesARunCannotMakeAreRefusedWithAReason) {
    Account player = login("device-cheat");
    advance(kHour);
    struct Case {
        json update;
        const char* code;
    };
    // Covers values just outside a range, a wrong sign and wrong types. The value
    // 18446744073709551566 is 2^64 - 50: it does not fit a signed 64-bit integer and would wrap to
    // -50 if narrowed before the check. Text and fractions are faults of form, hence bad_request.
    std::vector<Case> cases = {
        {{{"name", "Classic_month"}, {"value", -1}}, "value_out_of_range"},
        {{{"name", "Classic_month"}, {"value", 61}}, "value_out_of_range"},
        {{{"name", "Inferno_month"}, {"value", -4}}, "value_out_of_range"},
        {{{"name", "Inferno_month"}, {"value", 95}}, "value_out_of_range"},
        {{{"name", "Endless_month"}, {"value", 10001}}, "value_out_of_range"},
        {{{"name", "Endless_month"}, {"value", 18446744073709551566ull}}, "value_out_of_range"},
        {{{"name", "Classic_month"}, {"value", "5"}}, "bad_request"},
        {{{"name", "Classic_month"}, {"value", 2.5}}, "bad_request"},
        {{{"name", "Golf_month"}, {"value", 1}}, "unknown_statistic"},
    };
    for (const Case& refused : cases) {
        Answer answer = post("/v1/stats", {{"statistics", {refused.update}}}, player.ticket);
        EXPECT_EQ(answer.status, 400) << refused.update.dump();
        EXPECT_EQ(answer.errorCode(), refused.code) << refused.update.dump();
        // The sentence is the player's: it names the mode, never the statistic.
        std::string message = answer.body["error"].value("message", "");
        EXPECT_EQ(message.find("_month"), std::string::npos) << message;
    }
    // A run of 40 goals takes minutes of play: right after another score it cannot be real.
    ASSERT_EQ(sendStat(player, "Classic_month", 4).status, 200);
    advance(60);
    // The value 40 is within range, so the refusal is about time and uses 429 instead of 400. The
    // same value is accepted an hour later, which shows that nothing about it is refused for good.
    Answer too_fast = sendStat(player, "Classic_month", 40);
    EXPECT_EQ(too_fast.status, 429);
    EXPECT_EQ(too_fast.errorCode(), "value_too_fast");
    advance(kHour);
    EXPECT_EQ(sendStat(player, "Classic_month", 40).status, 200);
    EXPECT_EQ(board("Classic_month")[0]["value"], 40);
}

// Runs the game's own players have made: the fastest Inferno wins of the bot (scaled time, slow
// motion counting a tenth), its best Classic match and Endless run. Each is the first score of an
// account made at that moment, as when the player first logs in on the ranking screen after a
// run the service never saw begin.
TEST_P(RankdTest, EveryRunTheGameCanMakeIsKeptEvenAsAnAccountsFirstScore) {
    struct Run {
        const char* stat;
        std::int64_t value;
    };
    const Run runs[] = {{"Inferno_month", -16}, {"Inferno_month", -20}, {"Inferno_month", -34},
                        {"Inferno_month", -61}, {"Classic_month", 6},   {"Endless_month", 30}};
    // Gives each run a device of its own. With a shared account only the first run would be a
    // first score, and the others would be measured against the one before.
    int device = 0;
    for (const Run& run : runs) {
        Account fresh = login("device-first-" + std::to_string(++device));
        Answer answer = sendStat(fresh, run.stat, run.value);
        EXPECT_EQ(answer.status, 200) << run.stat << " " << run.value << ": " << answer.body.dump();
    }
    // A second run right after the first still has to fit in the time since.
    Account player = login("device-second");
    ASSERT_EQ(sendStat(player, "Inferno_month", -20).status, 200);
    // Sixteen seconds of play do not fit in the ten since the first score, but they fit in twenty.
    // The second attempt also shows that a refused score does not restart the count, or only ten
    // seconds would have passed again.
    advance(10);
    EXPECT_EQ(sendStat(player, "Inferno_month", -16).errorCode(), "value_too_fast");
    advance(10);
    EXPECT_EQ(sendStat(player, "Inferno_month", -16).status, 200);
}

TEST_P(RankdTest, HttpFailuresCarryACodeAndAReport) {
    struct Case {
        Answer answer;
        int status;
        const char* code;
    };
    httplib::Headers none;
    // The requests are sent while this list is built, and the loop below only compares the
    // answers. Note that an empty array is valid JSON yet refused as invalid_json, because a login
    // has to be an object, and that max=1e3 is refused because numbers must be plain digits.
    std::vector<Case> cases = {
        {get("/v1/nothing"), 404, "not_found"},
        {answerOf(client_->Post("/v1/login", std::string(64 * 1024, '{'), "application/json")), 413,
         "payload_too_large"},
        {answerOf(client_->Post("/v1/login", "not json", "application/json")), 400, "invalid_json"},
        {post("/v1/login", json::array()), 400, "invalid_json"},
        {post("/v1/login", {{"custom_id", ""}}), 400, "invalid_identifier"},
        {post("/v1/login", {{"custom_id", std::string(201, 'd')}}), 400, "invalid_identifier"},
        {get("/v1/leaderboard"), 400, "invalid_parameter"},
        {get("/v1/leaderboard?stat=Golf_month"), 404, "unknown_statistic"},
        {get("/v1/leaderboard?stat=Classic_month&start=-1"), 400, "invalid_parameter"},
        {get("/v1/leaderboard?stat=Classic_month&max=1e3"), 400, "invalid_parameter"},
    };
    for (const Case& failure : cases) {
        EXPECT_EQ(failure.answer.status, failure.status) << failure.code;
        EXPECT_EQ(failure.answer.errorCode(), failure.code);
        // The case is const, and nlohmann's const operator[] requires the key to exist. Testing
        // for it first keeps an answer without an error object a failed expectation and not an
        // aborted run.
        if (failure.answer.body.contains("error")) {
            EXPECT_FALSE(failure.answer.body["error"]["message"].get<std::string>().empty()) << failure.code;
        }
    }
}

TEST_P(RankdTest, RequestsBeyondAClientsRateAreRefused) {
    start({"--rate-limit", "5"});
    int refused = 0;
    for (int i = 0; i < 30; ++i) {
        Answer answer = get("/v1/leaderboard?stat=Classic_month");
        if (answer.status == 429) {
            EXPECT_EQ(answer.errorCode(), "too_many_requests");
            ++refused;
        }
    }
    // How many requests pass depends on how quickly the thirty are sent, so the bounds are wide:
    // up to twenty may be served, but at least one must be.
    EXPECT_GE(refused, 10);
    EXPECT_LT(refused, 30);
}

// Ten thousand malformed requests of every kind; the service stays up and the store unchanged.
TEST_P(RankdTest, FuzzPassLeavesTheServiceUpAndTheStoreIntact) {
    std::vector<Account> players;
    for (int i = 0; i < 5; ++i) players.push_back(login("device-fuzz-" + std::to_string(i)));
    advance(kHour);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(sendStat(players[i], "Classic_month", 10 + i).status, 200);
        ASSERT_EQ(post("/v1/name", {{"display_name", "fuzz player " + std::to_string(i)}}, players[i].ticket)
                      .status,
                  200);
    }
    json before = board("Classic_month");

    // The fixed seed makes every run draw the same requests. Reducing with % keeps that true
    // across standard libraries, whose distributions may differ. The draws never depend on an
    // answer, so a timeout does not shift the sequence.
    std::mt19937 random(20261230);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto bytes = [&](std::size_t n) {
        // Any byte value can occur, including zero and line breaks. The text is therefore handled
        // by its length, except where a call takes c_str() and stops at the first zero.
        std::string text(n, '\0');
        for (char& c : text) c = static_cast<char>(random());
        return text;
    };
    const std::vector<std::string> paths = {"/v1/login",
                                            "/v1/stats",
                                            "/v1/name",
                                            "/v1/leaderboard",
                                            "/v1/",
                                            "/",
                                            "/v1/login/../stats",
                                            "/v1/leaderboard?stat=%00",
                                            "/v1/leaderboard?stat=Classic_month&game=%ff",
                                            "/%ff%fe"};
    // Many of these parse as JSON and fail only later, through a wrong type, an extreme number or
    // a lone surrogate. The last nests 3000 arrays to try the parser's depth. An entry added here
    // must not be a valid request, since acceptance fails the test.
    const std::vector<std::string> bodies = {
        "{",
        "[]",
        "null",
        "{\"custom_id\":5}",
        "{\"custom_id\":null,\"create\":\"yes\"}",
        "{\"custom_id\":\"x\",\"game\":{\"id\":\"golazor\"}}",
        "{\"statistics\":{}}",
        "{\"statistics\":[1,2,3,4]}",
        "{\"statistics\":[{\"name\":5,\"value\":\"x\"}]}",
        "{\"statistics\":[{\"name\":\"Classic_month\",\"value\":1e308}]}",
        "{\"statistics\":[{\"name\":\"Classic_month\",\"value\":-9223372036854775808}]}",
        "{\"display_name\":[\"a\"]}",
        "{\"display_name\":\"\\u0000\\u0000\\u0000\"}",
        "{\"display_name\":\"\\ud800abc\"}",
        "{\"a\":" + std::string(3000, '[') + "}"};
    const std::vector<std::string> queries = {"stat=Classic_month&start=99999999999999999999",
                                              "stat=Classic_month&max=0",
                                              "stat=Classic_month&period=9999-99",
                                              "stat=Classic_month&max=-5",
                                              "stat=Classic_month&start=1&start=2&max=abc",
                                              "stat=" + bytes(20)};
    // A request cut short by a stray line break leaves the service waiting for the rest; the client
    // gives up on it early and goes on with a new connection.
    client_->set_read_timeout(0, 300000);
    int answered = 0;
    for (int i = 0; i < 10000; ++i) {
        httplib::Headers headers;
        // Draws among random bytes, a real ticket without its scheme, a ticket of one repeated
        // hexadecimal digit, and no header at all. The real one must be refused for its form
        // alone, as it would otherwise open a player's account.
        switch (pick(4)) {
            case 0:
                headers.emplace("Authorization", "Bearer " + bytes(pick(80)));
                break;
            case 1:
                headers.emplace("Authorization", players[pick(5)].ticket);
                break;  // no "Bearer "
            case 2:
                headers.emplace("Authorization", "Bearer " + std::string(64, "0123456789abcdef"[pick(16)]));
                break;
            default:
                break;
        }
        std::string body = pick(2) ? bodies[pick(bodies.size())] : bytes(pick(600));
        auto send = [&]() -> httplib::Result {
            switch (pick(4)) {
                case 0:
                    return client_->Post(paths[pick(paths.size())].c_str(), headers, body,
                                         "application/json");
                case 1:
                    return client_->Get(("/v1/leaderboard?" + queries[pick(queries.size())]).c_str(),
                                        headers);
                case 2:
                    return client_->Put(paths[pick(paths.size())].c_str(), headers, body, "text/plain");
                default:
                    return client_->Post("/v1/stats", headers, body, bytes(pick(30)).c_str());
            }
        };
        httplib::Result result = send();
        // No answer came, through a timeout or a closed connection, so there is no status to read.
        // Such requests are left out of the count, and the check after the loop limits them to
        // fewer than 1000 of the 10000.
        if (!result) continue;
        ++answered;
        EXPECT_GE(result->status, 400) << "request " << i << " was accepted";
        // An accepted request may have changed the store, so later results would say little; one
        // failure is enough to end the loop.
        if (result->status < 400) break;
    }
    EXPECT_GT(answered, 9000);
    ASSERT_TRUE(service_->alive()) << "the service crashed during the fuzz pass";
    EXPECT_EQ(board("Classic_month"), before);
    EXPECT_EQ(login("device-fuzz-3").player_id, players[3].player_id);
    // Stopping comes after the last HTTP check and before the file check, so the database is
    // examined in the state an orderly shutdown leaves.
    EXPECT_TRUE(service_->stop()) << "the service did not end cleanly";
    if (GetParam() == "sqlite") {
        EXPECT_EQ(integrityOf(db()), "ok");
    }
}

TEST_P(RankdTest, ServesHttpsOnlyWhenGivenACertificate) {
    writeSelfSignedCertificate(folder_.path());
    start({"--tls-cert", (folder_.path() / "cert.pem").string(), "--tls-key",
           (folder_.path() / "key.pem").string()});
    httplib::SSLClient secure("127.0.0.1", service_->port());
    // The certificate is signed by itself, so no authority vouches for it and verification would
    // end the handshake before any request was sent.
    secure.enable_server_certificate_verification(false);
    Answer answer = answerOf(secure.Post(
        "/v1/login", json{{"custom_id", "device-tls"}, {"create", true}}.dump(), "application/json"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.contains("player_id"));
    // The service waits for a TLS handshake that a plain client never begins, so the wait is cut
    // to one second. Status 0 is what the helper reports when no answer arrives.
    client_->set_read_timeout(1, 0);
    EXPECT_EQ(get("/v1/health").status, 0) << "plain HTTP gets no answer from the HTTPS service";
}

// The top of a period comes straight from the index, in its order: no table scan, no sort.
TEST(RankdSqliteStore, TheTopOfAPeriodIsReadFromTheIndex) {
    TempFolder folder("rankd-index");
    std::filesystem::path db = folder.path() / "rank.sqlite3";
    // Opening the store creates the schema, and the reset closes it again at once. The plan is
    // then read over a separate connection, against the service's own tables and indexes.
    rankd::openSqliteStore(db.string(), "golazor").reset();
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &connection), SQLITE_OK);
    sqlite3_stmt* plan = nullptr;
    // Uses the very statement the service runs, not a copy, so a change to that query is judged
    // here too.
    std::string query = std::string("EXPLAIN QUERY PLAN ") + rankd::sql::kLeaderboard;
    ASSERT_EQ(sqlite3_prepare_v2(connection, query.c_str(), -1, &plan, nullptr), SQLITE_OK);
    for (int i = 1; i <= 5; ++i) sqlite3_bind_int64(plan, i, 1);
    std::string steps;
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))) + "\n";
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(plan);
    sqlite3_close(connection);
    // The wording is SQLite's own, so a library update may change it without a change in the plan.
    // All three columns must narrow the search; a TEMP B-TREE would mean a separate sort, and SCAN
    // s a walk over the whole table.
    EXPECT_NE(steps.find("INDEX scores_top (game=? AND stat=? AND period=?)"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("SCAN s"), std::string::npos) << steps;
}

// Runs each TEST_P once for each backend. The strings are also what tests compare GetParam() with,
// so renaming "sqlite" here would silently skip the SQLite file checks. The lambda supplies
// readable suffixes for the test names.
INSTANTIATE_TEST_SUITE_P(Backends, RankdTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param == "sqlite" ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace golazor::test
