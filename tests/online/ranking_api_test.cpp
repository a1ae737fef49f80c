// The ranking API without a transport: the requests it makes and how it reads answers, the part
// that every transport of the ranking client shares.

#include "platform/services/ranking_api.h"

#include <gtest/gtest.h>

namespace golazor::test {
namespace {

TEST(RankingApiTest, RequestsCarryTheGameTheSessionAndEscapedValues) {
    RankingApi api("golazor");
    EXPECT_TRUE(api.updateStatistics({{"Classic_month", 12}}).headers.empty()) << "no login, no ticket";
    // A successful readLogin also changes the api object: it keeps the ticket and the player id,
    // which the later requests in this test draw on. The id contains an ampersand and a space on
    // purpose, to exercise escaping below.
    ASSERT_TRUE(std::holds_alternative<RankingLogin>(
        api.readLogin(200, R"({"player_id": "a&b c", "ticket": "ab12"})")));
    const RankingRequest stats = api.updateStatistics({{"Classic_month", 12}});
    EXPECT_EQ(stats.method, "POST");
    EXPECT_EQ(stats.path, "/v1/stats");
    EXPECT_EQ(stats.body, R"({"statistics":[{"name":"Classic_month","value":12}]})");
    ASSERT_EQ(stats.headers.size(), 1u);
    EXPECT_EQ(stats.headers[0].second, "Bearer ab12");
    // Holds even now that a ticket is stored, so logging in again does not send the old one.
    EXPECT_TRUE(api.login("device 1", true).headers.empty()) << "a login needs no ticket";
    EXPECT_EQ(api.leaderboard("Classic_month", 0, 30).path,
              "/v1/leaderboard?game=golazor&stat=Classic_month&start=0&max=30");
    const RankingRequest rank = api.playerRank("Inferno_month");
    EXPECT_EQ(rank.method, "GET");
    // The caller passes just the statistic; the player id comes from the login. Unescaped, the
    // ampersand in "a&b c" would end the parameter early, so it becomes %26 and the space becomes
    // a plus.
    EXPECT_EQ(rank.path, "/v1/rank?game=golazor&stat=Inferno_month&player_id=a%26b+c");
}

// The kind depends on status and body together. A 400 or 409 with a readable error is Refused and
// keeps its code, while the 503 keeps its message but leaves the code empty. A 200 whose body is
// cut off or has the wrong type is Unreadable.
TEST(RankingApiTest, ARefusalIsToldFromAnUnavailableServiceAndAnUnreadableAnswer) {
    using Kind = RankingError::Kind;
    struct Case {
        int status;
        const char* body;
        Kind kind;
        const char* code;
        const char* report;
    };
    const Case cases[] = {
        {400, R"({"error": {"code": "value_too_fast", "message": "Too fast."}})", Kind::Refused,
         "value_too_fast", "Too fast."},
        {409, R"({"error": {"code": "name_taken", "message": "Taken."}})", Kind::Refused, "name_taken",
         "Taken."},
        // A proxy's page, and a service failing on its side: asking again later may work.
        {404, "<html>no</html>", Kind::Unavailable, "", "The ranking service answered with status 404."},
        {503, R"({"error": {"code": "storage_unavailable", "message": "Try again later."}})",
         Kind::Unavailable, "", "Try again later."},
        {200, R"({"statistics": 3})", Kind::Unreadable, "",
         "The ranking service sent an answer the game cannot read."},
        {200, R"({"statis)", Kind::Unreadable, "",
         "The ranking service sent an answer the game cannot read."},
    };
    for (const Case& c : cases) {
        const RankingResult<std::monostate> result = RankingApi::readStatistics(c.status, c.body);
        const RankingError* error = std::get_if<RankingError>(&result);
        // Stops the test here, because the next lines dereference the pointer.
        ASSERT_NE(error, nullptr) << c.body;
        EXPECT_EQ(error->kind, c.kind) << c.body;
        EXPECT_EQ(error->code, c.code) << c.body;
        EXPECT_EQ(error->report, c.report) << c.body;
    }
}

TEST(RankingApiTest, AnOwnPlaceIsReadAndAPlayerWithoutAScoreIsNotRanked) {
    const auto placed = RankingApi::readPlayerRank(
        200, R"({"game": "golazor", "stat": "Classic_month", "period": "2026-11", "player_id": "3f2a",
                 "position": 41, "value": 12, "display_name": "striker7"})");
    const auto* place = std::get_if<std::optional<RankingPlace>>(&placed);
    // Two layers are checked: a non-null pointer means the answer was read without an error, and a
    // filled optional means the player has a place.
    ASSERT_TRUE(place && *place);
    // The position stays as sent, counted from 0; the ranking screen shows 41 as place 42.
    EXPECT_EQ((*place)->position, 41);
    EXPECT_EQ((*place)->entry.value, 12);
    EXPECT_EQ((*place)->entry.display_name, "striker7");
    EXPECT_EQ((*place)->entry.player_id, "3f2a");

    const auto unranked =
        RankingApi::readPlayerRank(404, R"({"error": {"code": "not_ranked", "message": "No score yet."}})");
    const auto* none = std::get_if<std::optional<RankingPlace>>(&unranked);
    // Having no score is a successful result with an empty optional, not a RankingError, so
    // callers must test both layers before using a place.
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->has_value());
    // Any other 404 (no such operation on an older service) is a failure, not "not ranked".
    const auto missing = RankingApi::readPlayerRank(
        404, R"({"error": {"code": "not_found", "message": "No such operation."}})");
    // Status 404 alone does not decide: the code "not_ranked" gives the empty place, "not_found"
    // an error.
    EXPECT_TRUE(std::holds_alternative<RankingError>(missing));
}

}  // namespace
}  // namespace golazor::test
