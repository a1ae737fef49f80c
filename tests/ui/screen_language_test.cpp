// Every screen speaks one language: the device's Spanish, or English for any other language. No
// text shown on a menu, a panel or a playing screen writes both side by side ("Pausa / Pause").

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_layout.h"
#include "shell/menu_controller.h"
#include "tests/support/ranking_table.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

// "Pausa / Pause": words on both sides of a slash. Page numbers ("1 / 4") are not words.
bool twoLanguages(const std::string& text) {
    // The search goes on after a slash that passes, so a page number early in a text does not hide
    // a pair of words later.
    for (size_t at = text.find(" / "); at != std::string::npos; at = text.find(" / ", at + 1)) {
        // For "Pausa / Pause" the match is at 5, so the neighbours are text[4] 'a' and text[8]
        // 'P', and the text is reported. In "1 / 4" both are digits. A slash with nothing on one
        // side does not count. The cast is needed because isdigit is undefined for negative
        // values, which the bytes of an accented letter can be where char is signed.
        const bool word_before = at > 0 && !std::isdigit(static_cast<unsigned char>(text[at - 1]));
        const bool word_after =
            at + 3 < text.size() && !std::isdigit(static_cast<unsigned char>(text[at + 3]));
        if (word_before && word_after) return true;
    }
    return false;
}

// One state of one scene. The same scene may appear in several entries, each with its own way to
// open a panel.
struct Screen {
    std::string scene;
    // Called once the scene has started and run two frames, so it can look up live objects; one
    // more frame runs before anything is checked.
    std::function<void(TestEngine&)> open;
    // Texts that the screen shows, by label path: Spanish, then English.
    std::map<std::string, std::pair<std::string, std::string>> texts;
};

MenuController& menu(TestEngine& t) {
    return t.scene().find("MenuController").get<MenuController>();
}

// Both tests walk this list, so a new entry is checked for its texts and for its weights. An entry
// with no texts still goes through the check for two languages side by side.
std::vector<Screen> screens() {
    auto none = [](TestEngine&) {};
    return {
        {"Menu", none, {{"ButtonConfig", {"Ajustes", "Settings"}}, {"ButtonExit", {"Salir", "Exit"}}}},
        {"Menu",
         [](TestEngine& t) { menu(t).ToggleShare(true); },
         {{"Share/Info/Card/Text", {"Compartir", "Share"}}}},
        {"Ranking", none, {{"TextFormTitle", {"Elige tu nombre de jugador", "Choose your player name"}}}},
        {"Ranking",
         [](TestEngine& t) { showRankingTable(t, false); },
         {{"ButtonExitMain", {"Menú", "Menu"}},
          {"ButtonTryAgain", {"Otra vez", "Again"}},
          {"First_row_table/TextUsername", {"Usuario", "Username"}}}},
        {"Ranking", [](TestEngine& t) { showRankingTable(t, true); }, {{"ButtonMenu", {"Menú", "Menu"}}}},
        {"Config", none, {{"Title", {"Ajustes", "Settings"}}, {"CaptionMusic", {"Música", "Music"}}}},
        {"Stats", none, {{"Title", {"Estadísticas", "Stats"}}, {"ButtonTryAgain", {"Otra vez", "Again"}}}},
        {"Classic",
         [](TestEngine& t) { menu(t).TogglePause(); },
         {{"Paused/Info/Text", {"Pausa", "Pause"}},
          {"Paused/Info/ButtonResume", {"Seguir", "Resume"}},
          {"TextJoystickSensitivity", {"Sensibilidad: 1", "Sensitivity: 1"}}}},
        {"Endless",
         [](TestEngine& t) { t.scene().find("Gameover").child(0).setActive(true); },
         {{"Gameover/Info/ButtonRestart", {"Otra vez", "Again"}}}},
        {"Classic",
         [](TestEngine& t) { t.scene().find("Goal").child(0).setActive(true); },
         {{"Goal/Info/TextGoal", {"¡GOL!", "GOAL!"}}}},
        // The first visit of a mode opens its tutorial.
        {"Inferno", none, {}},
    };
}

// Other stands for any language that is not Spanish and must give the English texts. Each pair of
// language and screen gets a fresh engine, so no panel or preference carries over.
TEST(ScreenLanguageTest, EveryScreenShowsItsTextsInTheDeviceLanguageOnly) {
    for (const SystemLanguage language :
         {SystemLanguage::Spanish, SystemLanguage::English, SystemLanguage::Other}) {
        const bool spanish = language == SystemLanguage::Spanish;
        for (const Screen& screen : screens()) {
            TestEngine t;
            t.device.setLanguage(language);
            t.prefs.setInt("Time_length", 4);
            // Fixes the number in the sensitivity caption, which the expected texts give as 1.
            t.prefs.setFloat("SliderSensitivity", 1.0f);
            // Marks the tutorials of these modes as read, so that they do not open over the state
            // under test. Inferno is left out because its tutorial is the screen to check.
            if (screen.scene != "Inferno")
                for (const char* mode : {"Classic", "Endless"})
                    t.prefs.setInt(std::string("Tutorial_") + mode, 1);
            ASSERT_TRUE(t.engine.start(screen.scene)) << screen.scene;
            t.frames(2);
            screen.open(t);
            t.frames();
            const std::string where = screen.scene + (spanish ? " in Spanish" : " in English");
            for (const UiNode& n : layoutScene(t.scene(), 1280, 720).nodes) {
                // A node without a label gives null and passes; the message reads label->text only
                // on failure, when the label exists.
                const Label* label = n.object->tryGet<Label>();
                EXPECT_FALSE(label && twoLanguages(label->text))
                    << where << ": " << n.object->name() << " reads " << label->text;
            }
            for (const auto& [path, text] : screen.texts)
                EXPECT_EQ(t.label(path), spanish ? text.first : text.second) << where;
        }
    }
}

// The weight of each text, in drawing order.
std::vector<bool> weights(TestEngine& t, int width, int height) {
    // Texts alone are collected, so two results are equal only if they have the same number of
    // texts with the same weights in the same order.
    std::vector<bool> bold;
    for (const UiDrawItem& item : buildUiDrawList(t.scene(), width, height).items)
        if (item.kind == UiDrawItem::Kind::Text) bold.push_back(item.bold);
    return bold;
}

TEST(ScreenLanguageTest, EveryControlKeepsItsWeightInEveryLanguageAndWindow) {
    const std::vector<Screen> all = screens();
    // Counted by index because scene names repeat: the number in the message tells which entry
    // failed.
    for (size_t i = 0; i < all.size(); ++i) {
        // Outlives the engine of each language, so that the Spanish pass can be compared with the
        // English one.
        std::vector<bool> english;
        // English has to come first: its pass fills the list that the Spanish pass is compared
        // with.
        for (const SystemLanguage language : {SystemLanguage::English, SystemLanguage::Spanish}) {
            TestEngine t;
            t.device.setLanguage(language);
            if (all[i].scene != "Inferno")
                for (const char* mode : {"Classic", "Endless"})
                    t.prefs.setInt(std::string("Tutorial_") + mode, 1);
            ASSERT_TRUE(t.engine.start(all[i].scene));
            t.frames(2);
            all[i].open(t);
            t.frames();
            // The three sizes are drawn from the same scene state with no frame between them, so a
            // difference can come only from the window.
            const std::vector<bool> wide = weights(t, 1280, 720);
            const std::string where = all[i].scene + " #" + std::to_string(i);
            EXPECT_EQ(weights(t, 900, 700), wide) << where;
            EXPECT_EQ(weights(t, 640, 360), wide) << where;
            if (language == SystemLanguage::English)
                english = wide;
            else
                EXPECT_EQ(wide, english) << where << ": Spanish and English differ";
        }
    }
}

}  // namespace
}  // namespace golazor::test
