#include "course/obstacle_controller.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "course/km_controller.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/loop/random.h"
#include "platform/ui/image.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(ObstacleController) {
    type.field("total_in_row", &ObstacleController::total_in_row)
        .field("multiplier", &ObstacleController::multiplier)
        .field("multiplier_aux", &ObstacleController::multiplier_aux)
        .action("Reload", &ObstacleController::Reload)
        .action("Restart", &ObstacleController::Restart)
        .action("Sum", &ObstacleController::Sum);
}

namespace {

// Candidate sections by power-up and round. An index listed twice is drawn twice as often; every
// list holds at least four different indices, so the draw that avoids the last section ends.
constexpr std::array kRound0 = {0, 1, 2, 3, 4, 5};
constexpr std::array kRound1 = {2, 3, 8, 9};
constexpr std::array kRound2 = {0, 1, 2, 3, 8, 9, 10, 11};
constexpr std::array kRound3Up = {0, 1, 2, 3, 8, 9, 10, 11, 12};
constexpr std::array kSpeed = {0, 11, 11, 7, 7, 7, 0, 1, 2, 3};
constexpr std::array kJump = {8, 8, 9, 9, 0, 1, 2, 3};
constexpr std::array kBombRound2Up = {0, 1, 2, 3, 8, 9, 11};
constexpr std::array kBombEarly = {0, 1, 2, 3, 8, 9};

// The supermarket, the train and the gauntlet come as the 10th, 20th and 30th section.
constexpr int kSupermarketAt = 10, kSupermarket = 6;
constexpr int kTrainAt = 20, kTrain = 10;
constexpr int kGauntletAt = 30, kGauntlet = 12;
// The star turns white when a section is picked during this round.
constexpr int kWhiteStarRound = 3;
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Every section makes the course this much faster, as a share of its base speed.
constexpr float kSpeedUpPerSection = 0.005f;

// "NEXT OBSTACLE " and the index, written without a heap allocation.
void logPick(int pick) {
    constexpr std::string_view kPrefix = "NEXT OBSTACLE ";
    std::array<char, kPrefix.size() + 12> line{};
    kPrefix.copy(line.data(), kPrefix.size());
    const auto end = std::to_chars(line.data() + kPrefix.size(), line.data() + line.size(), pick).ptr;
    Log::write(std::string_view(line.data(), static_cast<size_t>(end - line.data())));
}

}  // namespace

void ObstacleController::onStarted() {
    player = &find("Player").get<PlayerController>();
    km_controller = &find("KMController").get<KMController>();
    Reload();
    multiplier_aux = multiplier;
}

void ObstacleController::Reload() {
    total_in_row += 1;
    for (SceneObject* section : object().children()) section->setActive(false);
    KMController& km = use(km_controller, "km_controller");
    if (km.round == kWhiteStarRound) find("Star").get<Image>().color = kWhite;
    multiplier_aux += kSpeedUpPerSection;
    multiplier = multiplier_aux;

    const std::span<const int> list = CandidateList();
    int pick = RandomListValue(list);
    while (pick == rand_old) pick = RandomListValue(list);
    PlayerController& run = use(player, "player");
    run.score = static_cast<float>(total_in_row);

    if (const int fixed = fixedSection(); fixed >= 0) pick = fixed;
    rand_old = pick;
    logPick(pick);
    object().child(pick).setActive(true);
}

// The section under way keeps running; its pass makes pick number 0 of the new run.
void ObstacleController::Restart() {
    total_in_row = -1;
    multiplier = 1.0f;
    multiplier_aux = 1.0f;
    use(player, "player").score = 0.0f;
}

void ObstacleController::Sum() {
    total_in_row += 1;
}

int ObstacleController::RandomListValue(std::span<const int> list) {
    return list[static_cast<size_t>(random().range(0, static_cast<int>(list.size())))];
}

// A power-up outside the three the trolley hands out counts as none.
std::span<const int> ObstacleController::CandidateList() const {
    const std::string& power = use(player, "player").powerup;
    const int round = use(km_controller, "km_controller").round;
    if (power == "speed") return kSpeed;
    if (power == "jump") return kJump;
    if (power == "bomb") return round >= 2 ? std::span<const int>(kBombRound2Up) : kBombEarly;
    switch (round) {
        case 0:
            return kRound0;
        case 1:
            return kRound1;
        case 2:
            return kRound2;
        default:
            return kRound3Up;
    }
}

// First match wins: the 20th is the train although 20 is a multiple of the bonus period.
int ObstacleController::fixedSection() const {
    if (total_in_row == kSupermarketAt) return kSupermarket;
    if (total_in_row == kTrainAt) return kTrain;
    if (total_in_row == kGauntletAt) return kGauntlet;
    if (total_in_row > 0 && total_in_row % bonus_total == 0) return object().childCount() - 1;
    if (total_in_row == 1) return 0;
    return -1;
}

}  // namespace golazor
