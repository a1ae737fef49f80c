// The ranking client and screen on the game's real "Ranking" scene, against the headless ranking
// service whose answers come a set number of frames after each call: the order of the calls, the
// pending score, the name form, the table and the failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/cloudrank_controller.h"
#include "online/ranking_controller.h"
#include "platform/services/headless_ranking_service.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/notice.h"
#include "platform/ui/ui_control.h"
#include "shell/panels.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

// Frames of 1/60 s in the 3 s between an accepted score and the leaderboard request.
constexpr int kDelayFrames = 180;

// The base builds the engine before the members are made, so `service` can take `engine` in its
// initializer. The constructor then hands the service to the engine, which has to happen before
// open() starts the scene, because the login goes out in the first frames. A test sets the
// service's answers, errors and delay between building this object and calling open().
struct RankingScreen : TestEngine {
    HeadlessRankingService service{engine};

    RankingScreen() { engine.setRankingService(&service); }
    // Opens "Ranking" with what a run (or the menu) stored.
    void open(const std::string& mode, int score, const std::string& name, int home) {
        // The four stored values must be in place before the start, since the screen chooses its
        // path from them: the mode names the statistic, a score above 0 is pending, and an empty
        // name leads to the form or, with RankingHome at 1, straight to the table. The assertion
        // below leaves only open(), not the test that called it.
        prefs.setString("Mode", mode);
        prefs.setInt("Score", score);
        prefs.setString("CloudRankUsername", name);
        prefs.setInt("RankingHome", home);
        ASSERT_TRUE(engine.start("Ranking"));
        frames(2);  // the start-up logs in; the login is answered
    }
    RankingController& screen() { return scene().find("RankingController").get<RankingController>(); }
    // The holder is looked up with tryFindAny, which also finds inactive objects, so a hidden
    // panel gives false instead of a failed look-up. What is read is the switch of the holder's
    // first child; the holder itself is not asked.
    bool panel(const std::string& holder) { return scene().tryFindAny(holder)->child(0).activeSelf(); }
    bool child(const std::string& holder, int index) {
        return scene().tryFindAny(holder)->child(index).activeSelf();
    }
    // The rows the table keeps: rank, name and value of each, and whether the row is yellow.
    struct Row {
        std::string rank, name, value;
        bool yellow;
        bool operator==(const Row&) const = default;
    };
    // Reads the table back from its labels, which must come in the order rank, name, value. Rows
    // already marked for destruction are passed over, because after a change of mode the old ones
    // can still hang below the holder. The colour is taken from the rank label alone.
    std::vector<Row> rows() {
        std::vector<Row> out;
        for (SceneObject* row : scene().tryFindAny("Ranking/Table/Rows")->children()) {
            if (row->destroyPending()) continue;
            const std::vector<Label*> labels = row->getInChildren<Label>();
            out.push_back({labels[0]->text, labels[1]->text, labels[2]->text, labels[0]->color == kYellow});
        }
        return out;
    }
    // Puts the text straight into the field, without focus or key events. The test of the form's
    // length limit goes through the UI's text input instead.
    void type(const std::string& text) {
        scene().tryFindAny("Username_form/Form/TextUsername")->get<InputField>().setText(text);
    }
};

// Holds one name twice, under the ids A1 and A2, and an entry without a name. The table is
// expected to make three rows of the four entries: striker7 with the better value 12, keeper2 with
// 9, and the nameless one shown by its id with 7. The entry worth 10 is dropped and leaves no gap
// in the ranks.
std::vector<RankingEntry> exampleBoard() {
    return {
        {"striker7", "A1", 12}, {"striker7", "A2", 10}, {"keeper2", "B1", 9}, {std::nullopt, "C0FFEE01", 7}};
}

TEST(RankingClientTest, LoginThenThePendingScoreThenTheLeaderboardThreeSecondsAfterItIsAccepted) {
    RankingScreen t;
    t.service.leaderboard = exampleBoard();
    t.open("Classic", 12, "striker7", 0);
    // The two frames of open() are enough for the login to be sent and answered, and the answer
    // sends the pending score at once. The answer to that second call is still on its way, so the
    // loading panel is up and the stored score is not yet cleared.
    ASSERT_EQ(t.service.calls.size(), 2u);
    EXPECT_EQ(t.service.calls[0].operation, "login");
    EXPECT_EQ(t.service.calls[0].text, t.device.deviceId());
    EXPECT_EQ(t.service.calls[0].number, 1) << "the account is made on first use";
    EXPECT_EQ(t.prefs.getString("CloudRankId"), t.service.player_id);
    EXPECT_EQ(t.logLines("OnLoginSuccess 12").size(), 1u);
    EXPECT_EQ(t.logLines("ranking Classic_month = 12").size(), 1u);
    EXPECT_EQ(t.service.calls[1].operation, "stats");
    EXPECT_EQ(t.service.calls[1].text, "Classic_month");
    EXPECT_EQ(t.service.calls[1].number, 12);
    EXPECT_TRUE(t.panel("Loading"));

    // Acceptance is what clears the stored score. The 3 s are counted from this frame, not from
    // the login.
    t.frames(1);  // the score is accepted
    EXPECT_EQ(t.prefs.getInt("Score"), 0);
    const int64_t accepted = t.engine.time().frameCount();
    // After 178 frames the request must not have gone out, and 3 frames later, at 181, exactly one
    // must have. The tolerance of one frame around 180 leaves room for the rounding when frame
    // times of 1/60 s are added up.
    t.frames(kDelayFrames - 2);
    EXPECT_TRUE(t.service.callsOf("leaderboard").empty()) << "asked before the 3 s were over";
    t.frames(3);
    const auto boards = t.service.callsOf("leaderboard");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].text, "Classic_month");
    EXPECT_EQ(boards[0].number, 30);
    EXPECT_NEAR(static_cast<double>(boards[0].frame - accepted), kDelayFrames, 1.0);
    t.frames(2);
    EXPECT_FALSE(t.panel("Loading"));
    EXPECT_EQ(t.rows().size(), 3u);

    // The score was accepted once: opening the screen again sends nothing.
    t.engine.loadScene("Ranking");
    // The stored score is 0 by now, so the second visit takes the path without a pending score:
    // login, 3 s, leaderboard. The 5 extra frames cover the scene change and the login. The totals
    // include the first visit, hence still one stats call but two leaderboard calls.
    t.frames(kDelayFrames + 5);
    EXPECT_EQ(t.service.callsOf("stats").size(), 1u);
    EXPECT_EQ(t.service.callsOf("leaderboard").size(), 2u);
}

TEST(RankingClientTest, EachModeSendsItsScoreToItsMonthlyStatistic) {
    struct Case {
        const char* mode;
        int score;
        const char* statistic;
        int value;
    };
    // Inferno counts seconds, where less is better, so its value is sent negated: 95 s goes out as
    // -95, which ranks above -600. Endless sends its 12 as it is. Each case builds its own screen,
    // so the calls and log lines of one do not count for the other.
    for (const Case& c :
         {Case{"Inferno", 95, "Inferno_month", -95}, Case{"Endless", 12, "Endless_month", 12}}) {
        RankingScreen t;
        t.open(c.mode, c.score, "striker7", 0);
        const auto sent = t.service.callsOf("stats");
        ASSERT_EQ(sent.size(), 1u) << c.mode;
        EXPECT_EQ(sent[0].text, c.statistic);
        EXPECT_EQ(sent[0].number, c.value);
        EXPECT_EQ(t.logLines(std::string("ranking ") + c.statistic + " = " + std::to_string(c.value)).size(),
                  1u);
    }
}

TEST(RankingClientTest, WithNothingPendingTheLeaderboardComesThreeSecondsAfterTheLogin) {
    RankingScreen t;
    t.open("Classic", 0, "striker7", 0);
    // The login was answered in the last frame of open(), so this is the frame the 3 s count from.
    // A stored score of 0 means nothing is pending, and no stats call may appear in between.
    const int64_t login = t.engine.time().frameCount();
    t.frames(kDelayFrames + 2);
    EXPECT_TRUE(t.service.callsOf("stats").empty());
    const auto boards = t.service.callsOf("leaderboard");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_NEAR(static_cast<double>(boards[0].frame - login), kDelayFrames, 1.0);
}

TEST(RankingClientTest, FromTheMenuWithoutANameTheLeaderboardComesAtOnceAndTheScoreWaits) {
    RankingScreen t;
    // RankingHome at 1 is what separates this from the form's test, which stores 0 with the same
    // empty name. Here the form stays hidden, there is no 3 s wait, and the score of 5 is neither
    // sent nor cleared. The loading panel is still up because the leaderboard has been asked for
    // but not answered.
    t.open("Endless", 5, "", 1);
    const auto boards = t.service.callsOf("leaderboard");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].frame, t.engine.time().frameCount()) << "asked in the frame the login was answered";
    EXPECT_EQ(boards[0].text, "Endless_month");
    EXPECT_TRUE(t.service.callsOf("stats").empty());
    EXPECT_EQ(t.prefs.getInt("Score"), 5);
    EXPECT_TRUE(t.panel("Loading"));
    EXPECT_FALSE(t.panel("Username_form"));
}

TEST(RankingScreenTest, TheNameFormSendsTheTypedNameAndKeepsTheNameTheServiceStored) {
    RankingScreen t;
    t.service.stored_name = "Striker7";
    // No name and RankingHome at 0 bring up the form instead of the loading panel, and the score
    // of 3 is held back until a name has been accepted.
    t.open("Classic", 3, "", 0);
    ASSERT_TRUE(t.panel("Username_form"));
    EXPECT_FALSE(t.panel("Loading"));
    EXPECT_TRUE(t.service.callsOf("stats").empty()) << "no score before there is a name";

    // Nothing typed: only the error sound.
    t.audio.takeNew();
    t.screen().SetUsername();
    const auto sounds = t.audio.takeNew();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(t.audio.count("Sound_error"), 1);
    EXPECT_TRUE(t.service.callsOf("name").empty());
    EXPECT_TRUE(t.child("UserFormInfo", 1));

    // The blanks around the name reach the service unchanged; the client does not trim them. Child
    // 0 of UserFormInfo shows while the name is being sent and child 1 while the form is ready,
    // whereas ButtonSend has them the other way round, so the four checks together describe the
    // sending state.
    t.type("  striker7 ");
    t.screen().SetUsername();
    EXPECT_TRUE(t.child("UserFormInfo", 0));
    EXPECT_FALSE(t.child("UserFormInfo", 1));
    EXPECT_FALSE(t.child("ButtonSend", 0));
    EXPECT_TRUE(t.child("ButtonSend", 1));
    // One frame brings the service's answer. The client stores the spelling that came back,
    // "Striker7", rather than the typed one, and sends the waiting score of 3 within the same
    // frame.
    t.frames(1);
    ASSERT_EQ(t.service.callsOf("name").size(), 1u);
    EXPECT_EQ(t.service.callsOf("name")[0].text, "  striker7 ");
    EXPECT_EQ(t.prefs.getString("CloudRankUsername"), "Striker7");
    EXPECT_EQ(t.logLines("SetUsername 3").size(), 1u);
    ASSERT_EQ(t.service.callsOf("stats").size(), 1u);
    EXPECT_EQ(t.service.callsOf("stats")[0].number, 3);
}

TEST(RankingScreenTest, ARefusedNameReturnsTheFormToReadyWithoutShowingTheReport) {
    RankingScreen t;
    t.service.name_error = RankingError("Another player already uses this name.");
    t.open("Classic", 3, "", 0);
    t.type("striker7");
    t.screen().SetUsername();
    // The refusal undoes the sending state: both pairs of children switch back, the input is
    // emptied, and the report goes to the log and not to the error panel. Neither the name nor the
    // score changes in the stored values, so the player can try again with the score still
    // pending.
    t.frames(1);
    EXPECT_EQ(t.logLines("Another player already uses this name.").size(), 1u);
    EXPECT_TRUE(t.panel("Username_form"));
    EXPECT_FALSE(t.child("UserFormInfo", 0));
    EXPECT_TRUE(t.child("UserFormInfo", 1));
    EXPECT_TRUE(t.child("ButtonSend", 0));
    EXPECT_FALSE(t.child("ButtonSend", 1));
    EXPECT_EQ(t.label("TextUsernameInput"), "");
    EXPECT_FALSE(t.panel("Error"));
    EXPECT_EQ(t.prefs.getString("CloudRankUsername"), "");
    EXPECT_EQ(t.prefs.getInt("Score"), 3);
}

TEST(RankingScreenTest, TheTableKeepsDistinctNamesRanksWithoutGapsAndMarksThePlayer) {
    RankingScreen t;
    t.service.leaderboard = exampleBoard();
    t.open("Classic", 0, "keeper2", 1);
    // Asking directly saves running the 3 s of frames that the scene would wait after its login.
    // The two frames let the answer arrive and fill the table.
    t.screen().LoadRanking("");
    t.frames(2);
    using Row = RankingScreen::Row;
    const std::vector<Row> expected = {
        {"1", "striker7", "12", false}, {"2", "keeper2", "9", true}, {"3", "C0FFEE01", "7", false}};
    EXPECT_EQ(t.rows(), expected);
    EXPECT_EQ(t.label("First_row_table/TextRank"), "Rank");
    EXPECT_EQ(t.label("First_row_table/TextUsername"), "Username");
    EXPECT_EQ(t.label("First_row_table/TextScore"), "Goals");
    // The headers are told from the player's own row and from the others by their colour.
    for (const char* header : {"First_row_table/TextRank", "Second_row_table/TextScore"}) {
        const glm::vec4 color = t.scene().tryFindAny(header)->get<Label>().color;
        EXPECT_NE(color, kYellow) << header;
        EXPECT_NE(color, kWhite) << header;
    }
    EXPECT_TRUE(t.panel("ButtonsRankingHome"));
    EXPECT_EQ(t.scene().find("ButtonClassic").get<Image>().color, kYellow);
    EXPECT_EQ(t.scene().find("ButtonInferno").get<Image>().color, kWhite);

    // Another mode: its values as times, its header in Spanish, its button marked; the old rows go.
    t.device.setLanguage(SystemLanguage::Spanish);
    // Inferno's values come back as negative seconds and are shown as minutes and seconds: -95 is
    // 1 x 60 + 35, so "01:35", and -600 is "10:00". The language was changed while the screen was
    // open, so the new headers also show that it is asked for again when the table is filled.
    t.service.leaderboard = {{"keeper2", "B1", -95}, {"striker7", "A1", -600}};
    t.screen().ButtonRanking("Inferno");
    EXPECT_EQ(t.audio.count("Sound_click"), 1);
    EXPECT_EQ(t.prefs.getString("Mode"), "Inferno");
    t.frames(2);
    const std::vector<Row> times = {{"1", "keeper2", "01:35", true}, {"2", "striker7", "10:00", false}};
    EXPECT_EQ(t.rows(), times);
    EXPECT_EQ(t.label("First_row_table/TextRank"), "Pos");
    EXPECT_EQ(t.label("First_row_table/TextScore"), "Tiempo");
    EXPECT_EQ(t.scene().find("ButtonInferno").get<Image>().color, kYellow);
    EXPECT_EQ(t.scene().find("ButtonClassic").get<Image>().color, kWhite);
}

TEST(RankingScreenTest, AfterARunTheGameButtonsShowAndClassicLosesTheMenuButton) {
    // RankingHome is 0 in both cases, so the game's buttons appear and the menu's set stays
    // hidden. The position is read through find(), which passes over inactive objects, so
    // ButtonTryAgain must be active as well.
    for (const char* mode : {"Classic", "Endless"}) {
        RankingScreen t;
        t.open(mode, 0, "striker7", 0);
        t.frames(kDelayFrames + 2);
        EXPECT_TRUE(t.panel("ButtonsGame")) << mode;
        EXPECT_FALSE(t.panel("ButtonsRankingHome")) << mode;
        EXPECT_EQ(t.shown("ButtonExitMain"), std::string(mode) != "Classic") << mode;
        // "Again" alone stands in the middle of its row; beside "Menu" it keeps its place.
        const float again_x = t.scene().find("ButtonTryAgain").localPosition().x;
        if (std::string(mode) == "Classic")
            EXPECT_FLOAT_EQ(again_x, 0.0f);
        else
            EXPECT_LT(again_x, 0.0f);
    }
}

TEST(RankingScreenTest, NoStoredModeShowsTheClassicLeaderboard) {
    RankingScreen t;
    t.open("", 0, "", 1);
    // With no mode stored the client falls back to Classic for its request, but does not write
    // that choice into the stored values.
    ASSERT_EQ(t.service.callsOf("leaderboard").size(), 1u);
    EXPECT_EQ(t.service.callsOf("leaderboard")[0].text, "Classic_month");
    EXPECT_EQ(t.prefs.getString("Mode"), "");
}

TEST(RankingClientTest, AFailureShowsTheErrorPanelWithTheReport) {
    struct Case {
        const char* what;
        // A pointer to member picks the answer that fails in each case. In `t.service.*c.error`
        // below, `c.error` is evaluated first and then applied to the service.
        std::optional<RankingError> HeadlessRankingService::*error;
        int score;
    };
    // Only the stats case needs a pending score, since without one no stats call is made. The
    // other two store 0 so that they get past that step.
    for (const Case& c : {Case{"login", &HeadlessRankingService::login_error, 0},
                          Case{"stats", &HeadlessRankingService::stats_error, 4},
                          Case{"leaderboard", &HeadlessRankingService::leaderboard_error, 0}}) {
        RankingScreen t;
        t.service.*c.error = RankingError("The ranking service cannot be reached.");
        t.open("Classic", c.score, "striker7", 0);
        // The leaderboard case fails last, after the 3 s wait, so all three cases run for that
        // long before the panels are checked.
        t.frames(kDelayFrames + 3);
        EXPECT_TRUE(t.panel("Error")) << c.what;
        EXPECT_TRUE(t.panel("ButtonExit")) << c.what;
        EXPECT_FALSE(t.panel("Loading")) << c.what;
        EXPECT_EQ(t.label("TextError"), "The ranking service cannot be reached.") << c.what;
        EXPECT_EQ(t.prefs.getInt("Score"), c.score) << c.what << ": a failed update leaves the score pending";
    }
}

TEST(RankingClientTest, AnAnswerForALeftSceneIsDropped) {
    RankingScreen t;
    // open() runs 2 frames, so with a delay of 10 the login is still unanswered when the scene is
    // left. The 20 frames that follow take the run well past the moment of the answer, which would
    // have stored the id and logged OnLoginSuccess.
    t.service.delay_frames = 10;
    t.engine.library().addScene("Elsewhere", sceneOf(nlohmann::json::array()));
    t.open("Classic", 4, "striker7", 0);
    t.engine.loadScene("Elsewhere");
    t.frames(20);
    EXPECT_EQ(t.scene().name(), "Elsewhere");
    EXPECT_EQ(t.prefs.getString("CloudRankId"), "") << "the login's answer ran after its scene was left";
    EXPECT_TRUE(t.logLines("OnLoginSuccess").empty());
}

TEST(RankingClientTest, TheMenuShowsTheServiceIdOnceLoggedIn) {
    RankingScreen t;
    ASSERT_TRUE(t.engine.start("Menu"));
    // The scene is started without open() and its two frames, so the steps can be seen apart:
    // after the first frame the label has only its prefix, after the second the login is answered
    // and the id is there.
    t.frames(1);
    EXPECT_EQ(t.label("TextID"), "ID: ");
    t.frames(1);
    EXPECT_EQ(t.label("TextID"), "ID: " + t.service.player_id);
    EXPECT_EQ(t.prefs.getString("CloudRankId"), t.service.player_id);
}

// Gives an empty name when nothing has the focus, so a test compares strings and fails with a
// readable message instead of following a null pointer.
std::string focusName(Scene& scene) {
    const Selectable* focus = focusedControl(scene);
    return focus ? focus->object().name() : "";
}

TEST(RankingClientTest, ARefusedScoreStaysPendingAndTheLeaderboardFollowsWithAPlainSentence) {
    struct Case {
        SystemLanguage language;
        const char* sentence;
    };
    for (const Case& c :
         {Case{SystemLanguage::English, "This score was not accepted by the ranking."},
          Case{SystemLanguage::Spanish, "La clasificaci\u00F3n no ha aceptado esta puntuaci\u00F3n."}}) {
        // The notice is static and outlives each RankingScreen, so it is cleared before each case
        // and once more after the loop to keep a sentence from reaching another case or test.
        Notice::clear();
        RankingScreen t;
        t.device.setLanguage(c.language);
        t.service.leaderboard = exampleBoard();
        // The kind Refused is what sets this apart from a service that cannot be reached: the
        // player gets a notice in their language instead of the error panel, and the table still
        // comes. It is there after 4 frames in all, so this path does not wait 3 s.
        t.service.stats_error = RankingError("Classic_month: a run of 50 goals needs more time.",
                                             RankingError::Kind::Refused, "value_too_fast");
        t.open("Classic", 50, "keeper2", 0);
        t.frames(2);
        EXPECT_EQ(Notice::current(), c.sentence);
        EXPECT_FALSE(t.panel("Error"));
        EXPECT_FALSE(t.panel("Loading"));
        EXPECT_EQ(t.rows().size(), 3u);
        EXPECT_EQ(t.prefs.getInt("Score"), 50) << "a refused score stays pending";
        // The service's own wording and its code are for the log. The two searches together must
        // find one line, so a report that was logged twice would fail here.
        EXPECT_EQ(t.logLines("value_too_fast").size() + t.logLines("needs more time").size(), 1u);
    }
    Notice::clear();
}

TEST(RankingClientTest, TheErrorPanelTakesTheFormsPlaceAndItsMenuButtonTheFocus) {
    RankingScreen t;
    t.service.login_error = RankingError("The ranking service cannot be reached.");
    // With an empty name and RankingHome at 0 the form would normally be up, so this covers the
    // case where the error panel has to replace it. The focus has to move along, or Return would
    // not reach the panel's menu button.
    t.open("Classic", 3, "", 0);
    EXPECT_TRUE(t.panel("Error"));
    EXPECT_FALSE(t.panel("Username_form")) << "one panel at a time";
    EXPECT_EQ(focusName(t.scene()), "ButtonExitError");
    t.tap(Key::Return);
    t.frames(1);
    EXPECT_EQ(t.scene().name(), "Menu");
}

TEST(RankingClientTest, AServiceThatNeverAnswersEndsTheLoadingPanelWithinEightSeconds) {
    RankingScreen t;
    // 3600 frames are 60 s, far beyond the loading deadline, so no answer can arrive while the
    // test runs and the deadline alone ends the wait.
    t.service.delay_frames = 60 * 60;
    t.open("Classic", 0, "striker7", 1);
    EXPECT_TRUE(t.panel("Loading"));
    // The way back is there from the start, and keys reach it.
    EXPECT_EQ(focusName(t.scene()), "ButtonLoadingMenu");
    t.frames(static_cast<int>(CloudrankController::kLoadingDeadline * 60.0f) + 1);
    EXPECT_FALSE(t.panel("Loading"));
    EXPECT_TRUE(t.panel("Error"));
    EXPECT_EQ(t.label("TextError"), "The ranking service does not answer.");

    // A second engine tries the way out during loading: Return reaches the focused menu button,
    // and the menu is the current scene one frame later, with the login still unanswered.
    RankingScreen back;
    back.service.delay_frames = 60 * 60;
    back.open("Classic", 0, "striker7", 1);
    back.tap(Key::Return);
    back.frames(1);
    EXPECT_EQ(back.scene().name(), "Menu");
}

TEST(RankingClientTest, AFailureInTheMenuIsOneLogLine) {
    RankingScreen t;
    t.service.login_error = RankingError("The ranking service cannot be reached.");
    ASSERT_TRUE(t.engine.start("Menu"));
    // Counted after the start, so lines logged while the menu loads do not matter. The failure may
    // add one line and no more.
    const size_t before = t.log.lines().size();
    t.frames(2);
    EXPECT_EQ(t.log.lines().size(), before + 1) << t.log.lines().back();
    EXPECT_EQ(t.logLines("Ranking service failure: The ranking service cannot be reached.").size(), 1u);
}

TEST(RankingScreenTest, TheNameFormTakesTypingAtOnceAndShowsTheLimitWithoutCutting) {
    RankingScreen t;
    t.device.setLanguage(SystemLanguage::Spanish);
    t.open("Classic", 3, "", 0);
    InputField& field = t.scene().tryFindAny("Username_form/Form/TextUsername")->get<InputField>();
    EXPECT_EQ(field.placeholder, "Nombre");
    EXPECT_EQ(focusName(t.scene()), "TextUsername");
    struct Case {
        const char* typed;
        const char* count;
        bool over;
    };
    // 24 plain letters and an n with tilde, which takes two bytes in UTF-8: 25 characters but 26
    // bytes. The count of "25/25" shows that the form counts characters.
    const std::string name25 = "Abcdefghijklmnopqrstuvwx\u00F1";
    // Both cases type into the same field, so "z" is added to the 25 characters and makes 26.
    // Going over the limit only turns the counter red, tested as red exceeding green by more than
    // 0.3.
    for (const Case& c : {Case{name25.c_str(), "25/25", false}, Case{"z", "26/25", true}}) {
        // Goes through the UI to the control that has the focus, so it works only because the form
        // took the focus when it opened.
        t.ui.textInput(c.typed);
        t.frames(1);
        const Label& count = t.scene().tryFindAny("Username_form/Form/TextUsernameLength")->get<Label>();
        EXPECT_EQ(count.text, c.count);
        EXPECT_EQ(count.color.r > count.color.g + 0.3f, c.over) << c.count;
    }
    EXPECT_EQ(t.label("TextUsernameInput"), name25 + "z") << "nothing is cut";
    t.tap(Key::Return);
    ASSERT_EQ(t.service.callsOf("name").size(), 1u);
    EXPECT_EQ(t.service.callsOf("name")[0].text, name25 + "z")
        << "the service refuses it, as it would any other";
}

TEST(RankingScreenTest, AnEmptyMonthSaysSoAndAPlayerBelowTheTableSeesTheirPlace) {
    for (const auto& [language, sentence] :
         {std::pair{SystemLanguage::English, "No scores yet this month"},
          std::pair{SystemLanguage::Spanish, "Todav\u00EDa no hay puntuaciones este mes"}}) {
        RankingScreen t;
        t.device.setLanguage(language);
        // Without a name and from the menu the board is asked for at once, so a single further
        // frame brings the empty answer.
        t.open("Classic", 0, "", 1);
        t.frames(1);
        EXPECT_EQ(t.label("Ranking/Table/TextEmpty"), sentence);
        EXPECT_TRUE(t.service.callsOf("rank").empty()) << "no board, no place to ask for";
        EXPECT_EQ(focusName(t.scene()), "ButtonClassic") << "the loading panel took its focused button along";
    }

    // A full board without the player: their place comes under the table, counted from 1.
    RankingScreen full;
    // 30 entries, as many as the client asks for, with values from 60 down to 31. The player is
    // not among them, which is what makes the client ask for their place.
    for (int i = 0; i < 30; ++i)
        full.service.leaderboard.push_back({"player" + std::to_string(i), "P" + std::to_string(i), 60 - i});
    // The place counts from 0, so 41 is shown as 42, followed by the player's value of 12.
    full.service.place = RankingPlace{41, {"keeper2", full.service.player_id, 12}};
    full.open("Classic", 0, "keeper2", 1);
    full.frames(kDelayFrames + 3);
    EXPECT_EQ(full.label("Ranking/Table/TextEmpty"), "");
    ASSERT_EQ(full.service.callsOf("rank").size(), 1u);
    EXPECT_EQ(full.service.callsOf("rank")[0].text, "Classic_month");
    EXPECT_EQ(full.label("Ranking/Table/TextOwnPlace"), "Your place: 42   12");
    // The rows fill two columns side by side: the 16th starts the second at the first's height.
    SceneObject* rows = full.scene().tryFindAny("Ranking/Table/Rows");
    // Each column takes 15 rows. Index 15 is back at the height of index 0 but more than 400 units
    // to the right, while index 14 lies below index 0, as y grows upwards.
    const glm::vec3 first = rows->children().at(0)->localPosition();
    const glm::vec3 sixteenth = rows->children().at(15)->localPosition();
    EXPECT_FLOAT_EQ(sixteenth.y, first.y);
    EXPECT_GT(sixteenth.x, first.x + 400.0f);
    EXPECT_LT(rows->children().at(14)->localPosition().y, first.y);

    // A place of a board the player has since left is not shown on the new one.
    full.service.leaderboard.back() = {"keeper2", full.service.player_id, 31};
    full.screen().ButtonRanking("Endless");
    full.frames(1);
    full.screen().ShowOwnPlace("Classic_month", full.service.place);
    EXPECT_EQ(full.label("Ranking/Table/TextOwnPlace"), "");
}

}  // namespace
}  // namespace golazor::test
