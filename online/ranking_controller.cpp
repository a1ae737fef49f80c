#include "online/ranking_controller.h"

#include <algorithm>

#include "online/cloudrank_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/core/text.h"
#include "platform/device/device.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_rect.h"
#include "shell/panels.h"

namespace golazor {

GOLAZOR_REGISTER(RankingController) {
    type.field("rowTemplate", &RankingController::rowTemplate)
        .field("rowsParent", &RankingController::rowsParent)
        .action("SetUsername", &RankingController::SetUsername)
        .action("ButtonRanking", &RankingController::ButtonRanking)
        .action("LoadRanking", &RankingController::LoadRanking);
}

namespace {

constexpr const char* kModeButtons[] = {"ButtonClassic", "ButtonEndless", "ButtonInferno"};

// The score column's header per mode, in Spanish and in English.
struct ScoreHeader {
    const char* mode;
    std::string spanish;
    std::string english;
};
const ScoreHeader kScoreHeaders[] = {
    {"Classic", "Goles", "Goals"},
    {"Endless", "KM", "KM"},
    {"Inferno", "Tiempo", "Time"},
};

void play(const Controller& by, std::string_view sound) {
    by.find(sound).get<SoundSource>().play();
}

}  // namespace

std::string rankingValueText(const std::string& mode, int32_t value) {
    if (mode != "Inferno") return std::to_string(value);
    const int64_t v = -static_cast<int64_t>(value);
    return clockText(static_cast<int>(v / 60), static_cast<int>(v % 60));
}

void RankingController::onStarted() {
    mode = prefs().getString("Mode");
    if (mode.empty()) mode = "Classic";
    if (prefs().getInt("RankingHome") != 0 || !prefs().getString("CloudRankUsername").empty())
        showPanel(*this, "Loading");
    else
        showPanel(*this, "Username_form");
    cloudrank_controller = &find("CloudrankController").get<CloudrankController>();
}

void RankingController::SetUsername() {
    const std::string text = find("TextUsernameInput").get<Label>().text;
    if (text.empty()) {
        play(*this, "Sound_error");
        return;
    }
    SceneObject& info = find("UserFormInfo");
    info.child(0).setActive(true);
    info.child(1).setActive(false);
    SceneObject& send = find("ButtonSend");
    send.child(0).setActive(false);
    send.child(1).setActive(true);
    use(cloudrank_controller, "cloudrank_controller").SetUsername(text);
}

void RankingController::ButtonRanking(std::string mode_value) {
    play(*this, "Sound_click");
    LoadRanking(std::move(mode_value));
}

void RankingController::LoadRanking(std::string mode_value) {
    hidePanel(*this, "Username_form");
    showPanel(*this, "Ranking");
    if (!mode_value.empty()) {
        mode = mode_value;
        prefs().setString("Mode", mode);
    }
    if (prefs().getInt("RankingHome") == 0) {
        showPanel(*this, "ButtonsGame");
        if (mode == "Classic") scene().destroy(find("ButtonExitMain"));
        setFocusedControl(find("ButtonTryAgain"));
    }
    use(cloudrank_controller, "cloudrank_controller").GetLeaderboard(mode + "_month");
}

void RankingController::UpdateRanking(const std::vector<RankingEntry>& response) {
    hidePanel(*this, "Loading");
    setHeaders();
    if (prefs().getInt("RankingHome") != 0) markModeButton();

    SceneObject& rows = use(rowsParent, "rowsParent");
    for (SceneObject* row : rows.children()) scene().destroy(*row);

    std::vector<std::string> seen;
    int count = 0;
    for (const RankingEntry& entry : response) {
        const std::string name = entry.display_name.value_or(entry.player_id);
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        ++count;
        seen.push_back(name);
        addRow(count, name, rankingValueText(mode, entry.value));
    }
}

void RankingController::setHeaders() {
    const Device& d = device();
    find("First_row_table/TextRank").get<Label>().text = d.localized("Pos", "Rank");
    find("First_row_table/TextUsername").get<Label>().text = d.localized("Usuario", "Username");
    std::string score;
    for (const ScoreHeader& header : kScoreHeaders)
        if (mode == header.mode) score = d.localized(header.spanish, header.english);
    find("First_row_table/TextScore").get<Label>().text = score;
}

void RankingController::markModeButton() {
    showPanel(*this, "ButtonsRankingHome");
    for (const char* button : kModeButtons) find(button).get<Image>().color = kWhite;
    find("Button" + mode).get<Image>().color = kYellow;
}

void RankingController::addRow(int count, const std::string& name, const std::string& value_text) {
    SceneObject& row = scene().instantiate(rowTemplate.name, &use(rowsParent, "rowsParent"));
    // Each row goes one row's height below the one before it.
    if (const UiRect* rect = row.tryGet<UiRect>())
        row.setLocalPosition(row.localPosition() -
                             glm::vec3(0.0f, rect->size.y * static_cast<float>(count - 1), 0.0f));
    std::vector<Label*> labels;
    for (Label* label : row.getInChildren<Label>())
        if (label->object().activeInHierarchy()) labels.push_back(label);
    if (labels.size() < 3)
        throw LookupError("row template '" + rowTemplate.name + "' has fewer than three labels");
    labels[0]->text = std::to_string(count);
    labels[1]->text = name;
    labels[2]->text = value_text;
    if (name == prefs().getString("CloudRankUsername"))
        for (int i = 0; i < 3; ++i) labels[i]->color = kYellow;
}

}  // namespace golazor
