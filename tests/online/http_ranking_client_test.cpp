// The ranking client over HTTP: the game's real "Ranking" scene against the real ranking service
// on loopback, and against a small loopback server that answers what no service should (broken,
// cut-off and mistyped bodies), a closed port and a slow answer that outlives its scene.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "online/ranking_controller.h"
#include "platform/services/http_ranking_service.h"
#include "platform/ui/input_field.h"
#include "shell/panels.h"
#include "tests/server/rankd_harness.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

// Frames of 1/60 s at most while a test waits for an answer: the client's own timeouts come first.
constexpr int kMaxFrames = 60 * 20;

struct HttpRanking : TestEngine {
    std::unique_ptr<HttpRankingService> service;

    void connect(const std::string& address, const std::string& game = "golazor") {
        service = std::make_unique<HttpRankingService>(engine.services(), address, game);
        engine.setRankingService(service.get());
    }
    ~HttpRanking() { service.reset(); }
    // Runs frames, giving the worker real time, until `done` holds; false when it never does.
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < kMaxFrames; ++i) {
            if (done()) return true;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void open(const std::string& mode, int score, int home) {
        prefs.setString("Mode", mode);
        prefs.setInt("Score", score);
        prefs.setInt("RankingHome", home);
        ASSERT_TRUE(engine.start("Ranking"));
        frames(1);
    }
    bool panel(const std::string& holder) { return scene().tryFindAny(holder)->child(0).activeSelf(); }
    void send(const std::string& name) {
        scene().tryFindAny("Username_form/Form/TextUsername")->get<InputField>().setText(name);
        scene().find("RankingController").get<RankingController>().SetUsername();
    }
    std::vector<std::string> row(int index) {
        SceneObject* row = scene().tryFindAny("Ranking/Table/Rows")->children().at(index);
        std::vector<std::string> texts;
        for (Label* label : row->getInChildren<Label>()) texts.push_back(label->text);
        return texts;
    }
    int rowCount() {
        int n = 0;
        for (SceneObject* row : scene().tryFindAny("Ranking/Table/Rows")->children())
            n += !row->destroyPending();
        return n;
    }
};

// The service reads its clock from a file, so a test can let the time a run takes go by.
struct Service {
    TempFolder folder{"golazor_rankclient"};
    std::string clock = (folder.path() / "clock").string();
    RankdProcess process;
    explicit Service(std::vector<std::string> extra = {}) : process(arguments(extra)) {
        setClock(1798000000);
    }
    std::vector<std::string> arguments(std::vector<std::string> extra) const {
        extra.insert(extra.begin(), {"--db", (folder.path() / "rank.sqlite3").string(), "--clock-file", clock,
                                     "--rate-limit", "0"});
        return extra;
    }
    void setClock(long long seconds) { std::ofstream(clock) << seconds; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(process.port()); }
};

TEST(HttpRankingClientTest, ARunAgainstTheRealServiceFromNameFormToTable) {
    Service rank;
    ASSERT_GT(rank.process.port(), 0) << "the service did not start";
    HttpRanking t;
    t.connect(rank.address());
    t.open("Inferno", 95, 0);
    ASSERT_TRUE(t.until([&] { return !t.prefs.getString("CloudRankId").empty(); }));
    EXPECT_TRUE(t.panel("Username_form"));
    EXPECT_EQ(t.prefs.getString("CloudRankId").size(), 16u);

    // Too short a name is refused; the form is ready again and nothing is stored.
    t.send("ab");
    ASSERT_TRUE(t.until([&] { return !t.logLines("Ranking service report").empty(); }));
    EXPECT_TRUE(t.scene().tryFindAny("ButtonSend")->child(0).activeSelf());
    EXPECT_EQ(t.prefs.getString("CloudRankUsername"), "");

    // The service trims the name; the game keeps it as stored. The run of 95 s has been played.
    rank.setClock(1798000000 + 3600);
    t.send("  Striker7 ");
    ASSERT_TRUE(t.until([&] { return t.rowCount() > 0; }));
    EXPECT_EQ(t.prefs.getString("CloudRankUsername"), "Striker7");
    EXPECT_EQ(t.logLines("ranking Inferno_month = -95").size(), 1u);
    EXPECT_EQ(t.prefs.getInt("Score"), 0);
    EXPECT_EQ(t.row(0), (std::vector<std::string>{"1", "Striker7", "01:35"}));
    EXPECT_FALSE(t.panel("Error"));
    EXPECT_TRUE(t.logLines(t.device.deviceId()).empty()) << "the device's identifier went into the log";

    // The next visit of the same device logs into the same account and sends nothing.
    const std::string id = t.prefs.getString("CloudRankId");
    t.engine.loadScene("Ranking");
    t.frames(1);
    ASSERT_TRUE(t.until([&] { return t.rowCount() > 0 && !t.logLines("OnLoginSuccess 0").empty(); }));
    EXPECT_EQ(t.prefs.getString("CloudRankId"), id);
    EXPECT_EQ(t.logLines("ranking Inferno_month").size(), 1u);
}

TEST(HttpRankingClientTest, TheGameIdGoesWithTheLoginAndTheLeaderboard) {
    Service rank({"--games", "golazor,futsal"});
    ASSERT_GT(rank.process.port(), 0) << "the service did not start";
    std::string futsal_id;
    {
        HttpRanking t;
        t.connect(rank.address(), "futsal");
        t.open("Endless", 12, 0);
        ASSERT_TRUE(t.until([&] { return !t.prefs.getString("CloudRankId").empty(); }));
        rank.setClock(1798000000 + 3600);
        t.send("Pivot9");
        ASSERT_TRUE(t.until([&] { return t.rowCount() > 0; }));
        EXPECT_EQ(t.row(0).at(1), "Pivot9");
        futsal_id = t.prefs.getString("CloudRankId");
    }
    // The same device in the other game: an account of its own and that game's empty board.
    HttpRanking t;
    t.connect(rank.address(), "golazor");
    t.open("Endless", 0, 1);
    ASSERT_TRUE(t.until([&] { return !t.prefs.getString("CloudRankId").empty() && !t.panel("Loading"); }));
    EXPECT_NE(t.prefs.getString("CloudRankId"), futsal_id);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_FALSE(t.panel("Error"));

    HttpRanking unknown;
    unknown.connect(rank.address(), "tennis");
    unknown.open("Endless", 0, 1);
    ASSERT_TRUE(unknown.until([&] { return unknown.panel("Error"); }));
    EXPECT_EQ(unknown.label("TextError"), "This ranking service keeps no leaderboards for that game.");
}

// A loopback server that answers each route with a fixed status and body.
struct FakeServer {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    explicit FakeServer(const std::function<void(httplib::Server&)>& routes) {
        routes(server);
        port = server.bind_to_any_port("127.0.0.1");
        // The socket listens from the bind on, so early requests wait in its queue.
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the loop runs would be missed, and the loop would never end.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeServer() {
        server.stop();
        thread.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
};

void answer(httplib::Server& server, const char* path, int status, std::string body) {
    auto reply = [status, body](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/json");
    };
    server.Post(path, reply);
    server.Get(path, reply);
}

TEST(HttpRankingClientTest, BrokenAnswersAndAnUnreachableServiceShowTheErrorPanel) {
    const std::string login = R"({"player_id": "3f2a9c0b7d41e855", "ticket": "ab"})";
    struct Case {
        const char* what;
        std::function<void(httplib::Server&)> routes;
        std::string report;
    };
    const std::string unreadable = "The ranking service sent an answer the game cannot read.";
    const Case cases[] = {
        {"cut-off login", [](httplib::Server& s) { answer(s, "/v1/login", 200, R"({"player_id": "3f2a)"); },
         unreadable},
        {"login without its id",
         [](httplib::Server& s) { answer(s, "/v1/login", 200, R"({"ticket": "ab"})"); }, unreadable},
        {"mistyped leaderboard",
         [&](httplib::Server& s) {
             answer(s, "/v1/login", 200, login);
             answer(s, "/v1/leaderboard", 200, R"({"entries": [{"player_id": 7, "value": "x"}]})");
         },
         unreadable},
        {"an error with its sentence",
         [&](httplib::Server& s) {
             answer(s, "/v1/login", 200, login);
             answer(s, "/v1/leaderboard", 503,
                    R"({"error": {"code": "storage_unavailable", "message": "Try again later."}})");
         },
         "Try again later."},
        {"an error page", [](httplib::Server& s) { answer(s, "/v1/login", 500, "<html>oops</html>"); },
         "The ranking service answered with status 500."},
    };
    for (const Case& c : cases) {
        FakeServer server(c.routes);
        HttpRanking t;
        t.connect(server.address());
        t.open("Classic", 0, 1);
        ASSERT_TRUE(t.until([&] { return t.panel("Error"); })) << c.what;
        EXPECT_EQ(t.label("TextError"), c.report) << c.what;
        EXPECT_TRUE(t.panel("ButtonExit")) << c.what;
        EXPECT_FALSE(t.panel("Loading")) << c.what;
    }

    // A port where nothing listens any more.
    int closed = 0;
    {
        FakeServer gone([](httplib::Server&) {});
        closed = gone.port;
    }
    HttpRanking t;
    t.connect("http://127.0.0.1:" + std::to_string(closed));
    t.open("Classic", 0, 1);
    ASSERT_TRUE(t.until([&] { return t.panel("Error"); }));
    EXPECT_EQ(t.label("TextError").rfind("The ranking service cannot be reached", 0), 0u)
        << t.label("TextError");
}

TEST(HttpRankingClientTest, AnAnswerThatArrivesAfterItsSceneWasLeftIsDropped) {
    FakeServer server([](httplib::Server& s) {
        s.Post("/v1/login", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            response.set_content(R"({"player_id": "3f2a9c0b7d41e855", "ticket": "ab"})", "application/json");
        });
    });
    HttpRanking t;
    t.connect(server.address());
    t.engine.library().addScene("Elsewhere", sceneOf(nlohmann::json::array()));
    t.open("Classic", 4, 1);
    t.engine.loadScene("Elsewhere");
    t.frames(1);
    for (int i = 0; i < 50; ++i) {
        t.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(t.scene().name(), "Elsewhere");
    EXPECT_EQ(t.engine.services().pending(), 0u);
    EXPECT_EQ(t.prefs.getString("CloudRankId"), "");
}

TEST(HttpRankingClientTest, ThePlayersOwnPlaceIsAskedForWithTheIdOfTheLogin) {
    nlohmann::json board = {{"entries", nlohmann::json::array()}};
    for (int i = 0; i < 30; ++i)
        board["entries"].push_back(
            {{"position", i}, {"player_id", "p" + std::to_string(i)}, {"value", 60 - i}});
    FakeServer server([&](httplib::Server& s) {
        answer(s, "/v1/login", 200, R"({"player_id": "3f2a9c0b7d41e855", "ticket": "ab"})");
        answer(s, "/v1/leaderboard", 200, board.dump());
        s.Get("/v1/rank", [](const httplib::Request& request, httplib::Response& response) {
            const bool right = request.get_param_value("player_id") == "3f2a9c0b7d41e855" &&
                               request.get_param_value("stat") == "Classic_month";
            response.status = right ? 200 : 404;
            response.set_content(right ? R"({"player_id": "3f2a9c0b7d41e855", "position": 41, "value": 12})"
                                       : R"({"error": {"code": "not_ranked", "message": "No score."}})",
                                 "application/json");
        });
    });
    HttpRanking t;
    t.connect(server.address());
    t.open("Classic", 0, 1);
    ASSERT_TRUE(t.until([&] { return !t.label("Ranking/Table/TextOwnPlace").empty(); }));
    EXPECT_EQ(t.label("Ranking/Table/TextOwnPlace"), "Your place: 42   12");
}

TEST(HttpRankingClientTest, AServiceThatTakesConnectionsAndNeverAnswersHoldsUpNoLaterScene) {
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    FakeServer server([&](httplib::Server& s) {
        s.Post("/v1/login", [&](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
            response.status = 500;
        });
    });
    HttpRanking t;
    t.connect(server.address());
    // The menu's login hangs; the player opens the ranking screen while it does.
    ASSERT_TRUE(t.engine.start("Menu"));
    for (int i = 0; i < 60; ++i) {
        t.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    t.prefs.setInt("RankingHome", 1);
    t.prefs.setString("CloudRankUsername", "striker7");
    t.engine.loadScene("Ranking");
    t.frames(1);
    const auto start = std::chrono::steady_clock::now();
    // Frames at the pace of real time, so the screen's own deadline is the real one.
    while (!t.panel("Error") && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        t.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(t.panel("Error"));
    EXPECT_LE(waited, 8.0);
    // The screen's own request ran out of time, not the menu's before it.
    EXPECT_EQ(t.label("TextError").rfind("The ranking service cannot be reached", 0), 0u)
        << t.label("TextError");
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_all();
}

}  // namespace
}  // namespace golazor::test
