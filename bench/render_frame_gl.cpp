// golazor_frame_bench: the OpenGL renderer drawing a Classic-size scene with every effect at
// 1280x720 in a hidden window (run under a virtual display for the software renderer). Each
// iteration is one full frame, finished on the GPU side before the clock stops. The timed runs
// wait after each part of the frame and report its milliseconds (shadow_ms, scene_ms, ...).
// BM_GlClassicMatch draws the frames of a real match instead. For the software renderer on two
// cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 golazor_frame_bench --benchmark_counters_tabular=true

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <thread>

#include "app/headless_runner.h"
#include "bench/render_scene.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/renderers.h"
#include "platform/render/sdl_window.h"
#include "shell/custom_post_processing.h"
#include "tests/support/test_engine.h"

namespace golazor {
namespace {

// The cores this process may run on (taskset narrows them), which is what the driver's
// threads share.
double usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return std::thread::hardware_concurrency();
    return CPU_COUNT(&set);
}

// Milliseconds of CPU time this process has used, over all its threads (the driver's too).
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A hidden window and a renderer drawing 1280x720 off screen in it; false, with the benchmark
// skipped and the reason given, when either cannot start.
bool openHiddenRenderer(benchmark::State& state, GameWindow& window, GlRenderer& renderer) {
    GameWindow::Options options;
    options.hidden = true;
    if (!window.open(options)) {
        state.SkipWithError("no OpenGL context (is there a DISPLAY?)");
        return false;
    }
    window.setVsync(false);
    renderer.setViewport(1280, 720);
    renderer.setOffscreen(true);
    if (!renderer.init()) {
        state.SkipWithError("the renderer did not start");
        return false;
    }
    return true;
}

// state.range(0): 1 with every effect, the colour grade and highlights on, 0 with all of them off;
// 2 as most frames of a match are: the colour grade and the highlights, the camera's effects at 0;
// 3 as those while aiming, with the vignette too.
// state.range(1): 1 waits after each part of the frame to time it (see the *_ms counters).
// state.range(2): the render scale in percent: the scene drawn at that share of 1280x720 each
// way, as the desktop game does on a machine too slow for the whole window.
void BM_GlFrame(benchmark::State& state) {
    GameWindow window;
    GlRenderer renderer(defaultResourceDir());
    if (!openHiddenRenderer(state, window, renderer)) return;
    renderer.setRenderScale(static_cast<float>(state.range(2)) / 100.0f);
    test::TestEngine t;
    if (!bench::startMatchSizeScene(t.engine)) {
        state.SkipWithError("the scene did not start");
        return;
    }
    if (state.range(0) != 1) {
        Camera& camera = *mainCamera(t.scene());
        for (EffectSetting* e :
             {&camera.bloom, &camera.vignette, &camera.lens_distortion, &camera.chromatic_aberration})
            e->intensity = 0.0f;
    }
    // Aiming darkens the corners as the pointer does.
    if (state.range(0) == 3) mainCamera(t.scene())->vignette.intensity = 0.6f;
    if (state.range(0) == 0) {
        for (Outline* o : t.scene().tryFindAny("Friend_hit")->getInChildren<Outline>()) o->enabled = false;
        for (Outline* o : t.scene().tryFindAny("Ball")->getInChildren<Outline>()) o->enabled = false;
        mainCamera(t.scene())->object().get<CustomPostProcessing>().enabled = false;
    }
    const bool timed = state.range(1) != 0;
    renderer.setPassTiming(timed);
    for (int i = 0; i < 5; ++i) renderer.render(t.scene());
    glFinish();
    RenderStats sum;
    const double cpu_start = processCpuMs();
    for (auto _ : state) {
        t.engine.frame(1.0f / 60.0f);
        renderer.render(t.scene());
        glFinish();
        const RenderStats& s = renderer.stats();
        sum.submit_ms += s.submit_ms;
        sum.shadow_ms += s.shadow_ms;
        sum.scene_ms += s.scene_ms;
        sum.outline_ms += s.outline_ms;
        sum.image_ms += s.image_ms;
        sum.bloom_ms += s.bloom_ms;
        sum.composite_ms += s.composite_ms;
        sum.ui_ms += s.ui_ms;
    }
    const double n = static_cast<double>(state.iterations());
    // With the machine shared, the work done is steadier than the time it took.
    state.counters["all_threads_cpu_ms"] = (processCpuMs() - cpu_start) / n;
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["submit_ms"] = sum.submit_ms / n;
    if (timed) {
        state.counters["shadow_ms"] = sum.shadow_ms / n;
        state.counters["scene_ms"] = sum.scene_ms / n;
        state.counters["outline_ms"] = sum.outline_ms / n;
        state.counters["image_ms"] = sum.image_ms / n;
        state.counters["bloom_ms"] = sum.bloom_ms / n;
        state.counters["composite_ms"] = sum.composite_ms / n;
        state.counters["ui_ms"] = sum.ui_ms / n;
    }
    state.counters["cores"] = usableCores();
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_GlFrame)
    ->ArgNames({"effects", "timed", "scale"})
    ->Args({1, 0, 100})
    ->Args({0, 0, 100})
    ->Args({1, 1, 100})
    ->Args({0, 1, 100})
    ->Args({2, 0, 100})
    ->Args({2, 1, 100})
    ->Args({3, 0, 100})
    ->Args({3, 1, 100})
    ->Args({1, 0, 60})
    ->Args({1, 1, 60})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Draws every frame from `first` on, adding up the work each took and, with pass timing on,
// where it went.
class MatchFrames : public RenderHook {
  public:
    MatchFrames(GlRenderer& renderer, int first) : renderer_(renderer), first_(first) {}

    void render(Scene& scene) override {
        if (++frame_ == first_) cpu_start_ = processCpuMs();
        if (frame_ < first_) return;
        renderer_.render(scene);
        glFinish();
        const RenderStats& s = renderer_.stats();
        for (size_t i = 0; i < kParts; ++i) sum_[i] += s.*kPart[i];
        ++drawn_;
    }

    void report(benchmark::State& state, bool timed) const {
        const double n = std::max(1, drawn_);
        state.counters["all_threads_cpu_ms"] = (processCpuMs() - cpu_start_) / n;
        state.counters["frames"] = drawn_;
        for (size_t i = 0; i < kParts; ++i)
            if (timed || i == 0) state.counters[kName[i]] = sum_[i] / n;
    }

  private:
    static constexpr size_t kParts = 8;
    static constexpr double RenderStats::*kPart[kParts] = {
        &RenderStats::submit_ms,    &RenderStats::shadow_ms, &RenderStats::scene_ms,
        &RenderStats::outline_ms,   &RenderStats::image_ms,  &RenderStats::bloom_ms,
        &RenderStats::composite_ms, &RenderStats::ui_ms};
    static constexpr const char* kName[kParts] = {"submit_ms", "shadow_ms", "scene_ms",     "outline_ms",
                                                  "image_ms",  "bloom_ms",  "composite_ms", "ui_ms"};
    GlRenderer& renderer_;
    int first_;
    int frame_ = 0;
    int drawn_ = 0;
    double cpu_start_ = 0.0;
    double sum_[kParts] = {};
};

// Every frame of a mode played by the scripted player drawn from the tenth second to the
// fortieth at 1280x720: what the desktop game draws in play, without showing it in a window.
// The CPU counter includes the game's own frame. state.range(0): 1 times each part of the frame;
// state.range(1): 1 with "RTX" on.
void playDrawn(benchmark::State& state, const char* scene, const char* bot, uint32_t seed) {
    GameWindow window;
    GlRenderer renderer(defaultResourceDir());
    if (!openHiddenRenderer(state, window, renderer)) return;
    const bool timed = state.range(0) != 0;
    renderer.setPassTiming(timed);
    HeadlessOptions run;
    run.scene = scene;
    run.seconds = 40.0;
    run.seed = seed;
    run.bot = bot;
    run.prefs = {{"ints",
                  {{"Time_length", 4},
                   {std::string("Tutorial_") + scene, 1},
                   {"RTX", static_cast<int>(state.range(1))}}}};
    run.keep_dumps = false;
    MatchFrames frames(renderer, 600);
    run.render = &frames;
    for (auto _ : state) {
        if (!runHeadless(run).ok) state.SkipWithError("the match did not start");
    }
    frames.report(state, timed);
    state.counters["cores"] = usableCores();
}

// A Classic match.
void BM_GlClassicMatch(benchmark::State& state) {
    playDrawn(state, "Classic", "classic", 2);
}
BENCHMARK(BM_GlClassicMatch)
    ->ArgNames({"timed", "rtx"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// An Inferno fight, the one seed 14 brings.
void BM_GlInfernoFight(benchmark::State& state) {
    playDrawn(state, "Inferno", "inferno", 14);
}
BENCHMARK(BM_GlInfernoFight)
    ->ArgNames({"timed", "rtx"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace golazor

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "golazor_frame_bench: no display: %s\n", SDL_GetError());
        return 3;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
