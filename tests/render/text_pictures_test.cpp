// The interface keeps a picture of each text it draws for the frames to come, and lets go of the
// ones no longer drawn: a match clock that shows a new text every second holds a few pictures,
// not one for every second of the match.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/gl_renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/ui/label.h"
#include "tests/platform/engine_fixture.h"
#include "tests/support/driver_allocations.h"

namespace golazor::test {
namespace {

using nlohmann::json;

json labelAt(const std::string& name, float y, const std::string& text) {
    return {{"name", name},
            {"position", {0, y, 0}},
            {"components", {{{"type", "UiRect"}, {"size", {400, 80}}}, {{"type", "Label"}, {"text", text}}}}};
}

class TextPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        DRIVER_ALLOCATIONS_BEGIN();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
        GameWindow::Options options;
        options.hidden = true;
        window_ = std::make_unique<GameWindow>();
        if (!window_->open(options)) GTEST_SKIP() << "no OpenGL context: " << window_->error();
        renderer_ = std::make_unique<GlRenderer>(defaultResourceDir());
        renderer_->setOffscreen(true);
        ASSERT_TRUE(renderer_->init());
        // A small picture: the interface's texts are what is looked at, not the pixels.
        renderer_->setViewport(320, 180);
        h_.engine.setRenderHook(renderer_.get());
        json canvas = {{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}, {"reference_size", {1280, 720}}}}},
                       {"children", {labelAt("Clock", 150, "4:00"), labelAt("Title", -150, "Classic")}}};
        h_.start("Texts", sceneOf({canvas}));
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
        SDL_Quit();
        DRIVER_ALLOCATIONS_END();
    }

    EngineHarness h_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
};

TEST_F(TextPictures, TextsNoLongerDrawnLetTheirPicturesGo) {
    Label& clock = h_.scene().find("Canvas/Clock").get<Label>();
    // A new text every tenth of a second for twenty seconds, beside one that stays: the pictures
    // kept are those of the last few seconds, whatever the number drawn before.
    struct Case {
        int frames_per_text;
        int texts;
        int most_kept;
    };
    const Case cases[] = {{6, 200, 70}, {60, 20, 10}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.texts; ++i) {
            clock.text = std::to_string(c.frames_per_text) + ":" + std::to_string(i);
            h_.frames(c.frames_per_text);
        }
        EXPECT_LE(renderer_->stats().text_pictures, c.most_kept)
            << c.texts << " texts, one every " << c.frames_per_text << " frames";
        EXPECT_GE(renderer_->stats().text_pictures, 2) << "the clock's and the title's";
    }
}

}  // namespace
}  // namespace golazor::test
