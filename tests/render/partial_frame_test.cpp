// A focus move over a still screen redraws and shows only the part of the window it changes, and
// the window then shows exactly what drawing everything would: in a real window, with a box
// behind two buttons and with the buttons alone.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/render/gl_renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/ui/ui_draw_list.h"
#include "tests/platform/engine_fixture.h"
#include "tests/support/driver_allocations.h"

namespace golazor::test {
namespace {

using nlohmann::json;

UiDrawItem quad(glm::vec4 rect, glm::vec4 color = glm::vec4(1.0f)) {
    UiDrawItem item;
    item.rect = rect;
    item.color = color;
    return item;
}

// Reaches as the painter gives them, corners of each item's rectangle unless a case says.
std::vector<glm::vec4> reachOf(const UiDrawList& list) {
    std::vector<glm::vec4> reach;
    for (const UiDrawItem& item : list.items)
        reach.push_back({item.rect.x, item.rect.y, item.rect.x + item.rect.z, item.rect.y + item.rect.w});
    return reach;
}

TEST(ChangedArea, CoversEveryItemThatDrawsDifferently) {
    const UiDrawList base{{quad({0, 0, 100, 100}), quad({200, 200, 50, 50}), quad({400, 0, 10, 10})}};
    struct Case {
        const char* what;
        UiDrawList now;
        glm::vec4 area;
    };
    UiDrawList recoloured = base, moved = base, added = base, removed = base;
    recoloured.items[1].color = {1, 0, 0, 1};
    moved.items[2].rect = {500, 300, 10, 10};
    added.items.push_back(quad({10, 20, 30, 40}));
    removed.items.erase(removed.items.begin());
    const Case cases[] = {
        {"the same list", base, {0, 0, 0, 0}},
        {"a colour", recoloured, {200, 200, 250, 250}},
        {"a move: old and new places", moved, {400, 0, 510, 310}},
        {"an item more", added, {10, 20, 40, 60}},
        // Every item after the gap now sits at another index: all of them count as changed.
        {"an item fewer", removed, {0, 0, 410, 250}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(changedArea(base, reachOf(base), c.now, reachOf(c.now)), c.area) << c.what;

    // A text reaching outside its rectangle: the same item drawing wider (a longer layout of the
    // same text box) counts by where it reaches.
    std::vector<glm::vec4> wider = reachOf(base);
    wider[0] = {-5, -8, 105, 108};
    EXPECT_EQ(changedArea(base, reachOf(base), base, wider), glm::vec4(-5, -8, 105, 108));
}

json buttonAt(const std::string& name, float y) {
    return {{"name", name},
            {"position", {0, y, 0}},
            {"components",
             {{{"type", "UiRect"}, {"size", {400, 120}}}, {{"type", "Image"}}, {{"type", "Button"}}}}};
}

json menuScene(bool with_scene) {
    json canvas = {{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}, {"reference_size", {1280, 720}}}}},
                   {"children", {buttonAt("Top", 150), buttonAt("Bottom", -150)}}};
    if (!with_scene) return sceneOf({canvas});
    json box = {{"name", "Box"},
                {"position", {0, 0, 5}},
                {"components",
                 {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", {{"color", {0.9, 0.2, 0.1}}}}}}}};
    json camera = {{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}};
    return sceneOf({camera, box, canvas});
}

// The parameter: whether a 3D scene stands behind the buttons.
class PartialFrame : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        DRIVER_ALLOCATIONS_BEGIN();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
        window_ = std::make_unique<GameWindow>();
        if (!window_->open({})) GTEST_SKIP() << "no OpenGL context: " << window_->error();
        if (!window_->canShowPart()) GTEST_SKIP() << "the driver cannot show part of a picture";
        renderer_ = std::make_unique<GlRenderer>(defaultResourceDir());
        window_->drawableSize(width_, height_);
        renderer_->setViewport(width_, height_);
        ASSERT_TRUE(renderer_->init());
        renderer_->setKeepStillFrames(true);
        renderer_->setPartialPresent(true);
        h_.engine.setRenderHook(renderer_.get());
        h_.ui.setWindowSize(width_, height_);
        h_.start("Partial", menuScene(GetParam()));
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
        SDL_Quit();
        DRIVER_ALLOCATIONS_END();
    }

    // Runs one frame and shows it as the game does.
    RenderStats frame() {
        h_.frames(1);
        const RenderStats stats = renderer_->stats();
        if (stats.part.width > 0)
            window_->showPart(stats.part.x, stats.part.y, stats.part.width, stats.part.height);
        else if (stats.drawn)
            window_->swap();
        return stats;
    }
    // What the window shows.
    std::vector<uint8_t> shown() {
        glFinish();
        std::vector<uint8_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glReadBuffer(GL_BACK);
        return pixels;
    }
    void hover(glm::vec2 point) { h_.ui.pointerMove(UiSystem::kMousePointer, point); }

    EngineHarness h_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    int width_ = 0, height_ = 0;
};

TEST_P(PartialFrame, AFocusMoveShowsWhatDrawingEverythingShows) {
    EXPECT_EQ(frame().part.width, 0) << "the first frame is a whole picture";
    EXPECT_FALSE(frame().drawn);
    // The first focus move after a swap draws the whole back buffer (a swap leaves it undefined),
    // the next ones only the part that changed; each shows only that part.
    hover({640.0f, 210.0f});
    frame();
    for (const glm::vec2 point : {glm::vec2(640.0f, 510.0f), glm::vec2(640.0f, 210.0f)}) {
        hover(point);
        const RenderStats focus = frame();
        ASSERT_GT(focus.part.width, 0) << "only the interface changed";
        // The two buttons and their focus frames, not the window.
        EXPECT_LT(static_cast<long>(focus.part.width) * focus.part.height,
                  static_cast<long>(width_) * height_ / 2);
    }
    const std::vector<uint8_t> partial = shown();

    renderer_->redrawNextFrame();
    EXPECT_EQ(frame().part.width, 0) << "a lost picture is drawn and swapped whole";
    EXPECT_EQ(shown(), partial) << "the window differs from a whole drawing";
}

TEST_P(PartialFrame, AnyOtherChangeDrawsTheWholeWindow) {
    frame();
    hover({640.0f, 210.0f});
    frame();
    hover({640.0f, 510.0f});
    frame();
    if (GetParam()) {
        h_.scene().find("Box").setLocalRotation(glm::angleAxis(0.3f, glm::vec3(0.0f, 1.0f, 0.0f)));
        const RenderStats moved = frame();
        EXPECT_TRUE(moved.scene_drawn);
        EXPECT_EQ(moved.part.width, 0) << "the scene moved";
    }
    renderer_->setViewport(1000, 600);
    h_.ui.setWindowSize(1000, 600);
    EXPECT_EQ(frame().part.width, 0) << "a resize draws the whole window";
    hover({500.0f, 175.0f});
    frame();
    hover({500.0f, 425.0f});
    EXPECT_GT(frame().part.width, 0) << "then focus moves draw parts again";
}

INSTANTIATE_TEST_SUITE_P(Screens, PartialFrame, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OverAScene" : "ButtonsAlone"; });

}  // namespace
}  // namespace golazor::test
