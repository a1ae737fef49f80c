// The desktop game: an SDL window running the engine's frame loop from "Menu".

#include <SDL.h>

#include <cstdio>

#include "platform/audio/headless_audio.h"
#include "platform/device/sdl_device.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/loop/engine.h"
#include "platform/loop/log.h"
#include "platform/prefs/preference_store.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Waits out the rest of the frame when the game asks for a frame rate and vsync is off.
void pace(const golazor::Engine& engine, Uint64 frame_start) {
    const int fps = engine.targetFrameRate();
    if (engine.vsync() || fps <= 0) return;
    const double frame = 1.0 / fps;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000.0));
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Golazor cannot start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Golazor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!window || !renderer) {
        std::fprintf(stderr, "Golazor cannot open its window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        golazor::PreferenceStore prefs(golazor::PreferenceStore::defaultPath());
        golazor::SdlDevice device;
        golazor::Input input;
        golazor::HeadlessAudio audio;
        golazor::SdlInput sdl_input(input);
        golazor::Engine engine(golazor::Platform{prefs, device, input, audio});
        if (!engine.start("Menu")) status = 1;
        bool fullscreen = false;
        Uint64 last = SDL_GetPerformanceCounter();
        while (status == 0 && !engine.quitRequested()) {
            const Uint64 frame_start = SDL_GetPerformanceCounter();
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT) engine.quit();
                sdl_input.handle(event);
            }
            if (input.keyPressed(golazor::Key::F11)) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            const float dt =
                static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
            last = now;
            engine.frame(dt);
            SDL_RenderSetVSync(renderer, engine.vsync() ? 1 : 0);
            SDL_SetRenderDrawColor(renderer, 30, 120, 50, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            pace(engine, frame_start);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
