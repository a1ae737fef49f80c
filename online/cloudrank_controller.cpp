#include "online/cloudrank_controller.h"

#include "online/ranking_controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/loop/engine.h"
#include "platform/loop/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/notice.h"
#include "platform/ui/ui_control.h"
#include "shell/panels.h"

namespace golazor {

GOLAZOR_REGISTER(CloudrankController) {}

namespace {

// How the ranking screen and the client find each other.
RankingController& rankingScreen(const Controller& by) {
    return by.find("RankingController").get<RankingController>();
}

}  // namespace

template <class... Args, class F>
std::function<void(Args...)> CloudrankController::answer(const char* entry, F&& call) {
    return [self = Ref<CloudrankController>(this), entry, call = std::forward<F>(call)](Args... args) {
        CloudrankController* c = self.get();
        if (!c) return;
        c->engine().guard(*c, entry, [&] { (c->*call)(args...); });
    };
}

RankingService& CloudrankController::service() const {
    RankingService* ranking = engine().rankingService();
    if (!ranking) throw LookupError("no ranking service is set up: the game is offline");
    return *ranking;
}

void CloudrankController::onStarted() {
    if (sceneName() == "Ranking") LoadingDeadline();
    Login();
}

void CloudrankController::Login() {
    // The device's identifier is the account key: it goes to the service and nowhere else.
    service().login(device().deviceId(), true,
                    answer<const std::string&>("OnLoginSuccess", &CloudrankController::OnLoginSuccess),
                    answer<const RankingError&>("OnFailure", &CloudrankController::OnFailure));
}

void CloudrankController::OnLoginSuccess(const std::string& player_id) {
    prefs().setString("CloudRankId", player_id);
    if (sceneName() == "Ranking") {
        if (!prefs().getString("CloudRankUsername").empty()) {
            const int score = prefs().getInt("Score");
            Log::write("OnLoginSuccess " + std::to_string(score));
            sendPendingScore(score);
        } else if (prefs().getInt("RankingHome") == 1) {
            rankingScreen(*this).LoadRanking("");
        }
        // Otherwise the screen shows its name form and waits for the player.
    } else if (sceneName() == "Menu") {
        find("TextID").get<Label>().text = "ID: " + player_id;
    }
}

void CloudrankController::sendPendingScore(int score) {
    if (score <= 0)
        LoadRankingTimeout();
    else
        SendStats(prefs().getString("Mode") + "_month", score);
}

void CloudrankController::SendStats(std::string leaderboardName, int score) {
    const int value = leaderboardName.find("Inferno") != std::string::npos ? -score : score;
    Log::write("ranking " + leaderboardName + " = " + std::to_string(value));
    service().updateStatistics(
        {{leaderboardName, value}},
        answer<>("OnUpdatePlayerStatisticsSuccess", &CloudrankController::OnUpdatePlayerStatisticsSuccess),
        answer<const RankingError&>("OnFailure", &CloudrankController::OnUpdatePlayerStatisticsFailure));
}

void CloudrankController::OnUpdatePlayerStatisticsSuccess() {
    prefs().setInt("Score", 0);
    LoadRankingTimeout();
}

// A score the service refuses would be refused at every visit: the player is told once, in words
// of the game (the service's sentence may name the statistic), and sees the leaderboard anyway.
// The score stays pending, so a service that changes its mind still gets it.
void CloudrankController::OnUpdatePlayerStatisticsFailure(const RankingError& error) {
    if (error.kind != RankingError::Kind::Refused) {
        OnFailure(error);
        return;
    }
    Log::write("The ranking service did not accept the score: " + error.report);
    Notice::show(device().localized("La clasificación no ha aceptado esta puntuación.",
                                    "This score was not accepted by the ranking."),
                 kRefusedNoticeSeconds);
    rankingScreen(*this).LoadRanking("");
}

void CloudrankController::SetUsername(std::string username) {
    service().updateDisplayName(
        username, answer<const std::string&>("SetUsername", &CloudrankController::OnUpdateDisplayNameSuccess),
        answer<const RankingError&>("SetUsername", &CloudrankController::OnUpdateDisplayNameFailure));
}

void CloudrankController::OnUpdateDisplayNameSuccess(const std::string& display_name) {
    prefs().setString("CloudRankUsername", display_name);
    const int score = prefs().getInt("Score");
    Log::write("SetUsername " + std::to_string(score));
    sendPendingScore(score);
}

// The report is for the log only: the player just sees the form again, ready for another name.
void CloudrankController::OnUpdateDisplayNameFailure(const RankingError& error) {
    Log::write("The display name was not accepted by the ranking service");
    Log::write("Ranking service report: " + error.report);
    hidePanel(*this, "Loading");
    SceneObject& info = find("UserFormInfo");
    info.child(0).setActive(false);
    info.child(1).setActive(true);
    SceneObject& send = find("ButtonSend");
    send.child(0).setActive(true);
    send.child(1).setActive(false);
    find("TextUsername").get<InputField>().setText("");
    rankingScreen(*this).UsernameChanged("");
}

void CloudrankController::GetLeaderboard(std::string leaderboardName) {
    service().getLeaderboard(leaderboardName, 0, static_cast<int>(RankingController::kMaxRows),
                             answer<const std::vector<RankingEntry>&>(
                                 "OnGetLeaderboardSuccess", &CloudrankController::OnGetLeaderboardSuccess),
                             answer<const RankingError&>("OnFailure", &CloudrankController::OnFailure));
}

// The answer names its board, so the place of a board the player has since left is not shown.
void CloudrankController::GetPlayerRank(std::string leaderboardName) {
    auto placed = [self = Ref<CloudrankController>(this),
                   leaderboardName](const std::optional<RankingPlace>& place) {
        if (CloudrankController* c = self.get())
            c->engine().guard(*c, "OnGetPlayerRankSuccess",
                              [&] { rankingScreen(*c).ShowOwnPlace(leaderboardName, place); });
    };
    // The table is whole without it: a failure is only logged.
    auto failed = [](const RankingError& error) {
        Log::write("The own place is not known: " + error.report);
    };
    service().getPlayerRank(leaderboardName, placed, failed);
}

void CloudrankController::OnGetLeaderboardSuccess(const std::vector<RankingEntry>& response) {
    rankingScreen(*this).UpdateRanking(response);
}

// The menu has no error panel: there a failure is the log line alone.
void CloudrankController::OnFailure(const RankingError& error) {
    Log::write("Ranking service failure: " + error.report);
    if (sceneName() == "Menu") return;
    hidePanel(*this, "Loading");
    // One panel at a time: the error takes the name form's place.
    hidePanel(*this, "Username_form");
    showPanel(*this, "Error");
    showPanel(*this, "ButtonExit");
    find("TextError").get<Label>().text = error.report;
    setFocusedControl(find("ButtonExit").child(0));
}

Sequence CloudrankController::LoadRankingTimeout() {
    co_await seconds(kRankingDelay);
    rankingScreen(*this).LoadRanking("");
}

// Nothing else ends the loading panel when the service takes connections and never answers.
Sequence CloudrankController::LoadingDeadline() {
    co_await seconds(kLoadingDeadline);
    if (!tryFind("Loading/Info")) co_return;
    OnFailure({device().localized("El servicio de clasificación no responde.",
                                  "The ranking service does not answer."),
               RankingError::Kind::Unavailable});
}

}  // namespace golazor
