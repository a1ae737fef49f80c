// The real screens laid out from 4:3 to 21:9 and beyond, from large windows down to the smallest
// one the game allows: every control lies whole inside the window, no two controls of a screen
// overlap, and an open panel covers no control of the screen under it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/render/sdl_window.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_layout.h"
#include "shell/menu_controller.h"
#include "tests/support/ranking_table.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

struct WindowSize {
    int width;
    int height;
};

// 16:9, 4:3, 21:9, the long and the tall windows a player drags to (1280 x 400, 400 x 720: a
// desktop may not keep to the game's minimum), and the smallest window in each shape that the
// game lets a player make.
std::vector<WindowSize> windowSizes() {
    const int w = GameWindow::kMinimumWidth;
    const int h = GameWindow::kMinimumHeight;
    return {{1920, 1080}, {1280, 720}, {1024, 768}, {2560, 1080},   {1280, 400},
            {400, 720},   {w, 720},    {w, h},      {w, w * 3 / 4}, {h * 21 / 9, h}};
}

// A screen: a scene brought to one state, and the panels open on it.
struct ScreenCase {
    std::string name;
    std::string scene;
    std::function<void(TestEngine&)> prepare;
    std::vector<std::string> panels = {};
    // Controls outside the panels that stand on them by design.
    std::vector<std::string> on_panel = {};
    // A panel that covers the whole screen: only what is below it counts ("" for the whole scene).
    std::string covering = "";
    // Controls left under the panels, which take their touches.
    std::vector<std::string> beneath = {};
    // A first visit of the mode, which opens its tutorial.
    bool first_visit = false;
};

std::vector<ScreenCase> screens() {
    auto none = [](TestEngine&) {};
    auto pause = [](TestEngine& t) { t.scene().find("MenuController").get<MenuController>().TogglePause(); };
    auto after = [](const char* mode) { return [mode](TestEngine& t) { t.prefs.setString("Mode", mode); }; };
    return {
        {"menu", "Menu", none},
        {"menu with the share panel",
         "Menu",
         [](TestEngine& t) { t.scene().find("MenuController").get<MenuController>().ToggleShare(true); },
         {},
         {},
         "Share/Info"},
        {"ranking name form", "Ranking", none},
        {"ranking after a run", "Ranking", [](TestEngine& t) { showRankingTable(t, false); }},
        {"ranking from the menu", "Ranking", [](TestEngine& t) { showRankingTable(t, true); }},
        {"settings", "Config", none},
        {"stats after Classic", "Stats", after("Classic")},
        {"stats after Endless", "Stats", after("Endless")},
        {"Classic paused", "Classic", pause, {"Paused/Info"}, {"Sensitivity"}},
        {"Endless paused", "Endless", pause, {"Paused/Info"}, {"Sensitivity"}},
        {"Inferno paused", "Inferno", pause, {"Paused/Info"}, {"Sensitivity"}},
        {"Classic game over",
         "Classic",
         [](TestEngine& t) {
             t.scene().find("Gameover").child(0).setActive(true);
             // Two lines, as the end of a match writes them.
             t.scene().find("TextResult").get<Label>().text = "Time!\n3 goals";
         },
         {"Gameover/Info"},
         {},
         "",
         {"Canvas"}},
        {"house advertisement",
         "Endless",
         [](TestEngine& t) { t.scene().instantiate("HouseAd"); },
         {"HouseAd/Info"},
         {},
         "HouseAd/Info"},
        {"Classic tutorial", "Classic", none, {"TutorialController/Info"}, {}, "", {}, true},
        {"Endless tutorial", "Endless", none, {"TutorialController/Info"}, {}, "", {}, true},
        {"Inferno tutorial", "Inferno", none, {"TutorialController/Info"}, {}, "", {}, true},
    };
}

// What a player reads or touches: buttons, sliders, fields, joysticks and visible texts.
bool isControl(const UiNode& n) {
    if (n.object->tryGet<UiControl>()) return true;
    const Label* label = n.object->tryGet<Label>();
    return label && !label->text.empty() && label->color.a > 0.0f;
}

bool below(const SceneObject& object, const SceneObject& root) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

bool related(const UiNode& a, const UiNode& b) {
    return below(*a.object, *b.object) || below(*b.object, *a.object);
}

// Rectangles that share more than a hair's width.
bool overlap(const glm::vec4& a, const glm::vec4& b) {
    constexpr float kHair = 0.5f;
    return a.x + a.z > b.x + kHair && b.x + b.z > a.x + kHair && a.y + a.w > b.y + kHair &&
           b.y + b.w > a.y + kHair;
}

bool insideWindow(const glm::vec4& r, const UiLayout& layout) {
    constexpr float kHair = 0.5f;
    return r.x >= -kHair && r.y >= -kHair && r.x + r.z <= layout.width + kHair &&
           r.y + r.w <= layout.height + kHair;
}

std::string describe(const UiNode& n) {
    const glm::vec4 r = n.rect;
    return n.object->name() + " (" + std::to_string(static_cast<int>(r.x)) + ", " +
           std::to_string(static_cast<int>(r.y)) + ", " + std::to_string(static_cast<int>(r.z)) + " x " +
           std::to_string(static_cast<int>(r.w)) + ")";
}

void expectLaidOut(const UiLayout& layout, const Scene& scene, const ScreenCase& screen,
                   const std::string& where) {
    auto counts = [&](const UiNode& n) {
        if (!n.on_screen || !isControl(n)) return false;
        if (!screen.covering.empty() && !below(*n.object, scene.find(screen.covering))) return false;
        for (const std::string& path : screen.beneath)
            if (below(*n.object, scene.find(path))) return false;
        return true;
    };
    std::vector<const UiNode*> controls;
    for (const UiNode& n : layout.nodes)
        if (counts(n)) controls.push_back(&n);
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(insideWindow(controls[i]->rect, layout))
            << where << ": " << describe(*controls[i]) << " leaves the window";
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (!related(*controls[i], *controls[j])) {
                EXPECT_FALSE(overlap(controls[i]->rect, controls[j]->rect))
                    << where << ": " << describe(*controls[i]) << " overlaps " << describe(*controls[j]);
            }
    }
    for (const std::string& path : screen.panels) {
        const SceneObject* panel_object = scene.tryFind(path);
        ASSERT_NE(panel_object, nullptr) << where << ": " << path << " is not shown";
        const UiNode& panel = *layout.find(*panel_object);
        EXPECT_TRUE(insideWindow(panel.rect, layout))
            << where << ": " << describe(panel) << " leaves the window";
        for (const UiNode* c : controls) {
            bool on_panel = below(*c->object, *panel.object);
            for (const std::string& name : screen.on_panel)
                on_panel = on_panel || below(*c->object, *scene.tryFindAny(name));
            if (!on_panel) {
                EXPECT_FALSE(overlap(panel.rect, c->rect))
                    << where << ": the panel " << describe(panel) << " covers " << describe(*c);
            }
        }
    }
}

TEST(ScreenLayoutTest, EveryScreenFitsEveryWindowShapeWithoutOverlaps) {
    for (const ScreenCase& screen : screens()) {
        TestEngine t;
        // The tutorials were read before, unless told: the runs start playing.
        if (!screen.first_visit)
            for (const char* mode : {"Classic", "Endless", "Inferno"})
                t.prefs.setInt(std::string("Tutorial_") + mode, 1);
        t.prefs.setInt("Time_length", 4);
        if (screen.scene == "Stats") screen.prepare(t);
        ASSERT_TRUE(t.engine.start(screen.scene)) << screen.name;
        t.frames(2);
        if (screen.scene != "Stats") screen.prepare(t);
        t.frames();
        for (const WindowSize& size : windowSizes()) {
            const std::string where =
                screen.name + " at " + std::to_string(size.width) + "x" + std::to_string(size.height);
            expectLaidOut(layoutScene(t.scene(), size.width, size.height), t.scene(), screen, where);
        }
    }
}

}  // namespace
}  // namespace golazor::test
