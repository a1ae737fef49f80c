// Screen widgets played through the real engine: placement on a scaling canvas, what is drawn,
// fingers and the mouse, key and gamepad focus, text input.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/controller.h"
#include "platform/core/registry.h"
#include "platform/data/scene_library.h"
#include "platform/device/notice.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"
#include "tests/support/test_engine.h"

namespace golazor::test {

/// Records what the controls of the test scenes call.
class UiProbe : public Controller {
  public:
    // Kept in the order the actions ran. Tests compare the whole list, so a missing, extra or
    // reordered call fails them.
    std::vector<std::string> calls;
    void Click(const std::string& what) { calls.push_back(what); }
    // std::to_string writes a float with six decimals, so 0.5 is recorded as "value 0.500000", the
    // form the slider test compares with.
    void Value(float v) { calls.push_back("value " + std::to_string(v)); }
    void Name(const std::string& text) { calls.push_back("name " + text); }
};

// The scenes are JSON and name the component and its actions as strings, so these names must match
// the "type" and "action" entries built below.
GOLAZOR_REGISTER(UiProbe) {
    type.action("Click", &UiProbe::Click).action("Value", &UiProbe::Value).action("Name", &UiProbe::Name);
}

namespace {

using nlohmann::json;

// Binds a fixed argument: the probe receives the text written here. The bindings to Value and Name
// set "dynamic" instead and get the control's current value or text.
json click(const std::string& what) {
    return {{"target", "Probe"}, {"type", "UiProbe"}, {"action", "Click"}, {"arg", what}};
}

// A control of w x h canvas units whose centre is (x, y) from the middle of a 1920 x 1080 canvas.
json placed(const std::string& name, float x, float y, float w, float h, json components,
            json children = json::array()) {
    // The rectangle goes in last, after the caller's components. With one component passed it
    // lands at index 1, where the canvas test edits its anchors and pivot.
    components.push_back({{"type", "UiRect"}, {"size", {w, h}}});
    return {{"name", name}, {"position", {x, y, 0}}, {"components", components}, {"children", children}};
}

// The button reports its own name when clicked, so the entries of calls() read as button names.
// Its Label sits on a child called "Text", which gives the button two things to draw: its image,
// then its text.
json button(const std::string& name, float x, float y, bool navigable = true) {
    return placed(name, x, y, 200, 100,
                  json::array({{{"type", "Image"}, {"color", {0.2, 0.4, 0.6, 1.0}}},
                               {{"type", "Button"}, {"navigable", navigable}, {"on_click", {click(name)}}}}),
                  json::array({{{"name", "Text"}, {"components", {{{"type", "Label"}, {"text", name}}}}}}));
}

// Base of the screen tests. The window is half the 1920 x 1080 reference, so a canvas unit is half
// a pixel: a control placed at (x, y) has its centre at pixel (480 + x/2, 270 - y/2). Canvas y
// grows upwards, window y downwards.
class UiTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    // The canvas holds the controls; "Probe" records their calls.
    void start(json controls) {
        // The read-only bar test calls this once per case under the same scene name, so adding a
        // scene again has to replace the earlier one.
        json scene = {{"objects",
                       {{{"name", "Probe"}, {"components", {{{"type", "UiProbe"}}}}},
                        {{"name", "Canvas"},
                         {"components", {{{"type", "Canvas"}, {"reference_size", {1920, 1080}}}}},
                         {"children", controls}}}}};
        t.engine.library().addScene("Ui", scene);
        ASSERT_TRUE(t.engine.start("Ui"));
        // Must be the size rectOf() lays out with, since the tests take the pixels they press from
        // that layout.
        ui.setWindowSize(kWidth, kHeight);
    }
    // One whole frame as the game runs it: the UI first, then the engine.
    void frame() { t.frames(); }
    // The key is down for one frame and is let go after it, with no frame in between when the same
    // key is tapped again. That second tap must still count as a new press: the input field test
    // deletes two characters this way.
    void tapKey(Key key) {
        t.input.setKey(key, true);
        frame();
        t.input.setKey(key, false);
    }
    // A reference into the live scene, so a test can also clear the list between two parts.
    std::vector<std::string>& calls() { return t.scene().find("Probe").get<UiProbe>().calls; }
    // Also reaches inactive objects, which is how a test shows a hidden one. The path must match
    // something, as the result is dereferenced as it comes.
    SceneObject& object(const std::string& path) { return *t.scene().tryFindAny(path); }
    // Lays the scene out afresh on each call, so it follows objects that were moved or hidden
    // since. The result is x, y, width and height in window pixels from the top left; an object
    // with no place in the layout gives -1 in all four.
    glm::vec4 rectOf(const std::string& path) {
        const UiLayout layout = layoutScene(t.scene(), kWidth, kHeight);
        const UiNode* n = layout.find(object(path));
        return n ? n->rect : glm::vec4(-1.0f);
    }
    // For an object with no place in the layout this gives (-1.5, -1.5), which is outside the
    // window, so a press there lands on no control.
    glm::vec2 centerOf(const std::string& path) {
        const glm::vec4 r = rectOf(path);
        return glm::vec2(r.x + r.z / 2, r.y + r.w / 2);
    }
    // An empty string means that nothing has the focus.
    std::string focusName() {
        Selectable* s = focusedControl(t.scene());
        return s ? s->object().name() : "";
    }

    // Declared before the reference below, which binds to a member of it: members are initialised
    // in the order they are declared.
    test::TestEngine t;
    UiSystem& ui = t.ui;
};

TEST_F(UiTest, CanvasScalesAnchorsAndPivotsToAnyWindow) {
    // The position counts from the anchor, here the canvas's top left corner, to the pivot, here
    // the centre. At full size the left edge is 150 - 100 = 50 and the top edge 80 - 50 = 30.
    json corner = placed("Corner", 150, -80, 200, 100, json::array({{{"type", "Image"}}}));
    corner["components"][1]["anchor_min"] = {0, 1};
    corner["components"][1]["anchor_max"] = {0, 1};
    corner["components"][1]["pivot"] = {0.5, 0.5};
    json bar = placed("Bar", 0, 40, 0, 80, json::array({{{"type", "Image"}}}));
    bar["components"][1]["anchor_min"] = {0, 0};
    // Anchors at 0 and 1 span the canvas's width, and the size's width is added to that span, so a
    // width of 0 means exactly as wide as the canvas. The bottom pivot at 40 units and the height
    // of 80 put the top edge 120 units above the bottom.
    bar["components"][1]["anchor_max"] = {1, 0};
    bar["components"][1]["pivot"] = {0.5, 0};
    start({corner, bar});

    struct Case {
        int width, height;
        glm::vec4 corner, bar;
    };
    // At half the reference size everything halves; a wider or a taller window scales by the
    // smaller ratio, keeps the corner at the corner and stretches the bar.
    const Case cases[] = {
        {960, 540, {25, 15, 100, 50}, {0, 540 - 60, 960, 40}},
        {1920, 1080, {50, 30, 200, 100}, {0, 1080 - 120, 1920, 80}},
        {1920, 540, {25, 15, 100, 50}, {0, 540 - 60, 1920, 40}},
        {960, 1080, {25, 15, 100, 50}, {0, 1080 - 60, 960, 40}},
    };
    // For 960 x 1080 the ratios are 0.5 and 1, so the scale is 0.5: the bar's top is at 1080 - 120
    // * 0.5 = 1020 and its height is 40. Scaling by the larger ratio would push the corner control
    // to (50, 30).
    for (const Case& c : cases) {
        const UiLayout layout = layoutScene(t.scene(), c.width, c.height);
        const glm::vec4 got_corner = layout.find(object("Corner"))->rect;
        const glm::vec4 got_bar = layout.find(object("Bar"))->rect;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got_corner[i], c.corner[i], 0.01f) << c.width << "x" << c.height << " corner " << i;
            EXPECT_NEAR(got_bar[i], c.bar[i], 0.01f) << c.width << "x" << c.height << " bar " << i;
        }
    }
}

TEST_F(UiTest, DrawListShowsWhatTheLookUpsReadBack) {
    start({button("ButtonPlay", 0, 0)});
    // A look-up path may start below the root: this object is under "Canvas", which the next
    // look-up spells out.
    SceneObject& text = t.scene().find("ButtonPlay/Text");
    text.get<Label>().text = "Jugar \xE2\x9C\xB8\nPlay \xE2\x9A\xBD";
    t.scene().find("Canvas/ButtonPlay").get<Image>().color = glm::vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f);

    const UiDrawList list = buildUiDrawList(t.scene(), kWidth, kHeight);
    // One quad for the image and one text for the label; the Button component adds nothing of its
    // own. The parent comes before its child, so the text lies over the quad.
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].kind, UiDrawItem::Kind::Quad);
    EXPECT_EQ(list.items[0].color, glm::vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f));
    // 200 x 100 units make 100 x 50 pixels around the window's centre (480, 270), hence 480 - 50
    // and 270 - 25.
    EXPECT_EQ(list.items[0].rect, glm::vec4(430, 245, 100, 50));
    EXPECT_EQ(list.items[1].kind, UiDrawItem::Kind::Text);
    // The line break and the multi-byte characters arrive unchanged in a single item.
    EXPECT_EQ(list.items[1].text, "Jugar \xE2\x9C\xB8\nPlay \xE2\x9A\xBD");
    // The label names no font size, so this is the default one as it comes out in a half-size
    // window.
    EXPECT_FLOAT_EQ(list.items[1].font_px, 18.0f);
}

TEST_F(UiTest, AnObjectMovedFarOffScreenIsHiddenButStaysActive) {
    json panel = placed("Sensitivity", 0, 0, 600, 200, json::array({{{"type", "Image"}}}),
                        json::array({placed("SliderSensitivity", 0, 0, 400, 60,
                                            json::array({{{"type", "Slider"}, {"value", 0.5}}}))}));
    start({panel});
    SceneObject& sensitivity = t.scene().find("Sensitivity");
    const glm::vec3 shown = sensitivity.position();
    // Only the height changes, and the old position is kept to bring the panel back below.
    sensitivity.setPosition(glm::vec3(shown.x, -10000.0f, shown.z));

    EXPECT_TRUE(buildUiDrawList(t.scene(), kWidth, kHeight).items.empty());
    // tryFind still sees the child: being off the screen is not the same as being inactive.
    EXPECT_NE(t.scene().tryFind("Sensitivity/SliderSensitivity"), nullptr);
    ui.pointerDown(0, glm::vec2(kWidth / 2.0f + 50.0f, kHeight / 2.0f));
    frame();
    EXPECT_FLOAT_EQ(t.scene().find("SliderSensitivity").get<Slider>().value, 0.5f);

    sensitivity.setPosition(shown);
    // The panel's own quad and three items for the slider.
    EXPECT_EQ(buildUiDrawList(t.scene(), kWidth, kHeight).items.size(), 4u);
}

TEST_F(UiTest, ArrowsAndDpadMoveTheFocusEnterAndAPress) {
    // A 2 x 2 grid, and a touch-only control that navigation skips.
    start({button("TopLeft", -300, 200), button("TopRight", 300, 200), button("BottomLeft", -300, -200),
           button("BottomRight", 300, -200), button("Touch", 0, 0, false)});
    tapKey(Key::Down);
    EXPECT_EQ(focusName(), "TopLeft") << "with no focus the first control takes it";

    // Each step carries both a key and the matching pad button, and use_pad picks the one to
    // press, so both devices are held to the same moves.
    struct Step {
        Key key;
        PadButton pad;
        bool use_pad;
        const char* focus;
    };
    // Left and Right read the controls row by row; Up and Down go straight up or down.
    const Step steps[] = {
        {Key::Right, PadButton::DpadRight, false, "TopRight"},
        {Key::Right, PadButton::DpadRight, true, "BottomLeft"},  // on to the next row
        {Key::Right, PadButton::DpadRight, false, "BottomRight"},
        {Key::Right, PadButton::DpadRight, false, "BottomRight"},  // nothing after the last
        {Key::Up, PadButton::DpadUp, true, "TopRight"},
        {Key::Left, PadButton::DpadLeft, false, "TopLeft"},
        {Key::Left, PadButton::DpadLeft, true, "TopLeft"},  // nothing before the first
        {Key::Down, PadButton::DpadDown, true, "BottomLeft"},
        {Key::Left, PadButton::DpadLeft, false, "TopRight"},  // back to the row above
        {Key::Up, PadButton::DpadUp, false, "TopRight"},      // nothing above
        {Key::Left, PadButton::DpadLeft, false, "TopLeft"},
    };
    // The "Touch" button lies between the two rows. If navigation did not skip it, Right from
    // TopRight would stop there instead of going on to BottomLeft.
    for (const Step& s : steps) {
        if (s.use_pad) {
            t.input.setPadButton(s.pad, true);
            frame();
            t.input.setPadButton(s.pad, false);
        } else {
            tapKey(s.key);
        }
        EXPECT_EQ(focusName(), s.focus);
    }
    // Return and the pad's A each press the focused button, hence two equal calls.
    tapKey(Key::Return);
    t.input.setPadButton(PadButton::A, true);
    frame();
    EXPECT_EQ(calls(), (std::vector<std::string>{"TopLeft", "TopLeft"}));

    // The focus is visible: a frame around the focused control, drawn last.
    const UiDrawList list = buildUiDrawList(t.scene(), kWidth, kHeight);
    ASSERT_FALSE(list.items.empty());
    EXPECT_EQ(list.items.back().kind, UiDrawItem::Kind::Outline);
    EXPECT_EQ(list.items.back().rect, rectOf("TopLeft"));

    // Set and cleared by the game; a hidden control takes no Enter.
    setFocusedControl(t.scene().find("BottomRight"));
    // The focus was given to this button while it was active. The count of two below shows that
    // Return did not reach it once hidden.
    object("BottomRight").setActive(false);
    tapKey(Key::Return);
    EXPECT_EQ(calls().size(), 2u);
    clearFocusedControl(t.scene());
    EXPECT_EQ(focusedControl(t.scene()), nullptr);
    // The probe has no control to focus, and asking for it is an error rather than a silent
    // clearing of the focus.
    EXPECT_THROW(setFocusedControl(t.scene().find("Probe")), LookupError);
}

TEST_F(UiTest, JoysticksFollowTheirFingersWhileAnotherFingerPresses) {
    json fixed = placed("FixedJoystick", -600, -200, 400, 400, json::array({{{"type", "Joystick"}}}));
    json zone = placed("FloatingJoystick", -480, 0, 960, 1080,
                       json::array({{{"type", "Joystick"}, {"floating", true}, {"base_size", 260}}}));
    // The fixed stick's square lies inside the floating one's zone, which covers the left half of
    // the canvas. The zone comes first so that the fixed stick is above it and gets the touches on
    // its own square.
    start({zone, fixed, button("ButtonJump", 700, -300)});
    Joystick& stick = object("FixedJoystick").get<Joystick>();
    Joystick& floating = object("FloatingJoystick").get<Joystick>();
    const glm::vec2 c = centerOf("FixedJoystick");
    // The ring is 260 canvas units across: 65 pixels of travel at this window size.
    const float travel = 65.0f;

    // Half the travel to the right reads 0.5. The finger stays down while a second one presses the
    // button.
    ui.pointerDown(1, c + glm::vec2(travel * 0.5f, 0.0f));
    ui.pointerDown(2, centerOf("ButtonJump"));
    frame();
    EXPECT_FLOAT_EQ(stick.horizontal, 0.5f);
    EXPECT_FLOAT_EQ(stick.vertical, 0.0f);

    // Dragging up and far beyond the ring: a unit vector, screen up is positive.
    ui.pointerMove(1, c + glm::vec2(0.0f, -3.0f * travel));
    ui.pointerUp(2, centerOf("ButtonJump"));
    frame();
    EXPECT_FLOAT_EQ(stick.horizontal, 0.0f);
    EXPECT_FLOAT_EQ(stick.vertical, 1.0f);
    // The button acts on the release of finger 2, even though finger 1 is still dragging.
    EXPECT_EQ(calls(), (std::vector<std::string>{"ButtonJump"}));

    // The offset is (-78, 104) pixels, 130 long and so twice the travel. It is cut to length 1 in
    // the same direction, (-0.6, 0.8), and the vertical part changes sign because window y grows
    // downwards.
    ui.pointerMove(1, c + glm::vec2(-3.0f, 4.0f) * (travel / 5.0f) * 2.0f);
    frame();
    EXPECT_NEAR(stick.horizontal, -0.6f, 1e-5f);
    EXPECT_NEAR(stick.vertical, -0.8f, 1e-5f);

    // The floating one appears where the finger lands, and reads 0 there.
    const glm::vec2 landing(120.0f, 200.0f);
    // This point is in the floating zone but above the fixed stick, whose square starts at y =
    // 270.
    ui.pointerDown(3, landing);
    frame();
    EXPECT_TRUE(floating.held());
    EXPECT_EQ(floating.touchCenter(), landing);
    EXPECT_FLOAT_EQ(floating.horizontal, 0.0f);
    ui.pointerMove(3, landing + glm::vec2(-travel, 0.0f));
    frame();
    EXPECT_FLOAT_EQ(floating.horizontal, -1.0f);
    // Finger 1 has not moved since its last reading, so the fixed stick must keep it.
    EXPECT_NEAR(stick.horizontal, -0.6f, 1e-5f) << "one finger never moves the other stick";

    ui.pointerUp(1, c);
    ui.pointerUp(3, landing);
    frame();
    EXPECT_EQ(glm::vec2(stick.horizontal, stick.vertical), glm::vec2(0.0f));
    EXPECT_EQ(glm::vec2(floating.horizontal, floating.vertical), glm::vec2(0.0f));
    EXPECT_FALSE(floating.held());
}

TEST_F(UiTest, HidingAHeldJoystickReleasesIt) {
    start({placed("FixedJoystick", 0, 0, 400, 400, json::array({{{"type", "Joystick"}}}))});
    Joystick& stick = object("FixedJoystick").get<Joystick>();
    ui.pointerDown(UiSystem::kMousePointer, centerOf("FixedJoystick") + glm::vec2(30.0f, 0.0f));
    frame();
    ASSERT_GT(stick.horizontal, 0.0f);
    // No pointerUp and no frame follow: the stick has to let go within setActive itself, or a
    // hidden stick would go on reading its last push.
    object("FixedJoystick").setActive(false);
    EXPECT_EQ(stick.horizontal, 0.0f);
    EXPECT_FALSE(stick.held());
}

TEST_F(UiTest, ClicksNeedPressAndReleaseOnTheButtonAndPanelsBlockThem) {
    json backdrop = placed("Backdrop", 0, 0, 1920, 1080, json::array({{{"type", "Image"}}}));
    // Hidden at first so the opening clicks reach the button. It comes later in the canvas and
    // covers it whole, so once shown it lies over the button.
    backdrop["active"] = false;
    start({button("ButtonOk", 0, 0), backdrop});
    const glm::vec2 ok = centerOf("ButtonOk");

    // Four events arrive before a single frame, and they must be taken one by one. The first
    // release is 200 pixels below a button that reaches only 25 from its centre, so the first pair
    // is no click and the second is one.
    ui.pointerDown(UiSystem::kMousePointer, ok);
    ui.pointerUp(UiSystem::kMousePointer, ok + glm::vec2(0.0f, 200.0f));
    ui.pointerDown(UiSystem::kMousePointer, ok);
    ui.pointerUp(UiSystem::kMousePointer, ok);
    frame();
    EXPECT_EQ(calls(), (std::vector<std::string>{"ButtonOk"}));

    object("Backdrop").setActive(true);
    ui.pointerDown(UiSystem::kMousePointer, ok);
    ui.pointerUp(UiSystem::kMousePointer, ok);
    object("ButtonOk").get<Button>().interactable = false;
    frame();
    EXPECT_EQ(calls().size(), 1u);
}

// The shape of a playing scene: the game-over panel comes first in the tree, the match's own
// controls after it, on a canvas drawn below the panels; the floating joystick's zone covers the
// left half of the screen and so the panel's left button.
class UiPanelTest : public UiTest {
  protected:
    // Runs before each test's body, so the tests of this fixture use the scene without calling
    // start(). ButtonStats has its centre at pixel (315, 395), inside the joystick's zone, which
    // spans x from 0 to 480.
    void SetUp() override {
        json panel =
            placed("Info", 0, 0, 1000, 700,
                   json::array({{{"type", "Panel"}}, {{"type", "Image"}, {"color", {0, 0, 0, 0.9}}}}),
                   json::array({button("ButtonStats", -330, -250), button("ButtonRestart", 0, -250),
                                button("ButtonHome", 330, -250)}));
        json gameover = {{"name", "Gameover"}, {"children", {panel}}};
        json zone = placed("FloatingJoystick", -480, 0, 960, 1080,
                           json::array({{{"type", "Joystick"}, {"floating", true}}}));
        // A canvas nested in the outer one. Its sort order of -1 places it below the panel
        // although it comes later in the tree.
        json controls = {
            {"name", "Controls"},
            {"components", {{{"type", "Canvas"}, {"sort_order", -1}}}},
            {"children", {zone, button("ButtonAction", 800, -400, false), button("ButtonCamera", 800, 400)}}};
        start({gameover, controls});
    }
    // Hides the JSON helper of the same name inside this class. The frame runs after the release,
    // so calls() is up to date on return.
    void click(glm::vec2 at) {
        ui.pointerDown(UiSystem::kMousePointer, at);
        ui.pointerUp(UiSystem::kMousePointer, at);
        frame();
    }
};

TEST_F(UiPanelTest, AnOpenPanelTakesEveryTouchFromTheControlsBelowIt) {
    // ButtonStats is the telling one, as the joystick's zone covers the same pixels.
    for (const char* name : {"ButtonStats", "ButtonRestart", "ButtonHome"}) {
        click(centerOf(name));
        EXPECT_EQ(calls().back(), name);
    }
    // The panel's buttons are drawn over the match's controls, whatever the tree order.
    const UiLayout layout = layoutScene(t.scene(), kWidth, kHeight);
    // Nodes are kept in drawing order, so a smaller index means drawn earlier and lying lower. The
    // address difference turns a found node into its index.
    EXPECT_LT(layout.find(object("FloatingJoystick")) - layout.nodes.data(),
              layout.find(object("ButtonStats")) - layout.nodes.data());
    // A node names its parent by index into the same array, not by pointer.
    EXPECT_EQ(layout.find(object("ButtonStats"))->parent, layout.find(object("Info")) - layout.nodes.data());

    // Outside the panel too: the action button, the camera button, the joystick's zone.
    calls().clear();
    // Both buttons and the point (40, 40) lie outside the panel's rectangle, which runs from (230,
    // 95) to (730, 445). An open panel blocks the screen around it as well.
    for (const char* name : {"ButtonAction", "ButtonCamera"}) click(centerOf(name));
    ui.pointerDown(1, glm::vec2(40.0f, 40.0f));
    frame();
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(object("FloatingJoystick").get<Joystick>().held());
    ui.pointerUp(1, glm::vec2(40.0f, 40.0f));

    // The same click as before now gets through, which shows that the panel was what held it back.
    object("Gameover/Info").setActive(false);
    click(centerOf("ButtonAction"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"ButtonAction"}));
}

TEST_F(UiPanelTest, KeysReachEveryControlOfTheOpenPanelInReadingOrder) {
    setFocusedControl(object("ButtonRestart"));
    // Left on the first button and Right on the last leave the focus in place. Up stays on
    // ButtonHome too, although ButtonCamera, a navigable button, is higher on the screen but under
    // the panel.
    const std::pair<Key, const char*> steps[] = {{Key::Left, "ButtonStats"},    {Key::Left, "ButtonStats"},
                                                 {Key::Right, "ButtonRestart"}, {Key::Right, "ButtonHome"},
                                                 {Key::Right, "ButtonHome"},    {Key::Up, "ButtonHome"}};
    for (const auto& [key, focus] : steps) {
        tapKey(key);
        EXPECT_EQ(focusName(), focus);
    }
    tapKey(Key::Return);
    EXPECT_EQ(calls(), (std::vector<std::string>{"ButtonHome"}));

    // A control under the panel keeps no reach: no Enter, no frame, and the arrows start on the panel.
    setFocusedControl(object("ButtonCamera"));
    tapKey(Key::Return);
    EXPECT_EQ(calls().size(), 1u);
    for (const UiDrawItem& item : buildUiDrawList(t.scene(), kWidth, kHeight).items)
        EXPECT_NE(item.kind, UiDrawItem::Kind::Outline);
    // The arrow does not move on from ButtonCamera: it starts over, at the first button of the
    // panel.
    tapKey(Key::Down);
    EXPECT_EQ(focusName(), "ButtonStats");
}

TEST_F(UiPanelTest, TheMouseHoverFocusesTheButtonUnderIt) {
    ui.pointerMove(UiSystem::kMousePointer, centerOf("ButtonHome"));
    frame();
    EXPECT_EQ(focusName(), "ButtonHome");
    // A finger does not hover, and nothing under the panel takes the focus.
    ui.pointerMove(2, centerOf("ButtonStats"));
    // The mouse is over a covered button now, and the focus neither goes there nor is lost.
    ui.pointerMove(UiSystem::kMousePointer, centerOf("ButtonCamera"));
    frame();
    EXPECT_EQ(focusName(), "ButtonHome");
    // A focus gained by hovering is the same one the keys use, so Return presses that button.
    tapKey(Key::Return);
    EXPECT_EQ(calls(), (std::vector<std::string>{"ButtonHome"}));
}

TEST_F(UiTest, SliderFollowsTheFingerAndTheFocusedArrows) {
    json slider = placed(
        "Slider", 0, 0, 800, 60,
        json::array(
            {{{"type", "Slider"},
              {"min_value", 0.0},
              {"max_value", 2.0},
              {"value", 1.0},
              {"on_value_changed",
               {{{"target", "Probe"}, {"type", "UiProbe"}, {"action", "Value"}, {"dynamic", true}}}}}}));
    start({slider});
    Slider& s = object("Slider").get<Slider>();
    const glm::vec4 r = rectOf("Slider");
    // A quarter along a range of 0 to 2 is 0.5. The press sets the value at once, with no drag
    // needed.
    ui.pointerDown(4, glm::vec2(r.x + r.z * 0.25f, r.y + 10.0f));
    // Past the right end the value stops at the maximum of 2. The release at the same spot changes
    // nothing, so the action is called twice and not three times.
    ui.pointerMove(4, glm::vec2(r.x + r.z * 2.0f, r.y));
    ui.pointerUp(4, glm::vec2(r.x + r.z * 2.0f, r.y));
    frame();
    EXPECT_FLOAT_EQ(s.value, 2.0f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"value 0.500000", "value 2.000000"}));

    setFocusedControl(object("Slider"));
    // One step is a tenth of the range: 2.0 - 0.2 = 1.8. On a slider Left changes the value and
    // leaves the focus where it is.
    tapKey(Key::Left);
    EXPECT_FLOAT_EQ(s.value, 1.8f);
    EXPECT_EQ(focusName(), "Slider");
}

// A bar that shows a value (a boss's life, the distance run) over a button: the only thing that
// moves it is the game. Keys, the pad, the mouse and fingers never focus or move it, and a touch
// on it reaches the button below, as a touch on a picture does.
TEST_F(UiTest, AReadOnlyBarIsNeverFocusedNorMovedByThePlayer) {
    const json changed = {{"target", "Probe"}, {"type", "UiProbe"}, {"action", "Value"}, {"dynamic", true}};
    struct Case {
        const char* what;
        json slider;
        bool takes_input;
    };
    // The first two cases must behave alike: a slider with nothing bound to its changes is as
    // closed to the player as one marked read-only.
    const Case cases[] = {
        {"no bound action", {{"type", "Slider"}, {"value", 1.0}}, false},
        {"marked read-only",
         {{"type", "Slider"}, {"value", 1.0}, {"read_only", true}, {"on_value_changed", {changed}}},
         false},
        {"a player's slider", {{"type", "Slider"}, {"value", 1.0}, {"on_value_changed", {changed}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bar comes after the button and crosses its middle, so a press at the bar's centre
        // lands on both and shows which one takes it.
        start({button("Below", 0, 0), placed("Bar", 0, 0, 800, 60, json::array({c.slider}))});
        Slider& bar = object("Bar").get<Slider>();

        tapKey(Key::Right);
        EXPECT_EQ(focusName(), c.takes_input ? "Bar" : "Below") << "the first arrow with nothing focused";
        // Without this the focus left by the arrow would already satisfy the mouse check that
        // follows.
        clearFocusedControl(t.scene());
        ui.pointerMove(UiSystem::kMousePointer, centerOf("Bar"));
        frame();
        EXPECT_EQ(focusName(), c.takes_input ? "Bar" : "Below") << "the mouse over it";

        // Focused by the game's code, it still takes no arrow, d-pad or Enter.
        setFocusedControl(object("Bar"));
        // One step by key and one by d-pad, each a tenth of the range, take the player's slider
        // from 1.0 to 0.8.
        tapKey(Key::Left);
        t.input.setPadButton(PadButton::DpadLeft, true);
        frame();
        t.input.setPadButton(PadButton::DpadLeft, false);
        EXPECT_FLOAT_EQ(bar.value, c.takes_input ? 0.8f : 1.0f) << "two steps left";

        ui.pointerDown(3, centerOf("Bar"));
        ui.pointerUp(3, centerOf("Bar"));
        frame();
        EXPECT_FLOAT_EQ(bar.value, c.takes_input ? 0.5f : 1.0f) << "a finger on its middle";
        // The list may still be empty here, and back() must not be called on an empty vector. For
        // the player's slider the last entry is a "value" call instead.
        const bool clicked = !calls().empty() && calls().back() == "Below";
        EXPECT_EQ(clicked, !c.takes_input) << "the touch reaches the button below";
    }
}

TEST_F(UiTest, InputFieldTypesIntoItsLabelAndSubmitsOnEnter) {
    json field =
        placed("InputUsername", 0, 0, 600, 100,
               json::array(
                   {{{"type", "InputField"},
                     {"character_limit", 6},
                     {"placeholder", "Name"},
                     {"text_label", "Canvas/InputUsername/TextUsernameInput"},
                     {"on_end_edit",
                      {{{"target", "Probe"}, {"type", "UiProbe"}, {"action", "Name"}, {"dynamic", true}}}}}}),
               json::array({{{"name", "TextUsernameInput"}, {"components", {{{"type", "Label"}}}}}}));
    start({field});
    const UiDrawList empty = buildUiDrawList(t.scene(), kWidth, kHeight);
    // The field has no image and its label is still empty, so the placeholder is the one thing
    // drawn.
    ASSERT_EQ(empty.items.size(), 1u);
    EXPECT_EQ(empty.items[0].text, "Name");

    // Typed text goes to the focused field, so the click has to come first, even within the same
    // frame.
    ui.pointerDown(UiSystem::kMousePointer, centerOf("InputUsername"));
    ui.pointerUp(UiSystem::kMousePointer, centerOf("InputUsername"));
    ui.textInput("Pe\xC3\xB1");
    // The "a" could not follow \xB1 in one literal, where it would be read as another hex digit.
    ui.textInput("a\n ");
    frame();
    EXPECT_EQ(focusName(), "InputUsername");
    // Two deletions must end at the three characters typed first. Besides the "a", then, just one
    // of the line break and the space was kept.
    tapKey(Key::Backspace);
    tapKey(Key::Backspace);
    EXPECT_EQ(t.label("InputUsername/TextUsernameInput"), "Pe\xC3\xB1");
    // Three characters are there already, so three of these six fit. The limit counts characters,
    // not bytes: the result has six characters in seven bytes.
    ui.textInput("olazos");
    frame();
    EXPECT_EQ(t.label("InputUsername/TextUsernameInput"), "Pe\xC3\xB1ola") << "six characters at most";
    // Return ends the edit and hands the whole text to the bound action, once.
    tapKey(Key::Return);
    EXPECT_EQ(calls(), (std::vector<std::string>{"name Pe\xC3\xB1ola"}));
}

TEST_F(UiTest, ANoticeShowsOverTheSceneUntilItExpires) {
    start(json::array());
    Notice::show("Copied to the clipboard", 60.0f);
    const UiDrawList list = buildUiDrawList(t.scene(), kWidth, kHeight);
    ASSERT_FALSE(list.items.empty());
    EXPECT_EQ(list.items.back().text, "Copied to the clipboard");
    // A second notice replaces the first, which had a minute to run, and a duration of 0 is over
    // by the next draw. The scene has no controls, so an empty list means that no notice is left.
    Notice::show("Gone", 0.0f);
    EXPECT_TRUE(buildUiDrawList(t.scene(), kWidth, kHeight).items.empty());
}

}  // namespace
}  // namespace golazor::test
