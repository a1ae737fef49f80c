// The camera's effects as a match shows them: while aiming, the highlights and the vignette
// over a picture that is otherwise copied as it is, which must look as the full composite does;
// and an effect faded to nearly nothing, which must leave the picture and cost no pass.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/build_config.h"
#include "tests/support/display.h"
#include "tests/support/pictures.h"

namespace golazor::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A grey strip of floor down the middle of the view with the ground colour beside it, a dark
// box highlighted all around left of the middle and low, where the vignette darkens its
// outline, and the camera's effects as given.
json effectsScene(const json& camera_effects) {
    json camera = {
        {"type", "Camera"}, {"fov", 60}, {"bloom", 0}, {"vignette", 0}, {"background", {0.6, 0.5, 0.4, 1}}};
    camera.update(camera_effects);
    const json floor = {{"color", {0.5, 0.5, 0.5}}, {"shader", "Unlit"}};
    const json dark = {{"color", {0.15, 0.15, 0.2}}, {"shader", "Unlit"}};
    return {{"objects",
             {{{"name", "Main Camera"},
               {"tag", "MainCamera"},
               {"position", {0, 5, -6}},
               {"rotation", {40, 0, 0}},
               {"components", {camera, {{"type", "CustomPostProcessing"}}}}},
              {{"name", "Floor"},
               {"scale", {6, 1, 60}},
               {"components", {{{"type", "MeshRenderer"}, {"mesh", "Plane"}, {"material", floor}}}}},
              {{"name", "Box"},
               {"position", {-4.5, 0.5, -1.5}},
               {"components",
                {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", dark}},
                 {{"type", "Outline"}, {"mode", "OutlineAll"}}}}}}}};
}

class CameraEffects : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string prefix = displayPrefix();
        if (prefix == "-") return;
        dir_ = (fs::temp_directory_path() / ("golazor_effects_" + std::to_string(::getpid()))).string();
        fs::create_directories(dir_ + "/scenes");
        const std::map<std::string, json> scenes = {
            {"Plain", json::object()},
            {"Aiming", {{"vignette", 0.6}}},
            // Bloom on a picture with nothing bright adds no light, but takes the full composite.
            {"AimingWhole", {{"vignette", 0.6}, {"bloom", 1.0}}},
            // What a vignette fading out by a share each frame leaves long after aiming.
            {"Faded", {{"vignette", 1e-9}, {"chromatic_aberration", 1e-6}}}};
        std::string command = "ASAN_OPTIONS=detect_leaks=0 " + prefix + GOLAZOR_SCREENSHOT_BIN +
                              " --scenes " + dir_ + "/scenes --seconds 0.2 --out " + dir_ + "/shots";
        for (const auto& [name, effects] : scenes) {
            std::ofstream(dir_ + "/scenes/" + name + ".json") << effectsScene(effects).dump();
            command += " --scene " + name;
        }
        output_ = runCommand(command, status_);
        for (const std::string& line : splitLines(output_)) {
            const json report = json::parse(line, nullptr, false);
            if (report.is_object() && report.contains("scene")) reports_[report["scene"]] = report;
        }
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void SetUp() override {
        if (dir_.empty()) GTEST_SKIP() << "no DISPLAY and no xvfb-run: install the xvfb package";
        ASSERT_EQ(status_, 0) << output_;
    }

    static std::vector<std::string> splitLines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    static Picture shot(const std::string& scene) {
        EXPECT_TRUE(reports_.count(scene)) << output_;
        return reports_.count(scene) ? loadPicture(reports_[scene]["png"].get<std::string>()) : Picture{};
    }
    static int drawCalls(const std::string& scene) { return reports_[scene]["draw_calls"].get<int>(); }

    static inline std::string dir_, output_;
    static inline int status_ = -1;
    static inline std::map<std::string, json> reports_;
};

int largestDifference(const Picture& a, const Picture& b) {
    int most = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i)
        most = std::max(most, std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i])));
    return most;
}

bool outlineColoured(const unsigned char* p) {
    return p[0] > p[2] + 60 && p[1] > p[2] + 40;
}

TEST_F(CameraEffects, WhileAimingTheCopiedPictureLooksAsTheFullCompositeDoes) {
    const Picture plain = shot("Plain"), aiming = shot("Aiming"), whole = shot("AimingWhole");
    ASSERT_FALSE(plain.rgb.empty() || aiming.rgb.empty() || whole.rgb.empty());
    ASSERT_EQ(aiming.rgb.size(), whole.rgb.size());
    EXPECT_LE(largestDifference(aiming, whole), 2) << "the highlight and the vignette, drawn either way";
    // The middle is left as it is; the corners, where the ground shows, are darker by the
    // vignette's strength.
    EXPECT_LE(std::abs(aiming.at(640, 360)[0] - plain.at(640, 360)[0]), 1);
    const double corner = static_cast<double>(aiming.at(4, 715)[0]) / plain.at(4, 715)[0];
    EXPECT_NEAR(corner, 0.4, 0.03);
    // The outline is darkened with what is around it, as part of the picture.
    int outline = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width / 2; ++x) {
            if (!outlineColoured(plain.at(x, y))) continue;
            ++outline;
            EXPECT_LT(aiming.at(x, y)[0], plain.at(x, y)[0] - 10) << x << "," << y;
            if (::testing::Test::HasFailure()) return;
        }
    EXPECT_GT(outline, 200) << "the box's outline";
}

TEST_F(CameraEffects, AnEffectFadedToNothingChangesNoPixelAndAddsNoPass) {
    const Picture plain = shot("Plain"), faded = shot("Faded");
    ASSERT_FALSE(plain.rgb.empty() || faded.rgb.empty());
    EXPECT_EQ(largestDifference(plain, faded), 0);
    EXPECT_EQ(drawCalls("Faded"), drawCalls("Plain"));
}

}  // namespace
}  // namespace golazor::test
