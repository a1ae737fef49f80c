/*
 * Runs the ranking screen from the choice of board to the finished table. onStarted settles the
 * mode and the reference to the CloudrankController, which the later calls rely on. SetUsername
 * passes a typed name to that controller, and LoadRanking asks it for the board named after the
 * mode; UpdateRanking then rebuilds the table from the entries and may ask for the player's own
 * place, which ShowOwnPlace writes. The mode text is shared by all of this: board name, button
 * names, score header and value format derive from it. The "RankingHome" preference decides
 * between mode buttons (non-zero) and game buttons (zero).
 */
#include "online/ranking_controller.h"

#include <algorithm>

#include "online/cloudrank_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene.h"
#include "platform/core/text.h"
#include "platform/device/device.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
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
        .action("LoadRanking", &RankingController::LoadRanking)
        .action("UsernameChanged", &RankingController::UsernameChanged);
}

namespace {

// Each name is "Button" followed by a mode, the same form markModeButton builds. A mode button
// left out of this list would never be turned white again after it was marked.
constexpr const char* kModeButtons[] = {"ButtonClassic", "ButtonEndless", "ButtonInferno"};

// The score column's header per mode, in Spanish and in English.
struct ScoreHeader {
    const char* mode;
    std::string spanish;
    std::string english;
};
// The mode must match exactly; setHeaders leaves the score header empty for a mode that has no
// entry here.
const ScoreHeader kScoreHeaders[] = {
    {"Classic", "Goles", "Goals"},
    {"Endless", "KM", "KM"},
    {"Inferno", "Tiempo", "Time"},
};

// The count of a name's characters, and the same count once the service would refuse the name.
const glm::vec4 kHintColor{0.75f, 0.8f, 0.9f, 1.0f};
const glm::vec4 kTooLongColor{1.0f, 0.35f, 0.3f, 1.0f};

void play(const Controller& by, std::string_view sound) {
    by.find(sound).get<SoundSource>().play();
}

}  // namespace

std::string rankingValueText(const std::string& mode, int32_t value) {
    if (mode != "Inferno") return std::to_string(value);
    // Widened before the sign changes, because the lowest int32_t has no positive counterpart in
    // 32 bits. A stored -200 becomes 200, which splits into 3 minutes and 20 seconds.
    const int64_t v = -static_cast<int64_t>(value);
    return clockText(static_cast<int>(v / 60), static_cast<int>(v % 60));
}

void RankingController::onStarted() {
    mode = prefs().getString("Mode");
    // The mode becomes part of board and button names, so it must not stay empty.
    if (mode.empty()) mode = "Classic";
    cloudrank_controller = &find("CloudrankController").get<CloudrankController>();
    // The name form appears only when the screen was not opened from the menu and no name is
    // stored yet; browsing from the menu needs no name.
    if (prefs().getInt("RankingHome") != 0 || !prefs().getString("CloudRankUsername").empty()) {
        showPanel(*this, "Loading");
        // The way back while the service is slow; keys and pads reach it at once.
        setFocusedControl(find("Loading/Info/ButtonLoadingMenu"));
    } else {
        showPanel(*this, "Username_form");
        SceneObject& field = find("Username_form/Form/TextUsername");
        field.get<InputField>().placeholder = device().localized("Nombre", "Name");
        // Typing works before any click.
        setFocusedControl(field);
    }
}

void RankingController::UsernameChanged(std::string text) {
    Label& count = find("Username_form/Form/TextUsernameLength").get<Label>();
    // Counted in characters, not bytes: in UTF-8 an "ñ" takes two bytes, so text.size() would
    // overstate Spanish names. A count of 25 keeps the hint colour and 26 turns red.
    const int length = utf8Length(text);
    count.text = length == 0 ? "" : std::to_string(length) + "/" + std::to_string(kMaxNameLength);
    count.color = length > kMaxNameLength ? kTooLongColor : kHintColor;
}

void RankingController::SetUsername() {
    const std::string text = find("TextUsernameInput").get<Label>().text;
    // Returns before the form is touched, so the player can go on typing and send again.
    if (text.empty()) {
        play(*this, "Sound_error");
        return;
    }
    SceneObject& info = find("UserFormInfo");
    // The form switches to its sending state by child index, and the two objects run opposite
    // ways: UserFormInfo shows its first child, ButtonSend its second. Reordering these children
    // in the scene would break the switch.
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
    // An empty argument keeps the current mode; any other is stored too, so the next start of the
    // screen opens on it.
    if (!mode_value.empty()) {
        mode = mode_value;
        prefs().setString("Mode", mode);
    }
    if (prefs().getInt("RankingHome") == 0) {
        showPanel(*this, "ButtonsGame");
        SceneObject& again = find("ButtonTryAgain");
        if (mode == "Classic") {
            scene().destroy(find("ButtonExitMain"));
            // Alone on its row, the button stands in the middle rather than beside a hole.
            glm::vec3 at = again.localPosition();
            at.x = 0.0f;
            again.setLocalPosition(at);
        }
        setFocusedControl(again);
    }
    // For "Classic" this asks for "Classic_month". Rows already in the table stay until
    // UpdateRanking replaces them.
    use(cloudrank_controller, "cloudrank_controller").GetLeaderboard(mode + "_month");
}

void RankingController::UpdateRanking(const std::vector<RankingEntry>& response) {
    hidePanel(*this, "Loading");
    setHeaders();
    if (prefs().getInt("RankingHome") != 0) {
        markModeButton();
        // The loading panel's way back went with the panel: keys and pads go on from the mode shown.
        const Selectable* focus = focusedControl(scene());
        if (!focus || !focus->object().activeInHierarchy()) setFocusedControl(find("Button" + mode));
    }

    SceneObject& rows = use(rowsParent, "rowsParent");
    for (SceneObject* row : rows.children()) scene().destroy(*row);

    // Repeats are judged by the name shown, not by player id, and the first entry with a name
    // wins. Ranks count the rows kept: names A, B, A, C give C rank 3, although it came fourth in
    // the answer.
    std::vector<std::string> seen;
    int count = 0;
    bool player_shown = false;
    const std::string player_id = prefs().getString("CloudRankId");
    for (const RankingEntry& entry : response) {
        const std::string name = entry.display_name.value_or(entry.player_id);
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        ++count;
        seen.push_back(name);
        addRow(count, name, rankingValueText(mode, entry.value));
        player_shown = player_shown || entry.player_id == player_id;
    }
    // Must follow both setHeaders, whose texts it copies, and the rows, since placing them sets
    // rows_per_column_.
    setSecondHeaders(count);
    find("Ranking/Table/TextEmpty").get<Label>().text =
        count == 0 ? device().localized("Todavía no hay puntuaciones este mes", "No scores yet this month")
                   : "";
    // Cleared at each answer so that a place from an earlier board does not linger. The test below
    // counts entries received, not rows: 30 entries with two repeated names make 28 rows and still
    // count as a full board.
    find("Ranking/Table/TextOwnPlace").get<Label>().text = "";
    // A full board may go on below its last row, where the player may stand.
    if (!player_shown && !player_id.empty() && response.size() >= kMaxRows)
        use(cloudrank_controller, "cloudrank_controller").GetPlayerRank(mode + "_month");
}

void RankingController::ShowOwnPlace(const std::string& leaderboardName,
                                     const std::optional<RankingPlace>& place) {
    // The player may have changed mode while the request was under way; a place on another board
    // is dropped.
    if (!place || leaderboardName != mode + "_month") return;
    Label& line = find("Ranking/Table/TextOwnPlace").get<Label>();
    // Positions count from zero, so position 41 reads as place 42.
    line.text = device().localized("Tu puesto: ", "Your place: ") + std::to_string(place->position + 1) +
                "   " + rankingValueText(mode, place->entry.value);
    line.color = kYellow;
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

// The second column of rows has the same headers as the first, once it holds a row.
void RankingController::setSecondHeaders(int rows) {
    // With 15 rows to a column, 15 rows leave the second header blank and the 16th brings it up.
    const bool shown = rows > rows_per_column_;
    for (const char* column : {"TextRank", "TextUsername", "TextScore"}) {
        const std::string first = find(std::string("First_row_table/") + column).get<Label>().text;
        find(std::string("Second_row_table/") + column).get<Label>().text = shown ? first : "";
    }
}

void RankingController::markModeButton() {
    showPanel(*this, "ButtonsRankingHome");
    // All buttons go white first, since the one marked before is not remembered.
    for (const char* button : kModeButtons) find(button).get<Image>().color = kWhite;
    find("Button" + mode).get<Image>().color = kYellow;
}

// Rows go one row's height below each other down the parent's height, then on in the next column
// to the right: as many columns side by side as the parent is rows wide. Two columns of large rows
// read better on a phone than one of small ones.
void RankingController::placeRow(SceneObject& row, const SceneObject& parent, int index) {
    const UiRect* rect = row.tryGet<UiRect>();
    const UiRect* area = parent.tryGet<UiRect>();
    // Without a usable size there is nothing to divide by, so the row stays where its template put
    // it.
    if (!rect || rect->size.x <= 0.0f || rect->size.y <= 0.0f) return;
    int column = 0;
    float x = 0.0f;
    if (area) {
        // In an area of 600 by 450 with rows of 300 by 30, a column holds 15 rows and there are 2
        // columns. Index 17 falls in column 1 as its row 2, giving x = 300 * 1.5 - 300 = 150 and a
        // drop of 60. The lower bound of 1 keeps the division below valid when a row is taller
        // than the area.
        rows_per_column_ = std::max(1, static_cast<int>(area->size.y / rect->size.y));
        const int columns = std::max(1, static_cast<int>(area->size.x / rect->size.x));
        // Rows beyond the last column's height stay in that column and run on below it, rather
        // than opening a column outside the area.
        column = std::min(index / rows_per_column_, columns - 1);
        index -= column * rows_per_column_;
        const float width = area->size.x / static_cast<float>(columns);
        x = width * (static_cast<float>(column) + 0.5f) - area->size.x * 0.5f;
    }
    // The offset is added to the template's own position, so moving the template shifts the whole
    // table.
    row.setLocalPosition(row.localPosition() + glm::vec3(x, -rect->size.y * static_cast<float>(index), 0.0f));
}

void RankingController::addRow(int count, const std::string& name, const std::string& value_text) {
    SceneObject& parent = use(rowsParent, "rowsParent");
    SceneObject& row = scene().instantiate(rowTemplate.name, &parent);
    // Ranks start at 1, placement at 0.
    placeRow(row, parent, count - 1);
    std::vector<Label*> labels;
    // Inactive labels are passed over, so hiding one of the first three in the template moves the
    // later ones up a column.
    for (Label* label : row.getInChildren<Label>())
        if (label->object().activeInHierarchy()) labels.push_back(label);
    if (labels.size() < 3)
        throw LookupError("row template '" + rowTemplate.name + "' has fewer than three labels");
    labels[0]->text = std::to_string(count);
    labels[1]->text = name;
    labels[2]->text = value_text;
    // The highlight goes by name, whereas UpdateRanking recognises the player by id.
    if (name == prefs().getString("CloudRankUsername"))
        for (int i = 0; i < 3; ++i) labels[i]->color = kYellow;
}

}  // namespace golazor
