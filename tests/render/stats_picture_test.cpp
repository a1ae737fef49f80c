// The stats screen after each mode, in a real window drawn as the desktop game draws it (still
// frames kept, only changed parts shown): nothing of the run's last picture stays around it at
// any window shape, and the buttons the mode keeps sit in the middle.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_layout.h"
#include "shell/menu_controller.h"
#include "tests/platform/engine_fixture.h"
#include "tests/support/driver_allocations.h"

namespace golazor::test {
namespace {

// A window's size in pixels; a tall one is as tall as the display lets it be, up to its height.
struct Shape {
    const char* name;
    int width, height;
};

// The game window as the X server holds it, through the libX11 that SDL has loaded. Other
// tests' windows may lie over it on a shared display: the server keeps a covered window's
// pixels once asked to, and hands those back.
class ServerWindow {
  public:
    bool open() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        if (!x11_ || !SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) ||
            info.subsystem != SDL_SYSWM_X11)
            return false;
        display_ = info.info.x11.display;
        window_ = info.info.x11.window;
        sync_ = reinterpret_cast<Sync>(dlsym(x11_, "XSync"));
        get_image_ = reinterpret_cast<GetImage>(dlsym(x11_, "XGetImage"));
        auto change = reinterpret_cast<ChangeAttributes>(dlsym(x11_, "XChangeWindowAttributes"));
        if (!sync_ || !get_image_ || !change) return false;
        XSetWindowAttributes keep{};
        keep.backing_store = Always;
        change(display_, window_, CWBackingStore, &keep);
        return true;
    }
    ~ServerWindow() {
        if (x11_) dlclose(x11_);
    }
    std::vector<uint8_t> pixels(int width, int height) const {
        std::vector<uint8_t> rgb;
        sync_(display_, False);
        XImage* image = get_image_(display_, window_, 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return rgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                for (int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>((p >> shift) & 0xff));
            }
        XDestroyImage(image);
        return rgb;
    }

  private:
    using Sync = int (*)(Display*, Bool);
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    using ChangeAttributes = int (*)(Display*, Window, unsigned long, XSetWindowAttributes*);
    void* x11_ = nullptr;
    Display* display_ = nullptr;
    Window window_ = 0;
    Sync sync_ = nullptr;
    GetImage get_image_ = nullptr;
};

class StatsPicture : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        DRIVER_ALLOCATIONS_BEGIN();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
        GameWindow::Options options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        if (SDL_Rect display; SDL_GetDisplayBounds(0, &display) == 0)
            options.height = std::min(options.height, display.h);
        window_ = std::make_unique<GameWindow>();
        if (!window_->open(options)) GTEST_SKIP() << "no OpenGL context: " << window_->error();
        if (!window_->canShowPart()) GTEST_SKIP() << "this window shows whole pictures only";
        if (!server_.open()) GTEST_SKIP() << "the window's pixels cannot be read back here";
        renderer_ = std::make_unique<GlRenderer>(defaultResourceDir());
        window_->drawableSize(width_, height_);
        renderer_->setViewport(width_, height_);
        ASSERT_TRUE(renderer_->init());
        renderer_->setKeepStillFrames(true);
        renderer_->setPartialPresent(true);
        h_.engine.setPhysics(&physics_);
        h_.engine.setRenderHook(renderer_.get());
        h_.ui.setWindowSize(width_, height_);
        for (const char* mode : {"Classic", "Endless", "Inferno"})
            h_.prefs.setInt(std::string("Tutorial_") + mode, 1);
        h_.prefs.setInt("Time_length", 4);
    }
    void TearDown() override {
        h_.engine.setRenderHook(nullptr);
        renderer_.reset();
        window_.reset();
        SDL_Quit();
        DRIVER_ALLOCATIONS_END();
    }

    // Runs frames and shows each as the game does.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            h_.frames(1);
            const RenderStats stats = renderer_->stats();
            if (stats.part.width > 0)
                window_->showPart(stats.part.x, stats.part.y, stats.part.width, stats.part.height);
            else if (stats.drawn)
                window_->swap();
        }
    }
    // What the window shows on the X server, RGB rows from the top: the driver's own front buffer
    // reads back black under the software renderer.
    std::vector<uint8_t> shown() {
        glFinish();
        return server_.pixels(width_, height_);
    }
    glm::ivec3 pixel(const std::vector<uint8_t>& rgb, int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    static bool near(glm::ivec3 a, glm::ivec3 b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }

    PhysicsWorld physics_;  // outlives the engine
    EngineHarness h_;
    std::unique_ptr<GameWindow> window_;
    ServerWindow server_;
    std::unique_ptr<GlRenderer> renderer_;
    int width_ = 0, height_ = 0;
};

TEST_P(StatsPicture, CoversTheWholeWindowAfterEachModeWithItsButtonsInTheMiddle) {
    for (const char* mode : {"Endless", "Inferno", "Classic"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(h_.engine.start(mode));
        frames(90);
        h_.scene().find("MenuController").get<MenuController>().Stats();
        frames(3);
        ASSERT_EQ(h_.scene().name(), "Stats");
        const std::vector<uint8_t> picture = shown();
        ASSERT_FALSE(picture.empty()) << "the window's pixels did not come back";

        // What a whole drawing of the stats shows is what the window shows: no part of the run's
        // picture stayed where the stats left the window alone.
        renderer_->redrawNextFrame();
        frames(1);
        EXPECT_TRUE(picture == shown()) << "the window keeps pixels of the run";

        // The backdrop reaches every edge and corner, whatever the window's shape.
        const glm::vec4 back = h_.scene().find("Backdrop").get<Image>().color;
        const glm::ivec3 expected(glm::round(glm::vec3(back) * 255.0f));
        const int w = width_ - 1, hgt = height_ - 1;
        for (const glm::ivec2 at :
             {glm::ivec2(0, 0), glm::ivec2(w, 0), glm::ivec2(0, hgt), glm::ivec2(w, hgt),
              glm::ivec2(w / 2, 0), glm::ivec2(w / 2, hgt), glm::ivec2(0, hgt / 2), glm::ivec2(w, hgt / 2)})
            EXPECT_TRUE(near(pixel(picture, at.x, at.y), expected)) << "at " << at.x << ", " << at.y;

        // Across the middle of the row of buttons, the first and the last button's outer edges lie
        // as far from the window's sides.
        const UiLayout layout = layoutScene(h_.scene(), width_, height_);
        const glm::vec4 r = layout.find(h_.scene().find("ButtonTryAgain"))->rect;
        const int row = static_cast<int>(r.y + r.w * 0.5f);
        int left = -1, right = -1;
        for (int x = 0; x < width_; ++x)
            if (!near(pixel(picture, x, row), expected)) {
                if (left < 0) left = x;
                right = x;
            }
        ASSERT_GE(left, 0) << "no buttons in the row";
        EXPECT_NEAR(left, width_ - 1 - right, 2) << "the row runs from " << left << " to " << right;
    }
}

// Any screen without a 3D scene of its own after a run, even one that paints only a few
// buttons on the clear colour, is drawn whole: a part of its window would still show the run.
TEST_P(StatsPicture, AScreenOfButtonsAloneAfterARunKeepsNothingOfIt) {
    const nlohmann::json button = {{"name", "Button"},
                                   {"components",
                                    {{{"type", "UiRect"}, {"size", {400, 120}}},
                                     {{"type", "Image"}, {"color", {0.2, 0.4, 0.6, 1.0}}},
                                     {{"type", "Button"}}}}};
    h_.engine.library().addScene("Buttons", sceneOf({button}));
    ASSERT_TRUE(h_.engine.start("Inferno"));
    frames(30);
    h_.engine.loadScene("Buttons");
    frames(3);
    ASSERT_EQ(h_.scene().name(), "Buttons");
    const std::vector<uint8_t> picture = shown();
    ASSERT_FALSE(picture.empty()) << "the window's pixels did not come back";
    renderer_->redrawNextFrame();
    frames(1);
    EXPECT_TRUE(picture == shown()) << "the window keeps pixels of the run";
}

INSTANTIATE_TEST_SUITE_P(Windows, StatsPicture,
                         ::testing::Values(Shape{"Wide", 1280, 720}, Shape{"Squarer", 900, 700},
                                           Shape{"Tall", 640, 1100}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace golazor::test
