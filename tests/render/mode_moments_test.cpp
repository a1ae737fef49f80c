// Moments of the playing modes as a player sees them, drawn by the real renderer under a virtual
// display and checked with colour probes: the Endless death's glare over the distance readout
// and the hearts, the revive after a death in mid-jump, the boss's fall in Inferno, and the
// Classic camera pulled far back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/build_config.h"
#include "tests/support/display.h"
#include "tests/support/pictures.h"

namespace golazor::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Shot : Picture {
    json probes;
    // The colour the camera puts at probe `i`; empty when it fell outside the picture.
    std::vector<int> rgb(size_t i) const {
        return probes[i].contains("rgb") ? probes[i]["rgb"].get<std::vector<int>>() : std::vector<int>{};
    }
    int y(size_t i) const { return probes[i].value("y", -1); }
    // Pixels of the rectangle [x0, x1) x [y0, y1) at 1280 x 720 that pass `test`.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y));
        return n;
    }
};

bool white(const unsigned char* p) {
    return p[0] > 225 && p[1] > 225 && p[2] > 225;
}
bool dark(const unsigned char* p) {
    return p[0] < 110 && p[1] < 110 && p[2] < 110;
}
bool yellow(const unsigned char* p) {
    return p[0] > 200 && p[1] > 180 && p[2] < 90;
}
// A heart still held: bright red. A lost one: dark red.
bool fullHeart(const std::vector<int>& c) {
    return c.size() == 3 && c[0] > 190 && c[1] < 80 && c[2] < 80;
}
bool lostHeart(const std::vector<int>& c) {
    return c.size() == 3 && c[0] > 70 && c[0] < 170 && c[1] < 70 && c[2] < 80;
}

json events(std::initializer_list<json> list) {
    return {{"events", json(list)}};
}
json press(double at, const char* key) {
    return {{"at", at}, {"key", key}, {"down", true}};
}
json lift(double at, const char* key) {
    return {{"at", at}, {"key", key}, {"down", false}};
}
json call(double at, const char* object, const char* type, const char* action) {
    return {{"at", at}, {"call", object}, {"type", type}, {"action", action}};
}

struct Moment {
    const char* name;
    const char* scene;
    double seconds;
    json script;
    std::vector<std::string> probes;
    std::function<void(const Shot&)> check;
};

std::vector<Moment> moments() {
    std::vector<Moment> list;
    // The last heart lost: bloom at its strongest over the game-over panel.
    list.push_back({"EndlessDeathGlare",
                    "Endless",
                    6.0,
                    events({}),
                    {"Player/Life/Heart0", "Player/Life/Heart1", "Player/Life/Heart2"},
                    [](const Shot& s) {
                        for (size_t i = 0; i < 3; ++i)
                            EXPECT_TRUE(lostHeart(s.rgb(i)))
                                << "heart " << i << " is lost: " << s.probes[i].dump();
                        // The distance readout in the top-left corner: light text on a dark plate,
                        // not white on white.
                        EXPECT_GT(s.count(10, 10, 340, 90, dark), 8000) << "the readout's plate";
                        EXPECT_GT(s.count(140, 20, 300, 70, white), 300) << "the kilometres";
                    }});
    // Two hits, a jump, and the last hit in mid-jump; the one-heart revive through the offer and
    // the advertisement's close control, then a moment after the revive.
    json revive = events(
        {call(0.3, "Player", "PlayerController", "Hit"), call(1.2, "Player", "PlayerController", "Hit"),
         press(2.1, "Space"), lift(2.2, "Space"), call(2.3, "Player", "PlayerController", "Hit"),
         press(4.0, "Return"), lift(4.1, "Return"), press(16.0, "Return"), lift(16.1, "Return")});
    list.push_back(
        {"EndlessReviveAfterAJump",
         "Endless",
         16.3,
         revive,
         {"Player/Life/Heart0", "Player/Life/Heart1", "Player/Life/Heart2", "Player/Model/Head/Face"},
         [](const Shot& s) {
             EXPECT_TRUE(fullHeart(s.rgb(0))) << s.probes[0].dump();
             EXPECT_TRUE(lostHeart(s.rgb(1))) << s.probes[1].dump();
             EXPECT_TRUE(lostHeart(s.rgb(2))) << s.probes[2].dump();
             // The player stands with the ball at his feet: his face low in the
             // picture, well below the hearts, not up in the sky.
             EXPECT_GT(s.y(3), 330) << s.probes[3].dump();
         }});
    // The boss brought down by six hits; four seconds into its fall.
    json hits =
        events({call(1.0, "Titan", "TitanController", "Hit"), call(1.3, "Titan", "TitanController", "Hit"),
                call(1.6, "Titan", "TitanController", "Hit"), call(1.9, "Titan", "TitanController", "Hit"),
                call(2.2, "Titan", "TitanController", "Hit"), call(2.5, "Titan", "TitanController", "Hit")});
    list.push_back({"InfernoBossFall",
                    "Inferno",
                    6.5,
                    hits,
                    {"Titan/Model/Torso", "Titan/Model/Head/Skull"},
                    [](const Shot& s) {
                        const std::vector<int> torso = s.rgb(0);
                        ASSERT_EQ(torso.size(), 3u) << "the fallen boss is in view: " << s.probes[0].dump();
                        EXPECT_GT(torso[0], torso[1] + 40) << "the boss's red body";
                        EXPECT_GT(s.count(340, 120, 940, 230, yellow), 3000) << "the win said over the fall";
                        // Nothing flat and white where the boss is.
                        EXPECT_LT(s.count(200, 250, 1080, 720, white), 50);
                    }});
    // The killing hit a moment ago: the face flash on the head is a glow, not a white disc.
    list.push_back({"InfernoKillingHit", "Inferno", 2.7, hits, {"Titan/Model/Head/Skull"}, [](const Shot& s) {
                        const std::vector<int> head = s.rgb(0);
                        ASSERT_EQ(head.size(), 3u) << s.probes[0].dump();
                        EXPECT_FALSE(head[0] > 235 && head[1] > 235 && head[2] > 200) << s.probes[0].dump();
                    }});
    // A second fail in a row pulls the camera far back behind the pitch's start for a moment:
    // the grass still reaches the bottom of the picture.
    json fall = events({call(5.0, "Main Camera", "CameraController", "ClassicFall")});
    list.push_back({"ClassicFallBack", "Classic", 5.55, fall, {}, [](const Shot& s) {
                        const auto grass = [](const unsigned char* p) {
                            return p[1] > p[0] + 40 && p[1] > p[2] + 40;
                        };
                        EXPECT_GT(s.count(0, 600, 1280, 720, grass), 1280 * 110) << "grass at the bottom";
                    }});
    // The player lined up with the teammate to pass: the teammate stands straight behind him, and
    // his figure shows through the player's body as a bold green line around a tint strong
    // enough to tell the shirt under it apart from the player's red.
    json line_up = events({press(1.0, "Left"), lift(1.02, "Left")});
    list.push_back(
        {"ClassicTeammateBehindThePlayer",
         "Classic",
         3.0,
         line_up,
         {"Round/Friend_hit/Body/Model/Torso/Shirt", "Player/Model/Torso/Shirt"},
         [](const Shot& s) {
             const std::vector<int> shirt = s.rgb(0);
             ASSERT_EQ(shirt.size(), 3u) << s.probes[0].dump();
             ASSERT_LT(std::abs(s.probes[0].value("x", 0) - s.probes[1].value("x", 0)), 60)
                 << "the teammate is behind the player: " << s.probes.dump();
             EXPECT_GT(shirt[1], 95) << "the tint over the player's shirt: " << s.probes[0].dump();
             const auto line = [](const unsigned char* p) { return p[1] > 220 && p[0] < 120 && p[2] < 160; };
             const int x = s.probes[0].value("x", 0), y = s.probes[0].value("y", 0);
             EXPECT_GT(s.count(x - 100, y - 150, x + 100, y + 120, line), 1500) << "the silhouette's line";
         }});
    return list;
}

class ModeMoments : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string prefix = displayPrefix();
        if (prefix == "-") return;
        dir_ = (fs::temp_directory_path() / ("golazor_moments_" + std::to_string(::getpid()))).string();
        fs::create_directories(dir_);
        std::ofstream(dir_ + "/prefs.json")
            << R"({"ints": {"Tutorial_Endless": 1, "Tutorial_Inferno": 1, "Tutorial_Classic": 1, "Time_length": 4}})";
        for (const Moment& m : moments()) {
            const std::string out = dir_ + "/" + m.name;
            std::ofstream(out + ".json") << m.script.dump();
            std::string command = "ASAN_OPTIONS=detect_leaks=0 " + prefix + GOLAZOR_SCREENSHOT_BIN +
                                  " --scene " + m.scene + " --seconds " + std::to_string(m.seconds) +
                                  " --prefs " + dir_ + "/prefs.json --script " + out + ".json --out " + out;
            for (const std::string& probe : m.probes) command += " --probe " + probe;
            int status = -1;
            outputs_[m.name] = runCommand(command, status);
            statuses_[m.name] = status;
        }
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void SetUp() override {
        if (dir_.empty()) GTEST_SKIP() << "no DISPLAY and no xvfb-run: install the xvfb package";
    }

    static inline std::string dir_;
    static inline std::map<std::string, std::string> outputs_;
    static inline std::map<std::string, int> statuses_;
};

TEST_F(ModeMoments, EachMomentLooksAsThePlayerShouldSeeIt) {
    for (const Moment& m : moments()) {
        SCOPED_TRACE(m.name);
        const std::string& output = outputs_[m.name];
        ASSERT_EQ(statuses_[m.name], 0) << output;
        json report;
        for (size_t start = 0; start < output.size();) {
            const size_t end = output.find('\n', start);
            const json line = json::parse(output.substr(start, end - start), nullptr, false);
            if (line.is_object() && line.contains("scene")) report = line;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        ASSERT_TRUE(report.is_object() && report.value("ok", false)) << output;
        Shot shot;
        static_cast<Picture&>(shot) = loadPicture(report["png"].get<std::string>());
        ASSERT_EQ(shot.width, 1280);
        shot.probes = report["probes"];
        m.check(shot);
    }
}

}  // namespace
}  // namespace golazor::test
