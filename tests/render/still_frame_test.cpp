// A still screen draws nothing, and anything that changes what it shows draws again, with the
// real renderer in a hidden window: a box in front of the camera and two buttons over it.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "tests/support/offscreen_renderer.h"

namespace golazor::test {
namespace {

using nlohmann::json;

json buttonAt(const std::string& name, float y) {
    return {{"name", name},
            {"position", {0, y, 0}},
            {"components",
             {{{"type", "UiRect"}, {"size", {400, 120}}}, {{"type", "Image"}}, {{"type", "Button"}}}}};
}

json stillScene() {
    json box = {{"name", "Box"},
                {"position", {0, 0, 5}},
                {"components",
                 {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", {{"color", {0.9, 0.2, 0.1}}}}}}}};
    json camera = {{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}};
    json canvas = {{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}, {"reference_size", {1280, 720}}}}},
                   {"children", {buttonAt("Top", 150), buttonAt("Bottom", -150)}}};
    return sceneOf({camera, box, canvas});
}

class StillFrame : public OffscreenRendererTest {
  protected:
    void SetUp() override {
        openRenderer();
        if (IsSkipped() || HasFatalFailure()) return;
        renderer_->setKeepStillFrames(true);
        h_.start("Still", stillScene());
    }

    // Runs one frame and says what it drew.
    const RenderStats& frame() {
        h_.frames(1);
        return renderer_->stats();
    }
    void hover(glm::vec2 point) { h_.ui.pointerMove(UiSystem::kMousePointer, point); }
};

TEST_F(StillFrame, NothingIsDrawnUntilSomethingOnScreenChanges) {
    EXPECT_TRUE(frame().drawn);
    for (int i = 0; i < 5; ++i) {
        const RenderStats& still = frame();
        EXPECT_FALSE(still.drawn) << "still frame " << i;
        EXPECT_EQ(still.draw_calls, 0) << "still frame " << i;
    }
    const std::vector<uint8_t> kept = renderer_->readPixels();

    // The focus moves: a frame is drawn, then the screen is still again.
    hover({640.0f, 210.0f});
    EXPECT_TRUE(frame().drawn) << "a focus move draws";
    EXPECT_FALSE(frame().drawn);
    EXPECT_NE(renderer_->readPixels(), kept) << "the focus frame is on screen";

    // The game turns the box where it stands: the scene is drawn again.
    h_.scene().find("Box").setLocalRotation(glm::angleAxis(0.3f, glm::vec3(0.0f, 1.0f, 0.0f)));
    const RenderStats& moved = frame();
    EXPECT_TRUE(moved.drawn && moved.scene_drawn);

    // The window changes size, or loses its picture.
    renderer_->setViewport(1000, 600);
    h_.ui.setWindowSize(1000, 600);
    EXPECT_TRUE(frame().drawn) << "a resize draws";
    EXPECT_FALSE(frame().drawn);
    renderer_->redrawNextFrame();
    EXPECT_TRUE(frame().drawn) << "an exposed window draws";
}

// Over a still scene a focus move draws the interface alone over the scene's kept picture, and
// that picture is exactly what drawing everything gives.
TEST_F(StillFrame, OnlyTheInterfaceIsDrawnOverAStillScene) {
    frame();
    frame();
    // The first change over a still scene draws the scene once more and keeps it.
    hover({640.0f, 210.0f});
    EXPECT_TRUE(frame().scene_drawn);
    hover({640.0f, 510.0f});
    const RenderStats& focus = frame();
    EXPECT_TRUE(focus.drawn);
    EXPECT_FALSE(focus.scene_drawn) << "the scene stood still";
    const std::vector<uint8_t> interface_only = renderer_->readPixels();

    renderer_->setKeepStillFrames(false);
    EXPECT_TRUE(frame().scene_drawn);
    EXPECT_EQ(renderer_->readPixels(), interface_only) << "the kept picture differs from a drawn one";
}

}  // namespace
}  // namespace golazor::test
