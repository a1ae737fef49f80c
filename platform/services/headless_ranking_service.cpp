/*
 * Answers ranking calls from the values set on the object. Every operation goes through answer(),
 * which records the call and queues either the failure or the success callback for a later frame.
 * The values are copied into the callback at the time of the call, so changing them afterwards
 * affects later calls and not answers already waiting.
 */
#include "platform/services/headless_ranking_service.h"

#include "platform/loop/engine.h"

namespace golazor {

HeadlessRankingService::HeadlessRankingService(Engine& engine) : engine_(engine) {}

// The due frame counts from the frame of the call: one made in frame 10 with delay_frames 3 is
// answered from frame 13 on. The ticket is taken now, which ties the answer to the scene that is
// active at the call.
void HeadlessRankingService::answer(Call call, const std::optional<RankingError>& error,
                                    std::function<void()> success, const Failure& on_failure) {
    call.frame = engine_.time().frameCount();
    const int64_t due = call.frame + delay_frames;
    calls.push_back(std::move(call));
    ServiceQueue& queue = engine_.services();
    if (error)
        queue.post(
            queue.ticket(), [on_failure, error = *error] { on_failure(error); }, due);
    else
        queue.post(queue.ticket(), std::move(success), due);
}

void HeadlessRankingService::login(const std::string& custom_id, bool create, Success<std::string> on_success,
                                   Failure on_failure) {
    answer(
        {"login", custom_id, create ? 1 : 0}, login_error, [on_success, id = player_id] { on_success(id); },
        on_failure);
}

// Each update gets its own record and its own answer, so two updates add two "stats" entries and
// run the callback twice.
void HeadlessRankingService::updateStatistics(const std::vector<StatisticUpdate>& updates, Done on_success,
                                              Failure on_failure) {
    for (const StatisticUpdate& update : updates)
        answer({"stats", update.name, update.value}, stats_error, on_success, on_failure);
}

void HeadlessRankingService::updateDisplayName(const std::string& name, Success<std::string> on_success,
                                               Failure on_failure) {
    const std::string stored = stored_name.empty() ? name : stored_name;
    answer(
        {"name", name}, name_error, [on_success, stored] { on_success(stored); }, on_failure);
}

void HeadlessRankingService::getLeaderboard(const std::string& statistic, int start, int max,
                                            Success<std::vector<RankingEntry>> on_success,
                                            Failure on_failure) {
    (void)start;
    // `max` is only recorded; the answer holds the whole prepared list, whatever its length.
    answer(
        {"leaderboard", statistic, max}, leaderboard_error,
        [on_success, entries = leaderboard] { on_success(entries); }, on_failure);
}

void HeadlessRankingService::getPlayerRank(const std::string& statistic,
                                           Success<std::optional<RankingPlace>> on_success,
                                           Failure on_failure) {
    answer(
        {"rank", statistic}, rank_error, [on_success, found = place] { on_success(found); }, on_failure);
}

// Returns copies, so the result does not change when further calls are recorded.
std::vector<HeadlessRankingService::Call> HeadlessRankingService::callsOf(
    const std::string& operation) const {
    std::vector<Call> out;
    for (const Call& call : calls)
        if (call.operation == operation) out.push_back(call);
    return out;
}

}  // namespace golazor
