// The cost of the screen widgets per frame, and of what the desktop game does before its first
// menu frame apart from the window and the GL renderer: loading "Menu", laying it out, and the
// sounds it makes on first use.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/sound_bank.h"
#include "platform/data/scene_library.h"
#include "platform/frame/headless_platform.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"

namespace golazor {
namespace {

using nlohmann::json;

// 40 panels of a backdrop, a button with its caption, a slider and a label: 200 widgets.
json wideScreen() {
    json panels = json::array();
    for (int i = 0; i < 40; ++i) {
        const float x = -800.0f + static_cast<float>(i % 8) * 220.0f;
        const float y = 400.0f - static_cast<float>(i / 8) * 200.0f;
        json rect = {{"type", "UiRect"}, {"size", {200, 180}}};
        json button = {
            {"name", "Button" + std::to_string(i)},
            {"position", {0, 40, 0}},
            {"components", {{{"type", "UiRect"}, {"size", {180, 60}}}, {{"type", "Button"}}}},
            {"children", {{{"name", "Text"}, {"components", {{{"type", "Label"}, {"text", "Jugar ✸"}}}}}}}};
        json slider = {{"name", "Slider"},
                       {"position", {0, -20, 0}},
                       {"components",
                        {{{"type", "UiRect"}, {"size", {180, 30}}}, {{"type", "Slider"}, {"value", 0.5}}}}};
        json text = {{"name", "Info"},
                     {"position", {0, -65, 0}},
                     {"components",
                      {{{"type", "UiRect"}, {"size", {180, 40}}}, {{"type", "Label"}, {"text", "12:34"}}}}};
        panels.push_back({{"name", "Panel" + std::to_string(i)},
                          {"position", {x, y, 0}},
                          {"components", {rect, {{"type", "Image"}, {"color", {0, 0, 0, 0.5}}}}},
                          {"children", {button, slider, text}}});
    }
    return {
        {"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", panels}}}}};
}

void BM_LayoutAndDraw200Widgets(benchmark::State& state) {
    HeadlessPlatform h;
    h.engine.library().addScene("Wide", wideScreen());
    h.engine.start("Wide");
    setFocusedControl(h.engine.scene()->find("Button7"));
    size_t items = 0;
    for (auto _ : state) {
        UiDrawList list = buildUiDrawList(*h.engine.scene(), 1920, 1080);
        items = list.items.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_LayoutAndDraw200Widgets)->Unit(benchmark::kMicrosecond);

// A frame of the UI's input side with a finger moving on a joystick-free screen of 200 widgets.
void BM_UiUpdateWithAMovingFinger(benchmark::State& state) {
    HeadlessPlatform h;
    h.engine.library().addScene("Wide", wideScreen());
    h.engine.start("Wide");
    h.ui.setWindowSize(1920, 1080);
    h.ui.pointerDown(1, glm::vec2(500.0f, 500.0f));
    float x = 500.0f;
    for (auto _ : state) {
        x = x > 1400.0f ? 500.0f : x + 3.0f;
        h.ui.pointerMove(1, glm::vec2(x, 500.0f));
        h.ui.update(*h.engine.scene(), h.input);
    }
}
BENCHMARK(BM_UiUpdateWithAMovingFinger)->Unit(benchmark::kMicrosecond);

// What the game does for its first menu frame, short of the window, fonts and shaders.
void BM_MenuLoadAndFirstDrawList(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessPlatform h;
        h.engine.start("Menu");
        h.engine.frame(1.0f / 60.0f);
        benchmark::DoNotOptimize(buildUiDrawList(*h.engine.scene(), 1280, 720));
    }
}
BENCHMARK(BM_MenuLoadAndFirstDrawList)->Unit(benchmark::kMillisecond);

// What a key hint looks at each frame while keys or a pad were used last: the layout of a
// playing scene, to see whether an open panel lies above its control.
void BM_LayoutOfAPlayingScene(benchmark::State& state) {
    HeadlessPlatform h;
    h.prefs.setInt("Tutorial_Endless", 1);
    h.engine.start("Endless");
    h.engine.frame(1.0f / 60.0f);
    size_t nodes = 0;
    for (auto _ : state) {
        const UiLayout layout = layoutScene(*h.engine.scene(), 1280, 720);
        nodes = layout.nodes.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_LayoutOfAPlayingScene)->Unit(benchmark::kMicrosecond);

// Sounds are made on their first play; the longest is a scene's music.
void BM_SynthesiseOnFirstPlay(benchmark::State& state) {
    const char* name = state.range(0) == 0 ? "Sound_goal" : "Music_Inferno";
    for (auto _ : state) {
        SoundBank bank(SoundBank::defaultPath(), 44100);
        benchmark::DoNotOptimize(bank.clip(name));
    }
    state.SetLabel(name);
}
BENCHMARK(BM_SynthesiseOnFirstPlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace golazor
