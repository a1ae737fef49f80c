// The two presentation settings: the "RTX" material upgrade, and the camera's full-screen image
// effect drawn by the real renderer under a virtual display.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/prefs/preference_store.h"
#include "platform/render/renderers.h"
#include "shell/rtx_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json kitObject(const std::string& name, json material, bool upgraded) {
    json components = {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", std::move(material)}}};
    if (upgraded) components.push_back({{"type", "RTXController"}});
    return {{"name", name}, {"components", components}};
}

// Two objects share a material and only one carries the controller: with "RTX" on only that one
// turns "Standard"; with it off nothing changes, even when it is switched on after the start.
TEST(RTXControllerTest, UpgradesOnlyItsOwnObjectAndOnlyAtTheStart) {
    for (const int rtx : {1, 0}) {
        TestEngine t;
        t.prefs.setInt("RTX", rtx);
        t.engine.library().addScene("Kits",
                                    {{"objects",
                                      {kitObject("Upgraded", {{"name", "Kit"}, {"color", {1, 0, 0}}}, true),
                                       kitObject("Plain", "Kit", false)}}});
        ASSERT_TRUE(t.engine.start("Kits"));
        t.frames();
        t.prefs.setInt("RTX", 1);
        t.frames(2);
        MeshRenderer& upgraded = t.scene().find("Upgraded").get<MeshRenderer>();
        MeshRenderer& plain = t.scene().find("Plain").get<MeshRenderer>();
        EXPECT_EQ(upgraded.drawMaterial().shader, rtx ? "Standard" : "Mobile") << "RTX " << rtx;
        EXPECT_EQ(upgraded.drawMaterial().color, glm::vec4(1, 0, 0, 1));
        EXPECT_EQ(plain.drawMaterial().shader, "Mobile") << "RTX " << rtx;
        EXPECT_EQ(&plain.drawMaterial(), &plain.sharedMaterial());
    }
}

// A camera facing a flat box that fills the middle of the picture, with the image effect.
json effectScene(json box_color, json effect) {
    effect["type"] = "CustomPostProcessing";
    return {{"objects",
             {{{"name", "Main Camera"},
               {"tag", "MainCamera"},
               {"position", {0, 0, -5}},
               {"components", {{{"type", "Camera"}}, effect}}},
              {{"name", "Box"},
               {"scale", {4, 4, 1}},
               {"components",
                {{{"type", "MeshRenderer"},
                  {"mesh", "Box"},
                  {"material", {{"shader", "Unlit"}, {"color", std::move(box_color)}}}}}}}}}};
}

// The box's colour in each scene as the screenshot tool reads it, by scene name; empty when
// no picture could be drawn (no display).
std::map<std::string, std::vector<int>> shootBoxes(const std::map<std::string, json>& scenes) {
    std::map<std::string, std::vector<int>> colours;
    const char* display = std::getenv("DISPLAY");
    std::string prefix;
    if (!display || !*display) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return colours;
        prefix = "xvfb-run -a -s '-screen 0 1280x720x24' ";
    }
    const fs::path dir = fs::temp_directory_path() / ("golazor_effect_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string command = "ASAN_OPTIONS=detect_leaks=0 " + prefix + GOLAZOR_SCREENSHOT_BIN +
                          " --seconds 0.1 --width 320 --height 180 --probe Box --scenes " + dir.string() +
                          " --out " + dir.string();
    for (const auto& [name, scene] : scenes) {
        std::ofstream(dir / (name + ".json")) << scene.dump();
        command += " --scene " + name;
    }
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char line[65536];
    while (pipe && fgets(line, sizeof(line), pipe)) {
        const json report = json::parse(line, nullptr, false);
        if (report.is_object() && report.contains("probes") && report["probes"][0].contains("rgb"))
            colours[report["scene"]] = report["probes"][0]["rgb"].get<std::vector<int>>();
    }
    if (pipe) pclose(pipe);
    fs::remove_all(dir);
    return colours;
}

// The effect draws the picture through its material while enabled, a plain multiply and a pass
// that mixes the channels alike, and leaves the picture alone while disabled.
TEST(CustomPostProcessingTest, DrawsThroughItsMaterialOnlyWhileEnabled) {
    const json tint = {{"material", {{"shader", "Tint"}, {"color", {0.2, 1.0, 0.2}}}}};
    json tint_off = tint;
    tint_off["enabled"] = false;
    const auto boxes =
        shootBoxes({{"TintOn", effectScene({1, 1, 1}, tint)},
                    {"TintOff", effectScene({1, 1, 1}, tint_off)},
                    {"Gray", effectScene({1, 0, 0}, {{"material", {{"shader", "Grayscale"}}}})}});
    if (boxes.empty()) GTEST_SKIP() << "no DISPLAY and no xvfb-run: install the xvfb package";
    ASSERT_EQ(boxes.size(), 3u);
    const auto near = [](const std::vector<int>& rgb, std::vector<int> want) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(rgb[i] - want[i]) > 3) return false;
        return true;
    };
    EXPECT_TRUE(near(boxes.at("TintOn"), {51, 255, 51})) << json(boxes.at("TintOn")).dump();
    EXPECT_TRUE(near(boxes.at("TintOff"), {255, 255, 255})) << json(boxes.at("TintOff")).dump();
    EXPECT_TRUE(near(boxes.at("Gray"), {76, 76, 76})) << json(boxes.at("Gray")).dump();
}

}  // namespace
}  // namespace golazor::test
