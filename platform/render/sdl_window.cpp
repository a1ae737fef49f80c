#include "platform/render/sdl_window.h"

#include <SDL.h>

// The browser's toolchain carries X11 headers too, but its windows are canvases.
#if __has_include(<X11/Xlib.h>) && !defined(__EMSCRIPTEN__)
#define GOLAZOR_X11 1
#ifndef SDL_VIDEO_DRIVER_X11
#define SDL_VIDEO_DRIVER_X11
#endif
#include <SDL_syswm.h>
#include <epoxy/glx.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/render/gl_api.h"

namespace golazor {

namespace {

// GOLAZOR_QUIT_AFTER_FRAMES=n makes the game stop by itself once n frames are on screen, saying
// so on its standard output: the start-up measurement runs the game that way. 0 when unset.
long framesBeforeQuit() {
    const char* value = std::getenv("GOLAZOR_QUIT_AFTER_FRAMES");
    return value ? std::max(0L, std::strtol(value, nullptr, 10)) : 0;
}

}  // namespace

struct GameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    long quit_after = framesBeforeQuit();
    long shown = 0;
#ifdef GOLAZOR_X11
    // The driver's copy of part of the back buffer to the window, when the window is an X11 one
    // drawn through GLX and the driver has the copy; null otherwise. Found through SDL, as the
    // swap is, so a tool counting shown frames can see it too.
    using CopyPart = void (*)(Display*, GLXDrawable, int, int, int, int);
    CopyPart copy_part = nullptr;
    Display* display = nullptr;
    ::Window drawable = 0;

    void findCopyPart() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
        // SDL may draw an X11 window through EGL instead, which has no such copy.
        if (!glXGetCurrentContext()) return;
        if (!epoxy_has_glx_extension(info.info.x11.display, DefaultScreen(info.info.x11.display),
                                     "GLX_MESA_copy_sub_buffer"))
            return;
        copy_part = reinterpret_cast<CopyPart>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
        display = info.info.x11.display;
        drawable = info.info.x11.window;
    }
#endif
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}

GameWindow::~GameWindow() {
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
}

bool GameWindow::open(const Options& options) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Desktop OpenGL 3.3 core first; a device with only OpenGL ES 3.0 runs the same shaders.
    const int profiles[][3] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    for (const auto& p : profiles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p[1]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p[2]);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The scene is drawn into pictures of the renderer's own, with their own depth; the
        // window only receives the finished picture, so it needs no depth or stencil of its own.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (!impl_->window) break;
        impl_->context = SDL_GL_CreateContext(impl_->window);
        if (impl_->context) break;
        SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
    }
    if (!impl_->window || !impl_->context) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    // The game only runs landscape; a phone turning over keeps it so.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetWindowMinimumSize(impl_->window, kMinimumWidth, kMinimumHeight);
#ifdef GOLAZOR_X11
    impl_->findCopyPart();
#endif
    return true;
}

void GameWindow::setVsync(bool on) {
    const int wanted = on ? 1 : 0;
    if (wanted == vsync_) return;
    vsync_ = wanted;
    SDL_GL_SetSwapInterval(wanted);
}

void GameWindow::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(impl_->window, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void GameWindow::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(impl_->window, &width, &height);
}

void GameWindow::swap() {
    SDL_GL_SwapWindow(impl_->window);
    countShown();
}

// A kept picture is on screen for the frame as a new one would be, so it counts as shown.
void GameWindow::keep() {
    countShown();
}

bool GameWindow::canShowPart() const {
#ifdef GOLAZOR_X11
    return impl_->copy_part != nullptr;
#else
    return false;
#endif
}

void GameWindow::showPart(int x, int y, int width, int height) {
#ifdef GOLAZOR_X11
    if (impl_->copy_part) impl_->copy_part(impl_->display, impl_->drawable, x, y, width, height);
#else
    (void)x, (void)y, (void)width, (void)height;
#endif
    countShown();
}

void GameWindow::countShown() {
    if (impl_->quit_after > 0 && ++impl_->shown == impl_->quit_after) {
        glFinish();
        std::printf("golazor: frame %ld shown\n", impl_->shown);
        std::fflush(stdout);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

}  // namespace golazor
