/*
 * Turns the player's score into the distance display, frame by frame. onFrame cuts the score to
 * whole kilometres, writes the label, and splits the number by the bar's maximum into a round and
 * a remainder. The remainder becomes the target of the bar's controller; the round picks the
 * trophy and may step the star's colour. The scene objects are looked up once in onStarted, which
 * has to run first.
 */
#include "course/km_controller.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "course/slider_classic_controller.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "player/player_controller.h"

namespace golazor {

GOLAZOR_REGISTER(KMController) {
    type.field("round", &KMController::round);
}

namespace {

// Trophy child by round: 3 for round 0, 2 for round 1, 1 for round 2, 0 from round 3 on.
constexpr int kTrophyCount = 4;
// From this round on each new round gives the star its next colour.
constexpr int kFirstColourRound = 4;

}  // namespace

void KMController::onStarted() {
    TextScore = &find("TextScore").get<Label>();
    player = &find("Player").get<PlayerController>();
    SceneObject& distance = find("SliderDistance");
    SliderDistance = &distance.get<Slider>();
    slider_classic_controller = &distance.get<SliderClassicController>();
    trophies = &find("Trophies");
    // With the default of 3, round 4 is the first that can recolour the star.
    round_old = round;
    if (!(SliderDistance->max_value > 0.0f))
        Log::write("KMController: 'SliderDistance' has no length of a round; the run stays in round 0");
}

void KMController::onFrame() {
    const int km = static_cast<int>(use(player, "player").score);
    showKm(km);
    // A bar without a length holds no rounds: its target stays 0 rather than dividing by it.
    const float max = use(SliderDistance, "SliderDistance").max_value;
    const bool has_rounds = max > 0.0f;
    // With a length of 10, 23 km gives a target of 3 here and round 2 below.
    use(slider_classic_controller, "slider_classic_controller").value =
        has_rounds ? std::fmod(static_cast<float>(km), max) : 0.0f;
    round = has_rounds ? static_cast<int>(static_cast<float>(km) / max) : 0;
    showTrophy();
    if (round >= kFirstColourRound && round > round_old) advanceStar();
}

void KMController::showKm(int km) {
    constexpr std::string_view kUnit = " km";
    char digits[16];
    // Sixteen characters hold any 32-bit int, sign included.
    const auto end = std::to_chars(digits, digits + sizeof digits, km).ptr;
    std::string& text = use(TextScore, "TextScore").text;
    text.assign(digits, end);
    text.append(kUnit);
}

void KMController::showTrophy() {
    const int shown = round >= 0 && round < kTrophyCount - 1 ? kTrophyCount - 1 - round : 0;
    // The colour cycle starts over but round_old stays: after a run that reached round 6, the next
    // change waits for round 7.
    if (round == 0) color_index = 0;
    SceneObject& list = use(trophies, "trophies");
    for (int i = 0; i < kTrophyCount; ++i) list.child(i).setActive(i == shown);
}

void KMController::advanceStar() {
    round_old = round;
    // Stepping before reading makes colour 1 the first one shown; index 0 comes up on the fifth
    // step.
    color_index = (color_index + 1) % static_cast<int>(color_list.size());
    find("Star").get<Image>().color = color_list[static_cast<size_t>(color_index)];
}

}  // namespace golazor
