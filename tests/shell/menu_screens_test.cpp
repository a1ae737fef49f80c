// The menu and settings screens as laid out on a 16:9 window and on a long phone screen: every
// button lies whole on screen, a touch at its middle reaches it, and the arrow keys and the
// gamepad's pad can walk to it from no focus at all.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"
#include "shell/menu_controller.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

struct Screen {
    int width;
    int height;
};
constexpr Screen kScreens[] = {{1280, 720}, {2400, 1080}};

// The buttons drawn below `root` (the whole screen when null).
std::vector<const UiNode*> buttonsOf(const UiLayout& layout, const SceneObject* root) {
    std::vector<const UiNode*> out;
    for (const UiNode& n : layout.nodes) {
        if (!n.object->tryGet<Button>()) continue;
        bool inside = root == nullptr;
        for (const SceneObject* o = n.object; o && !inside; o = o->parent()) inside = o == root;
        if (inside) out.push_back(&n);
    }
    return out;
}

// Every control the pad reaches from no focus, moving in the four directions.
std::set<const Selectable*> reachable(const UiLayout& layout) {
    const glm::vec2 directions[] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}};
    std::set<const Selectable*> seen;
    std::vector<const Selectable*> todo;
    for (glm::vec2 d : directions)
        if (const Selectable* s = neighbour(layout, nullptr, d); s && seen.insert(s).second)
            todo.push_back(s);
    while (!todo.empty()) {
        const Selectable* from = todo.back();
        todo.pop_back();
        for (glm::vec2 d : directions)
            if (const Selectable* s = neighbour(layout, from, d); s && seen.insert(s).second)
                todo.push_back(s);
    }
    return seen;
}

void expectEveryButtonReachable(const Scene& scene, const SceneObject* root, const std::string& what) {
    for (const Screen& screen : kScreens) {
        const UiLayout layout = layoutScene(scene, screen.width, screen.height);
        const std::vector<const UiNode*> buttons = buttonsOf(layout, root);
        ASSERT_FALSE(buttons.empty()) << what;
        const std::set<const Selectable*> by_pad = reachable(layout);
        for (const UiNode* n : buttons) {
            const std::string where = what + " " + n->object->name() + " at " + std::to_string(screen.width);
            const glm::vec4 r = n->rect;
            EXPECT_TRUE(r.x >= 0.0f && r.y >= 0.0f && r.x + r.z <= static_cast<float>(screen.width) &&
                        r.y + r.w <= static_cast<float>(screen.height))
                << where;
            const glm::vec2 middle(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
            EXPECT_EQ(controlAt(layout, middle), n->object->tryGet<Button>()) << where;
            EXPECT_TRUE(by_pad.contains(n->object->tryGet<Button>())) << where;
        }
    }
}

TEST(MenuScreensTest, EveryButtonOfTheMenuAndSettingsCanBeTouchedAndWalkedTo) {
    for (const char* name : {"Menu", "Config"}) {
        TestEngine t;
        ASSERT_TRUE(t.engine.start(name));
        t.frames();
        expectEveryButtonReachable(t.scene(), nullptr, name);
    }
}

// The open share panel covers the menu: its own buttons answer, to touches and to keys, and the
// mode choices under it do not.
TEST(MenuScreensTest, OpenSharePanelTakesTheTouchesOfTheMenuUnderIt) {
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Menu"));
    t.frames();
    t.scene().find("MenuController").get<MenuController>().ToggleShare(true);
    expectEveryButtonReachable(t.scene(), &t.scene().find("Share/Info"), "share panel");
    const UiLayout layout = layoutScene(t.scene(), 1280, 720);
    const glm::vec4 r = layout.find(t.scene().find("ButtonClassic"))->rect;
    EXPECT_EQ(controlAt(layout, {r.x + r.z * 0.5f, r.y + r.w * 0.5f}), nullptr);
    // Keys and pads stay on the panel too.
    const SceneObject& panel = t.scene().find("Share/Info");
    for (const Selectable* s : reachable(layout)) {
        bool inside = false;
        for (const SceneObject* o = &s->object(); o && !inside; o = o->parent()) inside = o == &panel;
        EXPECT_TRUE(inside) << s->object().name() << " is reached under the open panel";
    }
}

}  // namespace
}  // namespace golazor::test
