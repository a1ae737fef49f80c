// The desktop game: an SDL window with an OpenGL context running the engine's frame loop from "Menu".

#include <SDL.h>

#include <cstdio>

#include "platform/audio/sdl_audio.h"
#include "platform/device/sdl_device.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/loop/engine.h"
#include "platform/loop/log.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/sdl_window.h"
#include "platform/ui/sdl_ui_input.h"
#include "platform/ui/ui_system.h"

namespace {

// Waits out the rest of the frame when the game asks for a frame rate and vsync is off.
void pace(const golazor::Engine& engine, Uint64 frame_start) {
    const int fps = engine.targetFrameRate();
    if (engine.vsync() || fps <= 0) return;
    const double frame = 1.0 / fps;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000.0));
}

// Seconds of real time since `last`, which moves on to now.
float secondsSince(Uint64& last) {
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
    last = now;
    return dt;
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Golazor cannot start: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        golazor::GameWindow window;
        if (!window.open({})) {
            std::fprintf(stderr, "Golazor cannot open its window: %s\n", window.error().c_str());
            SDL_Quit();
            return 1;
        }
        golazor::GlRenderer renderer(golazor::defaultResourceDir());
        int width = 0, height = 0;
        window.drawableSize(width, height);
        renderer.setViewport(width, height);
        if (!renderer.init()) {
            std::fprintf(stderr, "Golazor cannot draw on this graphics driver (see the log above)\n");
            SDL_Quit();
            return 1;
        }
        golazor::PreferenceStore prefs(golazor::PreferenceStore::defaultPath());
        golazor::SdlDevice device;
        golazor::Input input;
        golazor::SdlAudio audio;
        golazor::SdlInput sdl_input(input);
        device.setGamepads(&sdl_input);
        golazor::UiSystem ui;
        golazor::SdlUiInput sdl_ui(ui);
        golazor::PhysicsWorld physics;  // outlives the engine, which calls it one last time
        golazor::Engine engine(golazor::Platform{prefs, device, input, audio});
        engine.setPhysics(&physics);
        engine.setRenderHook(&renderer);
        if (!engine.start("Menu")) status = 1;
        Uint64 last = SDL_GetPerformanceCounter();
        while (status == 0 && !engine.quitRequested()) {
            const Uint64 frame_start = SDL_GetPerformanceCounter();
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT) engine.quit();
                sdl_input.handle(event);
                sdl_ui.handle(event);
            }
            if (input.keyPressed(golazor::Key::F11)) window.toggleFullscreen();
            window.drawableSize(width, height);
            renderer.setViewport(width, height);
            const float dt = secondsSince(last);
            ui.setWindowSize(width, height);
            input.advance(dt);
            if (engine.scene()) ui.update(*engine.scene(), input);
            // The frame draws the scene through the render hook, after the game's late frame.
            engine.frame(dt);
            window.setVsync(engine.vsync());
            window.swap();
            pace(engine, frame_start);
        }
    }
    SDL_Quit();
    return status;
}
