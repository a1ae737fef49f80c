// The desktop game: an SDL window with an OpenGL context running the engine's frame loop from "Menu".

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/classic_bot.h"
#include "app/headless_runner.h"
#include "platform/audio/sdl_audio.h"
#include "platform/device/sdl_device.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/loop/engine.h"
#include "platform/loop/log.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_scale.h"
#include "platform/render/sdl_window.h"
#include "platform/services/http_ranking_service.h"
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

// How the game starts. A person gets "Menu" with their own preferences; the memory benchmark
// starts a match straight away through environment variables no player sets:
// GOLAZOR_FIRST_SCENE names the scene, GOLAZOR_START_PREFS a JSON file of preferences in the
// headless runner's format laid over the stored ones (and stored with them, so a benchmark
// points XDG_DATA_HOME at a folder of its own), GOLAZOR_BOT=classic lets the scripted
// player play, GOLAZOR_SEED seeds the game's random numbers, and GOLAZOR_SCENES names a folder of
// scene files to use instead of the game's own (tests). GOLAZOR_RANKING_URL is the ranking
// service's address (by default the local one that run.sh starts).
struct StartUp {
    std::string scene = "Menu";
    std::string scene_dir;
    nlohmann::json prefs;
    std::string bot;
    uint32_t seed = 0;
};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// False, saying why, when a variable is set to something the game cannot use.
bool readStartUp(StartUp& start) {
    if (const std::string scene = environment("GOLAZOR_FIRST_SCENE"); !scene.empty()) start.scene = scene;
    start.scene_dir = environment("GOLAZOR_SCENES");
    if (const std::string path = environment("GOLAZOR_START_PREFS"); !path.empty()) {
        try {
            start.prefs = golazor::readJsonFile(path);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "Golazor: GOLAZOR_START_PREFS: %s\n", e.what());
            return false;
        }
        if (!start.prefs.is_object()) {
            std::fprintf(stderr, "Golazor: GOLAZOR_START_PREFS: %s is not a JSON object\n", path.c_str());
            return false;
        }
    }
    start.bot = environment("GOLAZOR_BOT");
    if (!start.bot.empty() && start.bot != "classic") {
        std::fprintf(stderr, "Golazor: GOLAZOR_BOT: no player called '%s'\n", start.bot.c_str());
        return false;
    }
    start.seed = static_cast<uint32_t>(std::strtoul(environment("GOLAZOR_SEED").c_str(), nullptr, 10));
    return true;
}

}  // namespace

int main(int, char**) {
    StartUp start;
    if (!readStartUp(start)) return 2;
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
        // A touch screen's player starts with fingers: no key hints until a key or a pad is used.
        if (device.hasTouchScreen()) input.noteSource(golazor::InputSource::Touch);
        golazor::SdlAudio audio;
        golazor::SdlInput sdl_input(input);
        device.setGamepads(&sdl_input);
        golazor::UiSystem ui;
        golazor::SdlUiInput sdl_ui(ui);
        golazor::PhysicsWorld physics;  // outlives the engine, which calls it one last time
        if (!start.prefs.is_null()) prefs.loadJson(start.prefs);
        golazor::EngineConfig config;
        config.seed = start.seed;
        if (!start.scene_dir.empty()) config.scene_dir = start.scene_dir;
        golazor::Engine engine(golazor::Platform{prefs, device, input, audio}, config);
        std::unique_ptr<golazor::ClassicBot> bot;
        if (start.bot == "classic") bot = std::make_unique<golazor::ClassicBot>(start.seed);
        engine.setPhysics(&physics);
        engine.setRenderHook(&renderer);
        // Made after the engine and gone before it: its worker posts into the engine's queue.
        golazor::HttpRankingService ranking(engine.services(), golazor::rankingAddressFromEnvironment());
        engine.setRankingService(&ranking);
        // A first scene that does not load ends the game at once, the log saying why.
        if (!engine.start(start.scene)) {
            std::fprintf(stderr, "Golazor: the scene '%s' could not be loaded\n", start.scene.c_str());
            status = 1;
        }
        // On a machine too slow to draw every pixel of the window 60 times a second, the scene is
        // drawn smaller and brought up to the window, rather than the game stuttering.
        golazor::RenderScaler scaler;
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
            if (bot && engine.scene()) bot->step(*engine.scene(), input, dt);
            input.advance(dt);
            if (engine.scene()) ui.update(*engine.scene(), input);
            // The frame draws the scene through the render hook, after the game's late frame.
            engine.frame(dt);
            window.setVsync(engine.vsync());
            window.swap();
            const double work_ms = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) * 1000.0 /
                                   static_cast<double>(SDL_GetPerformanceFrequency());
            // With vsync on, showing a frame waits for the display, which says nothing of the
            // work it took.
            if (const auto scale = engine.vsync() ? std::nullopt : scaler.frameTook(work_ms)) {
                renderer.setRenderScale(*scale);
                golazor::Log::write("Render: the scene at " + std::to_string(std::lround(*scale * 100.0f)) +
                                    "% of the window; frames took " +
                                    std::to_string(std::lround(scaler.lastMedianMs())) + " ms");
            }
            pace(engine, frame_start);
        }
    }
    SDL_Quit();
    return status;
}
