// What comes and goes in the middle of a match (a defender the camera glides through, the bloom
// and lens effects of a goal or a death) is drawn with programs the renderer already has: each program first
// compiled in the middle of play keeps most of a megabyte of the driver's memory until the game ends.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "tests/support/offscreen_renderer.h"

namespace golazor::test {
namespace {

using nlohmann::json;

json box(const std::string& name, float z, const json& color) {
    return {{"name", name},
            {"position", {0, 0, z}},
            {"components",
             {{{"type", "MeshRenderer"},
               {"mesh", "Box"},
               {"material", {{"color", color}, {"shader", "Unlit"}}}}}}};
}

// A match's camera (its post-processing profile has every effect, all at zero) and shadowing
// sun, looking at a red box, with a see-through blue one off to the side (drawn in the same
// pass as fading things).
json matchLikeScene() {
    json camera = {{"name", "Main Camera"},
                   {"tag", "MainCamera"},
                   {"components",
                    {{{"type", "Camera"},
                      {"near_clip", 0.3},
                      {"fade_distance", 1.0},
                      {"clear_mode", "SolidColor"},
                      {"background", {0, 0, 0, 1}},
                      {"bloom", 0},
                      {"vignette", 0},
                      {"lens_distortion", 0},
                      {"chromatic_aberration", 0}},
                     {{"type", "CustomPostProcessing"}}}}};
    json glass = box("Glass", 6, {0, 0, 1, 0.5});
    glass["position"] = {2.5, 0, 6};
    json sun = {{"name", "Sun"},
                {"rotation", {50, -30, 0}},
                {"components", {{{"type", "Light"}, {"intensity", 1.0}, {"shadow_extent", 22}}}}};
    return sceneOf({camera, sun, box("Box", 5, {0.9, 0.2, 0.1}), glass});
}

class ShaderPrograms : public OffscreenRendererTest {
  protected:
    void SetUp() override {
        openRenderer();
        if (IsSkipped() || HasFatalFailure()) return;
        renderer_->setViewport(320, 180);
        h_.ui.setWindowSize(320, 180);
        h_.start("Match", matchLikeScene());
    }
    const RenderStats& frame() {
        h_.frames(1);
        return renderer_->stats();
    }
    // The red level at a point of the picture, 0 to 255.
    int redAt(int x, int y) { return renderer_->readPixels()[(static_cast<size_t>(y) * 320 + x) * 4]; }
    Camera& camera() { return *mainCamera(h_.scene()); }
};

TEST_F(ShaderPrograms, ThingsTheCameraPassesAndTheEffectsOfAGoalCompileNoProgramInPlay) {
    const int programs = frame().programs;
    ASSERT_GT(programs, 0);
    const int whole_red = redAt(160, 90);
    EXPECT_GT(whole_red, 200);
    // The camera is about to pass through the box: it fades out towards the near clip.
    h_.scene().find("Box").setLocalPosition({0.0f, 0.0f, 0.95f});
    EXPECT_EQ(frame().programs, programs) << "a fading box took a program of its own";
    const int faded_red = redAt(160, 90);
    EXPECT_GT(faded_red, 5) << "the box is still there";
    EXPECT_LT(faded_red, whole_red - 40) << "the box near the camera fades";

    // A death's red-out, then a goal's lens effects with it and alone.
    camera().bloom.intensity = 20.0f;
    EXPECT_EQ(frame().programs, programs) << "bloom took programs of its own";
    camera().lens_distortion.intensity = -40.0f;
    camera().chromatic_aberration.intensity = 0.8f;
    EXPECT_EQ(frame().programs, programs) << "the lens effects over bloom took programs of their own";
    camera().bloom.intensity = 0.0f;
    EXPECT_EQ(frame().programs, programs) << "the lens effects took programs of their own";
}

}  // namespace
}  // namespace golazor::test
