// Real pictures: every scene drawn by the OpenGL renderer in a hidden window under a virtual
// display, checked for content and, in the demo scene, for objects where the camera puts them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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

struct Shot : test::Picture {
    json report;
};

// The tool's one-line reports in its output, by scene ("(es)" for the GLSL ES check).
std::map<std::string, json> reportsIn(const std::string& output) {
    std::map<std::string, json> by_scene;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        const json parsed = json::parse(output.substr(start, end - start), nullptr, false);
        if (parsed.is_object() && parsed.contains("scene")) by_scene[parsed["scene"]] = parsed;
        if (parsed.is_object() && parsed.contains("es_shaders")) by_scene["(es)"] = parsed;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return by_scene;
}

class Screenshots : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string prefix = displayPrefix();
        if (prefix == "-") return;
        out_ = (fs::temp_directory_path() / ("golazor_shots_" + std::to_string(::getpid()))).string();
        // The graphics driver is loaded at run time and keeps a few allocations until exit, which
        // the leak checker of a sanitizer build would report as ours; our render code's own
        // allocations are checked by the windowless tests instead.
        std::string command =
            "ASAN_OPTIONS=detect_leaks=0 " + prefix + GOLAZOR_SCREENSHOT_BIN +
            " --check-es --seconds 0.5 --out " + out_ +
            " --probe Shapes/Box --probe Shapes/Sphere --probe Shapes/Cone --probe Ball --probe Wall";
        for (const auto& entry : fs::directory_iterator(GOLAZOR_SCENE_DIR)) {
            if (entry.path().extension() != ".json" || entry.path().stem() == "materials") continue;
            command += " --scene " + entry.path().stem().string();
        }
        output_ = run(command, status_);
        // The demo again with the scene drawn at 60 % of the window each way, as a slow machine
        // draws it, brought up to the window by the composite.
        small_output_ = run("ASAN_OPTIONS=detect_leaks=0 " + prefix + GOLAZOR_SCREENSHOT_BIN +
                                " --render-scale 0.6 --seconds 0.5 --scene Demo --out " + out_ + "/small" +
                                " --probe Shapes/Box --probe Shapes/Sphere --probe Shapes/Cone --probe Ball" +
                                " --probe Wall",
                            small_status_);
        ran_ = true;
    }
    static std::string run(const std::string& command, int& status) {
        return test::runCommand(command, status);
    }
    static void TearDownTestSuite() {
        if (!out_.empty()) fs::remove_all(out_);
    }

    void SetUp() override {
        if (!ran_)
            GTEST_SKIP() << "no DISPLAY and no xvfb-run: install the xvfb package to draw real pictures";
    }

    static std::map<std::string, json> reports() { return reportsIn(output_); }

    static Shot load(const json& report) {
        Shot shot;
        static_cast<test::Picture&>(shot) = test::loadPicture(report["png"].get<std::string>());
        shot.report = report;
        return shot;
    }

    static inline std::string out_;
    static inline std::string output_, small_output_;
    static inline int status_ = -1, small_status_ = -1;
    static inline bool ran_ = false;
};

TEST_F(Screenshots, EverySceneDrawsAPictureWithContent) {
    ASSERT_EQ(status_, 0) << output_;
    const auto by_scene = reports();
    ASSERT_TRUE(by_scene.count("(es)")) << output_;
    EXPECT_EQ(by_scene.at("(es)")["es_shaders"], "ok") << "shaders must also build as GLSL ES 3.00";
    for (const auto& entry : fs::directory_iterator(GOLAZOR_SCENE_DIR)) {
        const std::string scene = entry.path().stem().string();
        if (entry.path().extension() != ".json" || scene == "materials") continue;
        ASSERT_TRUE(by_scene.count(scene)) << scene << "\n" << output_;
        const json& report = by_scene.at(scene);
        ASSERT_TRUE(report["ok"].get<bool>()) << report.dump();
        Shot shot = load(report);
        ASSERT_EQ(shot.width, 1280) << scene;
        ASSERT_EQ(shot.height, 720) << scene;
        // Not blank: a fair share of the picture differs from its top-left colour.
        const unsigned char* corner = shot.at(0, 0);
        int differ = 0;
        for (int y = 0; y < shot.height; y += 4)
            for (int x = 0; x < shot.width; x += 4) {
                const unsigned char* p = shot.at(x, y);
                differ +=
                    std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 24;
            }
        EXPECT_GT(differ, 200) << scene << " looks blank";
    }
}

// The demo's shapes show in their own colours where the camera's projection puts them.
void expectDemoShapes(Shot& shot) {
    ASSERT_FALSE(shot.rgb.empty());
    const json& probes = shot.report["probes"];
    ASSERT_EQ(probes.size(), 5u);
    for (const json& probe : probes) ASSERT_TRUE(probe.contains("rgb")) << probe.dump();
    const auto rgb = [&](int i) { return probes[static_cast<size_t>(i)]["rgb"].get<std::vector<int>>(); };
    const auto box = rgb(0), sphere = rgb(1), cone = rgb(2);
    EXPECT_GT(box[0], box[1] + 80) << "the red box";
    EXPECT_GT(box[0], box[2] + 80) << "the red box";
    EXPECT_GT(sphere[2], sphere[0] + 60) << "the blue ball";
    EXPECT_GT(cone[0], cone[2] + 80) << "the orange cone";
    // The probe reads the picture at the projected point, and the tool reports the same pixel.
    const int x = probes[0]["x"], y = probes[0]["y"];
    EXPECT_EQ(shot.at(x, y)[0], box[0]);
    // The sky at the top of the picture is bright and blue-ish; the pitch low in it is green.
    const unsigned char* sky = shot.at(640, 10);
    EXPECT_GE(sky[2], sky[0]);
    const unsigned char* pitch = shot.at(640, 650);
    EXPECT_GT(pitch[1], pitch[0] + 40);
    EXPECT_LE(shot.report["draw_calls"].get<int>(), 150);
}

TEST_F(Screenshots, DemoShapesShowWhereTheCameraPutsThem) {
    const auto by_scene = reports();
    ASSERT_TRUE(by_scene.count("Demo")) << output_;
    Shot shot = load(by_scene.at("Demo"));
    expectDemoShapes(shot);
}

// The highlights drawn by the camera's composite: the ball's yellow outline all around it, and
// the teammate behind the wall as a green line where the figure ends with the wall showing
// through a light tint inside (a solid fill read as a second figure in front of the wall).
void expectDemoHighlights(Shot& shot) {
    ASSERT_FALSE(shot.rgb.empty());
    const json& probes = shot.report["probes"];
    ASSERT_EQ(probes.size(), 5u);
    for (const json& probe : probes) ASSERT_TRUE(probe.contains("x")) << probe.dump();
    // Pixels within `radius` of a probe's point that pass `test`.
    const auto count = [&](const json& probe, int radius, auto test) {
        int n = 0;
        for (int y = probe["y"].get<int>() - radius; y <= probe["y"].get<int>() + radius; ++y)
            for (int x = probe["x"].get<int>() - radius; x <= probe["x"].get<int>() + radius; ++x)
                if (x >= 0 && y >= 0 && x < shot.width && y < shot.height) n += test(shot.at(x, y));
        return n;
    };
    const auto yellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 160 && p[2] < 110; };
    const auto green = [](const unsigned char* p) { return p[1] > p[0] + 70 && p[1] > p[2] + 70; };
    EXPECT_GT(count(probes[3], 50, yellow), 40) << "the ball's outline";
    EXPECT_GT(count(probes[4], 25, green), 40) << "the line of the teammate's silhouette on the wall";
    EXPECT_LT(count(probes[4], 25, yellow), 5) << "a silhouette has no outline";
    // The wall's middle, inside the teammate's silhouette: the brown fence, a little greener.
    const auto wall = probes[4]["rgb"].get<std::vector<int>>();
    EXPECT_GT(wall[0], wall[1]) << "the wall shows through the silhouette";
    EXPECT_GT(wall[1], wall[2] + 30) << "the silhouette's faint tint";
}

TEST_F(Screenshots, DemoHighlightsShowTheOutlineAndTheSilhouette) {
    const auto by_scene = reports();
    ASSERT_TRUE(by_scene.count("Demo")) << output_;
    Shot shot = load(by_scene.at("Demo"));
    expectDemoHighlights(shot);
}

// Drawn smaller and brought up to the window, the picture is the window's size with the same
// shapes, outline and silhouette in their places.
TEST_F(Screenshots, DemoDrawnSmallerShowsTheSameThingsAtTheWindowSize) {
    ASSERT_EQ(small_status_, 0) << small_output_;
    const auto by_scene = reportsIn(small_output_);
    ASSERT_TRUE(by_scene.count("Demo")) << small_output_;
    Shot shot = load(by_scene.at("Demo"));
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    expectDemoShapes(shot);
    expectDemoHighlights(shot);
}

// A Classic match twelve and a half seconds in, played by the scripted player: the pitch with the row and
// the teammate, the goal far off, and the match's screen furniture over it.
class MatchScreenshot : public Screenshots {
  protected:
    static void SetUpTestSuite() {
        const std::string prefix = displayPrefix();
        if (prefix == "-") return;
        match_out_ = (fs::temp_directory_path() / ("golazor_match_" + std::to_string(::getpid()))).string();
        fs::create_directories(match_out_);
        const std::string prefs = match_out_ + "/prefs.json";
        FILE* f = std::fopen(prefs.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(R"({"ints": {"Time_length": 4, "Tutorial_Classic": 1}})", f);
        std::fclose(f);
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + prefix + GOLAZOR_SCREENSHOT_BIN +
                                    " --scene Classic --seconds 10.5 --bot classic --seed 2 --prefs " +
                                    prefs + " --out " + match_out_ +
                                    " --probe Round/Friend_hit/Body/Model/Head --probe Porteria/Frame/Bar" +
                                    " --probe Round/Enem_row/Enem1/Body/Model/Head --probe Pitch/Line_box";
        match_output_ = test::runCommand(command, match_status_);
    }
    static void TearDownTestSuite() {
        if (!match_out_.empty()) fs::remove_all(match_out_);
    }
    void SetUp() override {
        if (match_out_.empty())
            GTEST_SKIP() << "no DISPLAY and no xvfb-run: install the xvfb package to draw real pictures";
    }
    static json report() {
        const auto by_scene = reportsIn(match_output_);
        return by_scene.count("Classic") ? by_scene.at("Classic") : json();
    }

    static inline std::string match_out_;
    static inline std::string match_output_;
    static inline int match_status_ = -1;
};

TEST_F(MatchScreenshot, MidMatchShowsThePitchTheRowTheGoalAndTheMatchScreen) {
    ASSERT_EQ(match_status_, 0) << match_output_;
    const json r = report();
    ASSERT_TRUE(r.is_object() && r["ok"].get<bool>()) << match_output_;
    Shot shot = load(r);
    ASSERT_EQ(shot.width, 1280);
    const json& probes = r["probes"];
    ASSERT_EQ(probes.size(), 4u);
    const auto rgb = [&](int i) { return probes[static_cast<size_t>(i)]["rgb"].get<std::vector<int>>(); };
    const auto teammate = rgb(0), bar = rgb(1), defender = rgb(2);
    // The teammate's neck is hidden by a defender's head: the hair shows through a faint tint
    // of the silhouette, not a solid green.
    EXPECT_GT(teammate[1], teammate[0] + 15) << "the teammate's silhouette tints what hides it";
    EXPECT_LT(teammate[1], 140) << "the teammate's silhouette is no solid fill";
    EXPECT_GT(bar[0], 130) << "the goal's white frame";
    EXPECT_LT(std::abs(bar[0] - bar[1]), 40) << "the goal's white frame";
    EXPECT_GT(defender[0], defender[1]) << "a defender, not the grass";
    // The far line of the box, less than a pixel wide there, runs on unbroken as a faint line
    // lighter than the grass just above and below it (drawn as it fell, it broke into dots).
    const int line_x = probes[3]["x"], line_y = probes[3]["y"];
    int line = 0;
    for (int x = line_x - 40; x <= line_x + 40; ++x)
        line += shot.at(x, line_y)[2] >= std::max(shot.at(x, line_y - 2)[2], shot.at(x, line_y + 2)[2]) + 8;
    EXPECT_GT(line, 50) << "the far line of the box";
    // Screen furniture, where the match's screen puts it at 1280 x 720.
    const auto count = [&](int x0, int y0, int x1, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(shot.at(x, y));
        return n;
    };
    const auto white = [](const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; };
    const auto red = [](const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; };
    EXPECT_GT(count(560, 15, 720, 65, white), 200) << "the clock";
    EXPECT_GT(count(500, 82, 780, 98, red), 2000) << "the progress bar";
    EXPECT_GT(count(1110, 530, 1225, 645, red), 2000) << "the action button";
    EXPECT_GT(count(1180, 20, 1260, 100, white), 100) << "the pause button";
}

}  // namespace
}  // namespace golazor::test
