#pragma once

// Tests that draw with the real renderer into a hidden window of their own process.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/gl_renderer.h"
#include "platform/render/sdl_window.h"
#include "tests/platform/engine_fixture.h"
#include "tests/support/driver_allocations.h"

namespace golazor::test {

class OffscreenRendererTest : public ::testing::Test {
  protected:
    /// Opens the hidden window and the renderer that draws h_'s frames; the test is skipped
    /// without a display or an OpenGL context. Call from SetUp, which returns when it skipped.
    void openRenderer() {
        DRIVER_ALLOCATIONS_BEGIN();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
        GameWindow::Options options;
        options.hidden = true;
        window_ = std::make_unique<GameWindow>();
        if (!window_->open(options)) GTEST_SKIP() << "no OpenGL context: " << window_->error();
        renderer_ = std::make_unique<GlRenderer>(defaultResourceDir());
        renderer_->setOffscreen(true);
        ASSERT_TRUE(renderer_->init());
        h_.engine.setRenderHook(renderer_.get());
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

}  // namespace golazor::test
