// The desktop game: an SDL window with an OpenGL context running the engine's frame loop from "Menu".

#include <SDL.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ads/house_ad_panel.h"
#include "app/headless_runner.h"
#include "app/scripted_player.h"
#include "platform/audio/sdl_audio.h"
#include "platform/core/log.h"
#include "platform/device/sdl_device.h"
#include "platform/frame/platform_frame.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_scale.h"
#include "platform/render/sdl_window.h"
#include "platform/services/http_ranking_service.h"
#include "platform/ui/sdl_ui_input.h"
#include "platform/ui/ui_system.h"

namespace {

// Blocks from this size up are mapped each on its own rather than taken from the heap (see main).
constexpr int kMapFromBytes = 32 * 1024;
// While frames show only a part of the window, up to this size: the software renderer copies
// each part it shows through a fresh block of up to a whole window's pixels, which mapped anew
// every frame costs a focus move's frame about 0.6 ms of page faults and unmapping (2.6 ms
// against 3.2 ms, measured on two cores). Kept in the heap, the same block serves every frame.
constexpr int kMapFromBytesShowingParts = 4 * 1024 * 1024;
// How much free memory at the heap's top goes back to the system: the C library's own amount,
// and while showing parts twice the block, or it would go back and come again every frame.
constexpr int kTrimFromBytes = 128 * 1024;
constexpr int kTrimFromBytesShowingParts = 2 * kMapFromBytesShowingParts;

// The desktop's side of each frame: the window's events and the scripted player in, the picture
// out. On a machine too slow to draw every pixel of the window 60 times a second, the scene is
// drawn smaller and brought up to the window, rather than the game stuttering.
class DesktopHost : public golazor::FrameHost {
  public:
    DesktopHost(golazor::Engine& engine, golazor::GameWindow& window, golazor::GlRenderer& renderer,
                golazor::UiSystem& ui, golazor::SdlInput& sdl_input, golazor::SdlUiInput& sdl_ui,
                golazor::ScriptedPlayer* bot, std::optional<float> fixed_scale, bool move_focus)
        : engine_(engine),
          window_(window),
          renderer_(renderer),
          ui_(ui),
          sdl_input_(sdl_input),
          sdl_ui_(sdl_ui),
          bot_(bot),
          fixed_scale_(fixed_scale),
          move_focus_(move_focus) {
        if (fixed_scale_) renderer_.setRenderScale(*fixed_scale_);
    }

    void feedInput(float seconds) override {
        if (move_focus_) pressArrow();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) engine_.quit();
            if (event.type == SDL_WINDOWEVENT && lostPicture(event.window.event)) renderer_.redrawNextFrame();
            sdl_input_.handle(event);
            sdl_ui_.handle(event);
        }
        if (engine_.input().keyPressed(golazor::Key::F11)) window_.toggleFullscreen();
        int width = 0, height = 0;
        window_.drawableSize(width, height);
        renderer_.setViewport(width, height);
        ui_.setWindowSize(width, height);
        if (bot_ && engine_.scene()) bot_->step(*engine_.scene(), engine_.input(), seconds);
    }

    void present(const golazor::FrameClock& clock) override {
        const golazor::RenderStats& stats = renderer_.stats();
        showed_ = stats.drawn;
        if (!showed_) {
            window_.keep();
            return;
        }
        showingParts(stats.part.width > 0);
        if (stats.part.width > 0) {
            window_.showPart(stats.part.x, stats.part.y, stats.part.width, stats.part.height);
            return;
        }
        window_.setVsync(engine_.vsync());
        window_.swap();
        // With vsync on, showing a frame waits for the display, which says nothing of the work it
        // took.
        if (engine_.vsync() || fixed_scale_) return;
        if (const auto scale = scaler_.frameTook(clock.secondsIntoFrame() * 1000.0)) {
            renderer_.setRenderScale(*scale);
            golazor::Log::write("Render: the scene at " + std::to_string(std::lround(*scale * 100.0f)) +
                                "% of the window; frames took " +
                                std::to_string(std::lround(scaler_.lastMedianMs())) + " ms");
        }
    }

    bool showedPicture() const override { return showed_; }

  private:
    // A whole frame drawn again (a match, a moving scene) maps its large blocks once more, as
    // the memory a match holds at its peak depends on it.
    void showingParts(bool parts) {
        if (parts == showing_parts_) return;
        showing_parts_ = parts;
        mallopt(M_MMAP_THRESHOLD, parts ? kMapFromBytesShowingParts : kMapFromBytes);
        mallopt(M_TRIM_THRESHOLD, parts ? kTrimFromBytesShowingParts : kTrimFromBytes);
        // What the parts' blocks left free in the heap goes back now, wherever it lies: otherwise
        // whatever was allocated above it meanwhile (a game over's texts, the next run's scene)
        // holds it, and each game over leaves the match a few megabytes fuller.
        if (!parts) malloc_trim(0);
    }

    // Down on one frame, up on the next, as a player holding the focus between two controls
    // would, faster than any: lets a benchmark measure what a focus move costs.
    void pressArrow() {
        const SDL_Keycode keys[2] = {SDLK_DOWN, SDLK_UP};
        SDL_Event event{};
        event.type = SDL_KEYUP;
        event.key.keysym.sym = keys[arrow_];
        SDL_PushEvent(&event);
        arrow_ ^= 1;
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = keys[arrow_];
        SDL_PushEvent(&event);
    }

    // Window events after which what the window shows may be gone or stale, so the next frame
    // draws even if nothing in the game changed.
    static bool lostPicture(Uint8 window_event) {
        switch (window_event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                return true;
            default:
                return false;
        }
    }

    golazor::Engine& engine_;
    golazor::GameWindow& window_;
    golazor::GlRenderer& renderer_;
    golazor::UiSystem& ui_;
    golazor::SdlInput& sdl_input_;
    golazor::SdlUiInput& sdl_ui_;
    golazor::ScriptedPlayer* bot_;
    golazor::RenderScaler scaler_;
    std::optional<float> fixed_scale_;
    bool move_focus_ = false;
    bool showing_parts_ = false;
    int arrow_ = 1;
    bool showed_ = true;
};

// How the game starts. A person gets "Menu" with their own preferences; the memory benchmark
// starts a match straight away through environment variables no player sets:
// GOLAZOR_FIRST_SCENE names the scene, GOLAZOR_START_PREFS a JSON file of preferences in the
// headless runner's format laid over the stored ones (and stored with them, so a benchmark
// points XDG_DATA_HOME at a folder of its own), GOLAZOR_BOT=classic, endless or inferno lets a
// scripted player play, GOLAZOR_SEED seeds the game's random numbers, and GOLAZOR_SCENES names a folder of
// scene files to use instead of the game's own (tests), GOLAZOR_RENDER_SCALE=0.25..1 holds the
// scene at that share of the window (benchmarks measure one size), and GOLAZOR_DRAW_EVERY_FRAME=1
// draws every frame as if the interface had changed, over the still scene's kept picture (what
// a focus move costs; a still screen otherwise draws nothing). GOLAZOR_MOVE_FOCUS=1 presses the
// down and up arrows on alternate frames, moving the focus every frame as a player would
// (drawing just the controls that change where the window can show part of a picture), and
// GOLAZOR_PARTIAL=0 always draws and swaps the whole window. GOLAZOR_FLAT_SURFACES=1 draws every
// surface in its plain colour with no light, pattern, texture or shadow: the same shapes at the
// least the driver can draw them for (the floor a benchmark compares with). GOLAZOR_RANKING_URL is the
// ranking service's address (by default the local one that run.sh starts).
struct StartUp {
    std::string scene = "Menu";
    std::string scene_dir;
    nlohmann::json prefs;
    std::string bot;
    uint32_t seed = 0;
    std::optional<float> render_scale;
    bool bot_again = false;
    bool draw_every_frame = false;
    // Every frame drawn whole, scene and all, as if nothing were kept from the last.
    bool draw_whole_frames = false;
    bool move_focus = false;
    bool partial = true;
    bool flat_surfaces = false;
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
    if (!start.bot.empty() && !golazor::knownScriptedPlayer(start.bot)) {
        std::fprintf(stderr, "Golazor: GOLAZOR_BOT: no player called '%s'\n", start.bot.c_str());
        return false;
    }
    start.seed = static_cast<uint32_t>(std::strtoul(environment("GOLAZOR_SEED").c_str(), nullptr, 10));
    if (const std::string scale = environment("GOLAZOR_RENDER_SCALE"); !scale.empty()) {
        char* end = nullptr;
        const float value = std::strtof(scale.c_str(), &end);
        if (*end != '\0' || !(value >= 0.25f && value <= 1.0f)) {
            std::fprintf(stderr, "Golazor: GOLAZOR_RENDER_SCALE: '%s' is not a number from 0.25 to 1\n",
                         scale.c_str());
            return false;
        }
        start.render_scale = value;
    }
    start.bot_again = environment("GOLAZOR_BOT_AGAIN") == "1";
    start.draw_every_frame = environment("GOLAZOR_DRAW_EVERY_FRAME") == "1";
    start.draw_whole_frames = environment("GOLAZOR_DRAW_EVERY_FRAME") == "whole";
    start.move_focus = environment("GOLAZOR_MOVE_FOCUS") == "1";
    start.partial = environment("GOLAZOR_PARTIAL") != "0";
    start.flat_surfaces = environment("GOLAZOR_FLAT_SURFACES") == "1";
    return true;
}

}  // namespace

int main(int, char**) {
    // The software renderer allocates and frees its drawing memory in blocks of tens of kilobytes
    // every frame. Kept in the heap, they fragment it and it never shrinks; mapped each on its own,
    // each goes back to the system when freed. The fixed threshold also stops glibc raising it after
    // the first large free (a resized render target), which would send those blocks back to the
    // heap. Measured in a match: about 4 MiB less at the peak, no slower.
    mallopt(M_MMAP_THRESHOLD, kMapFromBytes);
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
        // A still screen (a menu, a pause, the stats) then costs almost nothing.
        renderer.setKeepStillFrames(!start.draw_whole_frames, start.draw_every_frame);
        // A focus move then redraws and shows just the two controls it changes.
        renderer.setPartialPresent(start.partial && window.canShowPart());
        renderer.setFlatSurfaces(start.flat_surfaces);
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
        std::unique_ptr<golazor::ScriptedPlayer> bot =
            golazor::makeScriptedPlayer(start.bot, start.seed, start.bot_again);
        DesktopHost host(engine, window, renderer, ui, sdl_input, sdl_ui, bot.get(), start.render_scale,
                         start.move_focus);
        engine.setPhysics(&physics);
        golazor::HouseAdPanels house_ad_screen(engine);
        golazor::HouseAds ads(engine, house_ad_screen);
        engine.setAds(&ads);
        engine.setRenderHook(&renderer);
        // Made after the engine and gone before it: its worker posts into the engine's queue.
        golazor::HttpRankingService ranking(engine.services(), golazor::rankingAddressFromEnvironment());
        engine.setRankingService(&ranking);
        // A first scene that does not load ends the game at once, the log saying why.
        if (!engine.start(start.scene)) {
            std::fprintf(stderr, "Golazor: the scene '%s' could not be loaded\n", start.scene.c_str());
            status = 1;
        }
        golazor::FrameClock clock;
        while (status == 0 && !engine.quitRequested()) golazor::runPlatformFrame(engine, ui, clock, host);
    }
    SDL_Quit();
    return status;
}
