#include "shell/stats_controller.h"

#include <cmath>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/text.h"
#include "platform/device/device.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"

namespace golazor {

GOLAZOR_REGISTER(StatsController) {}

namespace {

// One line of the table: its name in Spanish and in English, and its value.
struct Line {
    const char* spanish;
    const char* english;
    std::string value;
};

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// The row of buttons along the bottom, left to right, and the distance between their centres.
constexpr const char* kButtonRow[] = {"ButtonTryAgain", "ButtonRanking", "ButtonShare", "ButtonExitMain"};
constexpr float kButtonSpacing = 420.0f;

}  // namespace

std::string statsTimeText(float seconds) {
    // Seconds from 59.5 up round to 60, which belong to the next minute (59.6 s reads 01:00).
    int s = roundHalfEven(std::fmod(seconds, 60.0f));
    int m = wholePart(std::floor(seconds / 60.0f));
    if (s == 60) {
        m += 1;
        s = 0;
    }
    return clockText(m, s);
}

void StatsController::onStarted() {
    const std::string mode = prefs().getString("Mode");
    const std::string shoots = std::to_string(prefs().getInt("Shoots"));
    const std::string goals = std::to_string(prefs().getInt("Goals"));
    const std::string perfects = std::to_string(prefs().getInt("Shoots_perfect"));
    const std::string distance = std::to_string(prefs().getInt("Distance"));
    // A Classic match always lasts its stored length, whatever the clock really ran.
    const float t = mode == "Classic" ? static_cast<float>(prefs().getInt("Time_length")) * 60.0f
                                      : prefs().getFloat("Timer");
    const std::string time_text = statsTimeText(t);

    std::vector<Line> lines;
    if (mode == "Classic") {
        scene().destroy(find("ButtonExitMain"));
        lines = {{"Tiempo", "Time", time_text},
                 {"Goles", "Goals", goals},
                 {"Disparos", "Shoots", shoots},
                 {"Perfectos", "Perfects", perfects}};
    } else if (mode == "Inferno") {
        scene().destroy(find("ButtonShare"));
        lines = {{"Tiempo", "Time", time_text}, {"Disparos", "Shoots", shoots}};
    } else if (mode == "Endless") {
        lines = {{"Tiempo", "Time", time_text}, {"Disparos", "Shoots", shoots}, {"Km", "Km", distance}};
    }

    const std::vector<SceneObject*> buttons = keptButtons();
    centreButtons(buttons);
    // Return plays again at once, with no arrow pressed first.
    if (!buttons.empty()) setFocusedControl(*buttons.front());

    const bool spanish = device().isSpanish();
    std::vector<std::string> names, values;
    for (const Line& line : lines) {
        names.emplace_back(spanish ? line.spanish : line.english);
        values.push_back(line.value);
    }
    find("TextLabels").get<Label>().text = joinLines(names);
    find("TextValues").get<Label>().text = joinLines(values);
}

// The buttons of the row that the mode keeps, left to right.
std::vector<SceneObject*> StatsController::keptButtons() {
    std::vector<SceneObject*> kept;
    for (const char* name : kButtonRow)
        if (SceneObject* button = scene().tryFindAny(name); button && !button->destroyPending())
            kept.push_back(button);
    return kept;
}

// The buttons a mode keeps close up around the middle of the screen, in their order, instead of
// leaving the place of a removed one empty.
void StatsController::centreButtons(const std::vector<SceneObject*>& kept) {
    if (kept.empty()) return;
    const float first = -0.5f * kButtonSpacing * static_cast<float>(kept.size() - 1);
    for (size_t i = 0; i < kept.size(); ++i) {
        glm::vec3 at = kept[i]->localPosition();
        at.x = first + kButtonSpacing * static_cast<float>(i);
        kept[i]->setLocalPosition(at);
    }
}

}  // namespace golazor
