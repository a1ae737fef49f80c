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

bool overlap(const glm::vec4& a, const glm::vec4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

// The open share panel lies beside the menu's buttons, never over them: its own buttons and the
// menu's all answer, to touches and to keys, so the menu's exit closes it as it should.
TEST(MenuScreensTest, OpenSharePanelCoversNoneOfTheMenusButtons) {
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Menu"));
    t.frames();
    t.scene().find("MenuController").get<MenuController>().ToggleShare(true);
    expectEveryButtonReachable(t.scene(), nullptr, "menu with the share panel");
    const SceneObject& card = t.scene().find("Share/Info/Card");
    for (const Screen& screen : kScreens) {
        const UiLayout layout = layoutScene(t.scene(), screen.width, screen.height);
        const glm::vec4 panel = layout.find(card)->rect;
        for (const UiNode* n : buttonsOf(layout, nullptr)) {
            bool inside = false;
            for (const SceneObject* o = n->object; o && !inside; o = o->parent()) inside = o == &card;
            if (inside) continue;
            EXPECT_FALSE(overlap(n->rect, panel)) << n->object->name() << " under the panel";
        }
    }
    EXPECT_TRUE(t.scene().find("Share/Info/Card/ButtonShareMessage").get<Button>().focused());
}

// The back key of a phone (Escape here) and the pad's B close the panel, and only the panel; the
// menu's buttons come back with the focus on the one that opened it.
TEST(MenuScreensTest, EscapeAndPadBCloseTheSharePanel) {
    for (bool pad : {false, true}) {
        TestEngine t;
        ASSERT_TRUE(t.engine.start("Menu"));
        t.frames();
        t.scene().find("ButtonSharePanel").get<Button>().press();
        t.frames();
        ASSERT_TRUE(t.scene().tryFind("Share/Info"));
        if (pad) {
            t.input.setPadButton(PadButton::B, true);
            t.frames();
            t.input.setPadButton(PadButton::B, false);
        } else {
            t.tap(Key::Escape);
        }
        t.frames();
        EXPECT_FALSE(t.scene().tryFind("Share/Info")) << pad;
        EXPECT_FALSE(t.engine.quitRequested()) << pad;
        ASSERT_TRUE(t.scene().tryFind("ButtonSharePanel")) << pad;
        EXPECT_TRUE(t.scene().find("ButtonSharePanel").get<Button>().focused()) << pad;
    }
}

}  // namespace
}  // namespace golazor::test
