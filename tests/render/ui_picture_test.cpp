// The interface as drawn by the OpenGL renderer: rounded sprites keep their corners at any
// shape, a huge label stays inside its box, and emoji come from the fallback font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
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

// An object on the default canvas (1920 x 1080 units, 1280 x 720 pixels in the picture),
// centred at `anchor` (fractions of the window) and `size` units large.
json uiObject(const std::string& name, glm::vec2 anchor, glm::vec2 size, json component) {
    return {{"name", name},
            {"components",
             {component,
              {{"type", "UiRect"},
               {"anchor_min", {anchor.x, anchor.y}},
               {"anchor_max", {anchor.x, anchor.y}},
               {"size", {size.x, size.y}}}}}};
}

json image(const std::string& sprite, float grey) {
    return {{"type", "Image"}, {"sprite", sprite}, {"color", {grey, grey, grey, 1.0}}};
}

json sceneOf(std::vector<json> objects) {
    json back = uiObject("Back", {0.5f, 0.5f}, {1920.0f, 1080.0f}, image("", 0.0f));
    objects.insert(objects.begin(), back);
    return {{"objects", objects}};
}

using test::Picture;

int grey(const Picture& p, int x, int y) {
    return p.at(x, y)[1];
}

class UiPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string prefix = displayPrefix();
        if (prefix == "-") return;
        dir_ = fs::temp_directory_path() / ("golazor_ui_pictures_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "scenes");
        fs::copy_file(fs::path(GOLAZOR_SCENE_DIR) / "materials.json", dir_ / "scenes" / "materials.json");
        // A square button of 200 pixels and a wide one of 600 x 200, side by side.
        write("Corners", sceneOf({uiObject("Square", {0.25f, 0.5f}, {300.0f, 300.0f}, image("button", 1.0f)),
                                  uiObject("Wide", {0.6f, 0.5f}, {900.0f, 300.0f}, image("button", 1.0f))}));
        // A stored text of a megabyte in a box of 400 x 200 pixels in the middle.
        std::string text;
        while (text.size() < 1'000'000) text += "the ball goes in ";
        write("LongText", sceneOf({uiObject("Text", {0.5f, 0.5f}, {600.0f, 300.0f},
                                            {{"type", "Label"}, {"text", text}, {"font_size", 36.0}})}));
        // Two opaque halves with a bare column of ten pixels between them, a see-through veil
        // over the left one. The scenes before it leave their own pixels in the picture.
        const json veil = {{"type", "Image"}, {"color", {1.0, 1.0, 1.0, 0.5}}};
        write("Backdrop", {{"objects",
                            {uiObject("Left", {0.25f, 0.5f}, {960.0f, 1080.0f}, image("", 0.2f)),
                             uiObject("Right", {965.0f / 1280.0f, 0.5f}, {945.0f, 1080.0f}, image("", 0.8f)),
                             uiObject("Veil", {0.25f, 0.5f}, {960.0f, 1080.0f}, veil)}}});
        // A white name with two emoji that the interface font lacks, on black.
        write("Emoji", sceneOf({uiObject("Name", {0.5f, 0.5f}, {900.0f, 200.0f},
                                         {{"type", "Label"},
                                          {"text", "Gol \U0001F923\U0001F3C6"},
                                          {"font_size", 96.0},
                                          {"color", {1.0, 1.0, 1.0, 1.0}}})}));
        const std::string command =
            "ASAN_OPTIONS=detect_leaks=0 " + prefix + std::string(GOLAZOR_SCREENSHOT_BIN) +
            " --seconds 0.2 --scene Corners --scene LongText --scene Backdrop --scene Emoji --scenes " +
            (dir_ / "scenes").string() + " --out " + dir_.string();
        output_ = test::runCommand(command, status_);
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void SetUp() override {
        if (dir_.empty())
            GTEST_SKIP() << "no DISPLAY and no xvfb-run: install the xvfb package to draw real pictures";
        ASSERT_EQ(status_, 0) << output_;
    }

    static void write(const std::string& scene, const json& content) {
        std::ofstream(dir_ / "scenes" / (scene + ".json")) << content.dump();
    }

    static Picture load(const std::string& scene) {
        return test::loadPicture((dir_ / (scene + ".png")).string());
    }

    static inline fs::path dir_;
    static inline std::string output_;
    static inline int status_ = -1;
};

// Each corner of the wide button, pixel for pixel, as the same corner of the square one: the
// same radius, not stretched along the long side.
TEST_F(UiPictures, AWideButtonKeepsTheCornersOfASquareOne) {
    const Picture p = load("Corners");
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    struct Box {
        int x0, y0, x1, y1;
    };
    const Box square{220, 260, 420, 460}, wide{468, 260, 1068, 460};
    constexpr int kCorner = 40;
    int differ = 0, inside = 0, outside = 0;
    for (int dy = 0; dy < kCorner; ++dy)
        for (int dx = 0; dx < kCorner; ++dx) {
            // Top left and bottom right corners, counted from the box's own corner.
            const int pairs[2][4] = {
                {square.x0 + dx, square.y0 + dy, wide.x0 + dx, wide.y0 + dy},
                {square.x1 - 1 - dx, square.y1 - 1 - dy, wide.x1 - 1 - dx, wide.y1 - 1 - dy}};
            for (const auto& q : pairs) {
                const int a = grey(p, q[0], q[1]), b = grey(p, q[2], q[3]);
                if (std::abs(a - b) > 24) ++differ;
                (a > 128 ? inside : outside)++;
            }
        }
    EXPECT_LE(differ, 8) << "pixels of the wide button's corners unlike the square one's";
    EXPECT_GT(outside, 2 * 150) << "the corners are round: their tips are clear";
    EXPECT_GT(inside, 2 * 1000);
    // The long sides are straight and filled all along.
    for (int x = wide.x0 + kCorner; x < wide.x1 - kCorner; x += 20) {
        EXPECT_GT(grey(p, x, wide.y0 + 4), 128) << x;
        EXPECT_GT(grey(p, x, wide.y1 - 5), 128) << x;
    }
}

// A megabyte of text is a few wrapped lines inside its box, ending where the box does.
TEST_F(UiPictures, AHugeLabelWrapsInsideItsBox) {
    const Picture p = load("LongText");
    ASSERT_EQ(p.width, 1280);
    const int x0 = 440, y0 = 260, x1 = 840, y1 = 460;
    int outside = 0, top = p.height, bottom = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (grey(p, x, y) < 100) continue;
            if (x < x0 - 2 || x >= x1 + 2 || y < y0 - 2 || y >= y1 + 2)
                ++outside;
            else
                top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_EQ(outside, 0) << "text drawn outside its box";
    EXPECT_GT(bottom - top, 150) << "the text fills the box in several lines";
}

// Plain quads are drawn without a texture and, when opaque, without blending; the window is
// cleared only where they leave a pixel bare. The same colours as blending a white texel gives.
TEST_F(UiPictures, PlainQuadsShowTheirColoursAndABareColumnShowsTheClear) {
    const Picture p = load("Backdrop");
    ASSERT_EQ(p.width, 1280);
    struct Probe {
        int x, y;
        int rgb[3];
    };
    // 0.2 under a white veil of one half is 0.6; the window's clear is (0.06, 0.08, 0.1).
    const Probe probes[] = {{100, 100, {153, 153, 153}},
                            {639, 700, {153, 153, 153}},
                            {645, 360, {15, 20, 26}},
                            {650, 10, {204, 204, 204}},
                            {1279, 719, {204, 204, 204}}};
    for (const Probe& probe : probes)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.at(probe.x, probe.y)[c], probe.rgb[c], 1)
                << probe.x << "," << probe.y << " channel " << c;
}

// The interface font draws a box for an emoji, white like the rest of the text; the fallback
// draws its colours.
TEST_F(UiPictures, EmojiTheInterfaceFontLacksAreDrawnInColour) {
    const Picture p = load("Emoji");
    ASSERT_EQ(p.width, 1280);
    int coloured = 0;
    for (int y = 300; y < 420; ++y)
        for (int x = 340; x < 940; ++x) {
            const unsigned char* c = p.at(x, y);
            const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
            coloured += high - low > 80;
        }
    EXPECT_GT(coloured, 200) << "no coloured pixels: the emoji were not drawn from the fallback font";
}

}  // namespace
}  // namespace golazor::test
