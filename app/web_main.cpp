// The game in a browser: the desktop's SDL window (a canvas), input and sound, driven by the
// browser's animation frames instead of a loop of our own, from "Menu".

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/house_ad_panel.h"
#include "app/headless_dump.h"
#include "app/scripted_player.h"
#include "platform/audio/sdl_audio.h"
#include "platform/build_config.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/web_device.h"
#include "platform/frame/platform_frame.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_scale.h"
#include "platform/render/sdl_window.h"
#include "platform/services/web_ranking_service.h"
#include "platform/ui/label.h"
#include "platform/ui/sdl_ui_input.h"
#include "platform/ui/ui_system.h"
#include "shell/menu_controller.h"

namespace {

// clang-format off
// A parameter of the page's address ("?bot=classic"); "" when absent.
EM_JS(char*, webPageParameter, (const char* name), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
    return stringToNewUTF8(value);
});
// clang-format on

std::string pageParameter(const char* name) {
    char* value = webPageParameter(name);
    std::string text = value;
    free(value);
    return text;
}

// How the page starts the game. A person gets "Menu" with their own preferences; tests and
// benchmarks name these parameters of the page's address, as the desktop's environment variables:
// scene (the first scene), bot (classic, endless or inferno: the scripted player plays), seed, and
// prefs (a JSON object of preferences in the headless runner's format, laid over the stored ones
// and stored with them).
struct StartUp {
    std::string scene = "Menu";
    std::string bot;
    uint32_t seed = 0;
    nlohmann::json prefs;
};

bool readStartUp(StartUp& start) {
    if (std::string scene = pageParameter("scene"); !scene.empty()) start.scene = scene;
    start.bot = pageParameter("bot");
    if (!start.bot.empty() && !golazor::knownScriptedPlayer(start.bot)) {
        std::fprintf(stderr, "Golazor: bot: no player called '%s'\n", start.bot.c_str());
        return false;
    }
    start.seed = static_cast<uint32_t>(std::strtoul(pageParameter("seed").c_str(), nullptr, 10));
    if (const std::string prefs = pageParameter("prefs"); !prefs.empty()) {
        start.prefs = nlohmann::json::parse(prefs, nullptr, false);
        if (!start.prefs.is_object()) {
            std::fprintf(stderr, "Golazor: prefs: not a JSON object\n");
            return false;
        }
    }
    return true;
}

// Everything the game holds, made once and never destroyed: the browser calls the frame function
// until the page goes away.
struct WebGame : public golazor::FrameHost {
    golazor::GameWindow window;
    std::unique_ptr<golazor::GlRenderer> renderer;
    std::unique_ptr<golazor::PreferenceStore> prefs;
    golazor::WebDevice device;
    golazor::Input input;
    std::unique_ptr<golazor::SdlAudio> audio;
    std::unique_ptr<golazor::SdlInput> sdl_input;
    golazor::UiSystem ui;
    std::unique_ptr<golazor::SdlUiInput> sdl_ui;
    golazor::PhysicsWorld physics;
    std::unique_ptr<golazor::Engine> engine;
    std::unique_ptr<golazor::HouseAdPanels> house_ad_screen;
    std::unique_ptr<golazor::HouseAds> ads;
    std::unique_ptr<golazor::WebRankingService> ranking;
    std::unique_ptr<golazor::ScriptedPlayer> bot;
    golazor::FrameClock clock;
    golazor::RenderScaler scaler;
    float frame_seconds = 0.0f;
    bool hidden = false;
    // The page came back after being hidden: the run is paused at the next frame.
    bool pause_on_return = false;
    bool escape_down = false;

    void feedInput(float seconds) override {
        frame_seconds = seconds;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                renderer->redrawNextFrame();
            sdl_input->handle(event);
            sdl_ui->handle(event);
        }
        pressPauseOnReturn();
        int width = 0, height = 0;
        window.drawableSize(width, height);
        renderer->setViewport(width, height);
        ui.setWindowSize(width, height);
        if (bot && engine->scene()) bot->step(*engine->scene(), engine->input(), seconds);
    }

    // The browser draws the frame after it returns, so the time a frame takes shows as the time
    // between animation frames: on a device too slow for every pixel 60 times a second the scene
    // is drawn smaller and brought up to the canvas, as on the desktop.
    void present(const golazor::FrameClock&) override {
        if (!renderer->stats().drawn) {
            window.keep();
            return;
        }
        window.swap();
        if (const auto scale = scaler.frameTook(frame_seconds * 1000.0)) {
            renderer->setRenderScale(*scale);
            golazor::Log::write("Render: the scene at " + std::to_string(std::lround(*scale * 100.0f)) +
                                "% of the canvas; frames took " +
                                std::to_string(std::lround(scaler.lastMedianMs())) + " ms");
        }
    }

    bool showedPicture() const override { return renderer->stats().drawn; }

    // A player coming back to the page finds the run paused, as when they press Escape, unless it
    // already was or the scene has no pause (the menus).
    void pressPauseOnReturn() {
        if (escape_down) {
            input.setKey(golazor::Key::Escape, false);
            escape_down = false;
        }
        if (!pause_on_return) return;
        pause_on_return = false;
        golazor::Scene* scene = engine->scene();
        golazor::SceneObject* holder = scene ? scene->tryFind("Paused") : nullptr;
        if (!holder) return;
        for (golazor::SceneObject* o : scene->roots()) {
            const auto* menu = o->tryGet<golazor::MenuController>();
            if (menu && menu->paused) return;
        }
        input.setKey(golazor::Key::Escape, true);
        escape_down = true;
    }

    void frame() {
        if (hidden) return;
        golazor::runPlatformFrame(*engine, ui, clock, *this);
        if (engine->quitRequested()) quit();
    }

    // A page cannot close its own tab: the game stops, keeps what it holds and the page says how
    // to play again.
    void quit() {
        emscripten_cancel_main_loop();
        engine->prefs().flush();
        EM_ASM({
            if (Module.golazorQuit) Module.golazorQuit();
        });
    }
};

WebGame* game = nullptr;

void frameCallback(void*) {
    game->frame();
}

// Another tab, another app or a locked phone: the run stops where it is (the page's script
// silences the sound and saves the preferences), and the time away counts for nothing.
EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    const bool hidden = event->hidden != 0;
    if (hidden == game->hidden) return EM_TRUE;
    game->hidden = hidden;
    golazor::Log::write(hidden ? "Web: the page is hidden; the run stops" : "Web: the page is shown again");
    if (!hidden) {
        game->clock = golazor::FrameClock();
        game->pause_on_return = true;
    }
    return EM_TRUE;
}

// The texts of every label on screen, by object path, and whether a menu controller is paused.
void probeScene(golazor::Scene& scene, nlohmann::json& state) {
    nlohmann::json labels = nlohmann::json::object();
    bool paused = false;
    std::vector<golazor::SceneObject*> open(scene.roots().begin(), scene.roots().end());
    while (!open.empty()) {
        golazor::SceneObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (const auto* label = o->tryGet<golazor::Label>()) labels[o->path()] = label->text;
        if (const auto* menu = o->tryGet<golazor::MenuController>()) paused = paused || menu->paused;
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    state["labels"] = std::move(labels);
    state["paused"] = paused;
    if (golazor::SceneObject* player = scene.tryFind("Player")) {
        const glm::vec3 at = player->position();
        state["player"] = {at.x, at.y, at.z};
        state["player_controllers"] = golazor::controllersJson(*player);
    }
}

}  // namespace

// The page's tests and benchmarks read the game through this: the scene, the time, the time scale,
// the texts on screen, the player's place, the device id and the whole preference store, as JSON.
// The caller frees the text.
extern "C" EMSCRIPTEN_KEEPALIVE char* golazor_probe() {
    nlohmann::json state = {{"ready", false}};
    if (game && game->engine) {
        golazor::Engine& engine = *game->engine;
        state["ready"] = engine.scene() != nullptr;
        state["scene"] = engine.scene() ? engine.scene()->name() : "";
        state["frame"] = engine.time().frameCount();
        state["time"] = engine.time().time();
        state["time_scale"] = engine.time().timeScale();
        state["hidden"] = game->hidden;
        state["device_id"] = game->device.deviceId();
        state["prefs"] = engine.prefs().toJson();
        if (engine.scene()) probeScene(*engine.scene(), state);
    }
    const std::string text = state.dump();
    char* out = static_cast<char*>(malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

int main(int, char**) {
    StartUp start;
    if (!readStartUp(start)) return 2;
    // Fingers reach the widgets as touches; SDL's made-up mouse clicks for them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Golazor cannot start: %s\n", SDL_GetError());
        return 1;
    }
    game = new WebGame();
    if (!game->window.open({})) {
        std::fprintf(stderr, "Golazor cannot open its canvas: %s\n", game->window.error().c_str());
        return 1;
    }
    game->renderer = std::make_unique<golazor::GlRenderer>(golazor::defaultResourceDir());
    int width = 0, height = 0;
    game->window.drawableSize(width, height);
    game->renderer->setViewport(width, height);
    if (!game->renderer->init()) {
        std::fprintf(stderr, "Golazor cannot draw in this browser (see the log above)\n");
        return 1;
    }
    game->renderer->setKeepStillFrames(true, false);
    game->prefs = std::make_unique<golazor::PreferenceStore>(golazor::PreferenceStore::defaultPath());
    if (game->device.hasTouchScreen()) game->input.noteSource(golazor::InputSource::Touch);
    game->audio = std::make_unique<golazor::SdlAudio>();
    game->sdl_input = std::make_unique<golazor::SdlInput>(game->input);
    game->device.setGamepads(game->sdl_input.get());
    game->sdl_ui = std::make_unique<golazor::SdlUiInput>(game->ui);
    try {
        if (!start.prefs.is_null()) game->prefs->loadJson(start.prefs);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "Golazor: prefs: %s\n", e.what());
        return 2;
    }
    golazor::EngineConfig config;
    config.seed = start.seed;
    game->engine = std::make_unique<golazor::Engine>(
        golazor::Platform{*game->prefs, game->device, game->input, *game->audio}, config);
    game->bot = golazor::makeScriptedPlayer(start.bot, start.seed);
    game->engine->setPhysics(&game->physics);
    game->house_ad_screen = std::make_unique<golazor::HouseAdPanels>(*game->engine);
    game->ads = std::make_unique<golazor::HouseAds>(*game->engine, *game->house_ad_screen);
    game->engine->setAds(game->ads.get());
    game->engine->setRenderHook(game->renderer.get());
    game->ranking = std::make_unique<golazor::WebRankingService>(
        game->engine->services(), golazor::WebRankingService::pageAddress(), GOLAZOR_RANKING_GAME);
    game->engine->setRankingService(game->ranking.get());
    if (!game->engine->start(start.scene)) {
        std::fprintf(stderr, "Golazor: the scene '%s' could not be loaded\n", start.scene.c_str());
        return 1;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    // The browser calls the frame at each of its animation frames, which pace the game as the
    // display's refresh does; main returns at once and the game lives on.
    emscripten_set_main_loop_arg(frameCallback, nullptr, 0, false);
    return 0;
}
