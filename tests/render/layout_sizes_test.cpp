// Real pictures of the menu, ranking, stats and paused Classic screens at 16:9, 4:3, 21:9 and longer:
// each button is drawn whole where the layout puts it, in its own colour, at every shape.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/ui_layout.h"
#include "shell/menu_controller.h"
#include "tests/support/display.h"
#include "tests/support/pictures.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

namespace fs = std::filesystem;

struct Size {
    int width, height;
};
// 16:9, 4:3, 21:9, and the long window where buttons once fell off the bottom.
constexpr Size kSizes[] = {{1280, 720}, {960, 720}, {1680, 720}, {1280, 400}};

// One screen to check: `scene` is both the name given to the screenshot tool and the scene the
// in-process engine starts, and `buttons` are object names looked up in that scene.
struct Screen {
    std::string scene;
    // A paused screen is paused twice, by a scripted key in the tool and by `TogglePause` in the
    // engine, so picture and layout show the same state.
    bool paused;
    std::vector<std::string> buttons;
};
const Screen kScreens[] = {
    {"Menu", false, {"ButtonClassic", "ButtonInferno", "ButtonRanking", "ButtonExit"}},
    {"Ranking", false, {"ButtonSendReady"}},
    {"Stats", false, {"ButtonTryAgain", "ButtonShare"}},
    {"Classic", true, {"ButtonHelp", "ButtonResume", "ButtonHome"}},
};

using test::Picture;
using test::runCommand;

class LayoutPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        prefix_ = displayPrefix();
        // The skip comes before `out_` is set, so no folder is made and `TearDown` has nothing to
        // remove.
        if (prefix_ == "-")
            GTEST_SKIP() << "no DISPLAY and no xvfb-run: install the xvfb package to draw real pictures";
        out_ = (fs::temp_directory_path() / ("golazor_layout_" + std::to_string(::getpid()))).string();
        fs::create_directories(out_);
        // The test sets the same three preferences on its own engine; change them together, or the
        // layout is computed for another state than the one drawn.
        std::ofstream(out_ + "/prefs.json")
            << R"({"ints": {"Tutorial_Classic": 1, "Time_length": 4}, "strings": {"Mode": "Classic"}})";
        std::ofstream(out_ + "/pause.json") << R"({"events": [{"frame": 10, "key": "Escape", "down": true},
                                                              {"frame": 11, "key": "Escape", "down": false}]})";
    }
    void TearDown() override {
        if (!out_.empty()) fs::remove_all(out_);
    }
    std::string prefix_;

    // The picture of `screen` at `size`, drawn by the real renderer.
    Picture shoot(const Screen& screen, Size size) {
        // The tool names a picture by scene alone, so each size needs a folder of its own:
        // "Menu.png" at 960x720 goes into "960x720".
        const std::string dir = out_ + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        // `prefix_` is joined directly to the binary's path, so when not empty it has to end in a
        // space.
        std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + prefix_ + GOLAZOR_SCREENSHOT_BIN +
                              " --seconds 0.5 --scene " + screen.scene + " --width " +
                              std::to_string(size.width) + " --height " + std::to_string(size.height) +
                              " --prefs " + out_ + "/prefs.json" + " --out " + dir;
        if (screen.paused) command += " --script " + out_ + "/pause.json";
        int status = -1;
        const std::string output = runCommand(command, status);
        // A fatal ASSERT can't be used in a function that returns a value; the caller's width
        // check stops the test instead.
        EXPECT_EQ(status, 0) << output;
        return test::loadPicture(dir + "/" + screen.scene + ".png");
    }

    std::string out_;
};

TEST_F(LayoutPictures, EveryButtonIsDrawnWholeWhereTheLayoutPutsItAtEveryShape) {
    for (const Screen& screen : kScreens) {
        // One engine serves all sizes of a screen, since the layout takes width and height as
        // arguments.
        TestEngine t;
        t.prefs.setInt("Tutorial_Classic", 1);
        t.prefs.setInt("Time_length", 4);
        t.prefs.setString("Mode", "Classic");
        ASSERT_TRUE(t.engine.start(screen.scene));
        t.frames(2);
        if (screen.paused) t.scene().find("MenuController").get<MenuController>().TogglePause();
        for (const Size size : kSizes) {
            const Picture picture = shoot(screen, size);
            ASSERT_EQ(picture.width, size.width) << screen.scene;
            const UiLayout layout = layoutScene(t.scene(), size.width, size.height);
            for (const std::string& name : screen.buttons) {
                const SceneObject& button = t.scene().find(name);
                const glm::vec4 r = layout.find(button)->rect;
                const std::string where = screen.scene + " " + name + " at " + std::to_string(size.width) +
                                          "x" + std::to_string(size.height);
                // Fatal, because the pixel reads below rely on the rectangle (x, y, width, height)
                // lying inside the picture.
                ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.z <= size.width && r.y + r.w <= size.height)
                    << where;
                // Near both ends of the button, clear of its text and its rounded corners.
                const glm::vec4 colour = button.get<Image>().color * 255.0f;
                // A button at x 100, y 50, 200 wide and 40 high is sampled at (120, 70) and (280,
                // 70).
                for (const float along : {0.1f, 0.9f}) {
                    const unsigned char* px =
                        picture.at(static_cast<int>(r.x + r.z * along), static_cast<int>(r.y + r.w * 0.5f));
                    // Alpha is not compared. The tolerance is in steps of 255: a channel of 0.5
                    // becomes 127.5 and accepts 88 to 167.
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(px[c], colour[c], 40.0f) << where << " channel " << c;
                }
            }
        }
    }
}

}  // namespace
}  // namespace golazor::test
