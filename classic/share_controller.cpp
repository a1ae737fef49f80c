#include "classic/share_controller.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/text.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "player/player_controller.h"

namespace golazor {

namespace {

constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
// 255, 235, 4 in 8-bit channels.
constexpr glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
// The progress bar's segments: one per progress step of a round at the player's default
// `total_rounds`.
constexpr int kSegments = 5;

// The grid's symbol for a value; values that record nothing give the empty text.
const char* symbolOf(const std::string& value) {
    if (value == "perfect") return "*";
    if (value == "pass") return "+";
    if (value == "fail") return "-";
    if (value == "goal") return "v";
    if (value == "miss") return "x";
    return "";
}

}  // namespace

GOLAZOR_REGISTER(ShareController) {
    type.field("text", &ShareController::text)
        .field("rounds", &ShareController::rounds)
        .action("Restart", &ShareController::Restart)
        .action("AddValue", &ShareController::AddValue)
        .action("AddRound", &ShareController::AddRound)
        .action("Save", &ShareController::Save);
}

void ShareController::onCreated() {
    player_controller = &find("Player").get<PlayerController>();
    TextGoals = &find("TextGoals").get<Label>();
}

void ShareController::onStarted() {
    Restart();
}

void ShareController::Restart() {
    text.clear();
    player().total_shoots_goal = 0;
    rounds = 1;
    pos = 0;
    resetProgress();
}

void ShareController::AddValue(const std::string& value) {
    std::string symbol = symbolOf(value);
    if (value == "goal") {
        use(TextGoals, "TextGoals").text = floatText(player().score);
    }
    if (value == "perfect") {
        colourNext(kYellow);
        if (pos < kSegments) colourNext(kYellow);
    } else if (value == "pass") {
        colourNext(kGreen);
    } else if (value == "doublefail" && pos > 0) {
        pos -= 1;
        colourSegment(pos, kRed);
    }
    // A run of fails shows as one "-".
    if (value == "fail" && !text.empty() && text.back() == '-') symbol.clear();
    text += symbol;
}

void ShareController::AddRound() {
    text += "\n";
    rounds += 1;
    resetProgress();
    pos = 0;
}

void ShareController::Save() {
    prefs().setString("tweet", floatText(player().score) + "/" + std::to_string(rounds) + "\n" + text);
}

void ShareController::colourNext(glm::vec4 colour) {
    // A pass after the shot was unlocked, or a scene with more progress steps than segments,
    // would reach past the bar: the full bar stays as it is and `pos` stays at its end, so a
    // later "doublefail" takes back the last segment shown.
    if (pos >= kSegments) return;
    colourSegment(pos, colour);
    pos += 1;
}

void ShareController::colourSegment(int index, glm::vec4 colour) const {
    // A scene whose bar has fewer segments than five loses the missing ones, without failing.
    SceneObject& progress = find("Progress");
    if (index >= progress.childCount()) return;
    progress.child(index).get<Image>().color = colour;
}

void ShareController::resetProgress() const {
    SceneObject& progress = find("Progress");
    for (int i = 0; i < progress.childCount(); ++i) progress.child(i).get<Image>().color = kRed;
}

PlayerController& ShareController::player() const {
    return use(player_controller, "player_controller");
}

}  // namespace golazor
