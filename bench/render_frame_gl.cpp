// golazor_frame_bench: the OpenGL renderer drawing a Classic-size scene with every effect at
// 1280x720 in a hidden window (run under a virtual display for the software renderer). Each
// iteration is one full frame, finished on the GPU side before the clock stops.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <thread>

#include "bench/render_scene.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/renderers.h"
#include "platform/render/sdl_window.h"
#include "tests/support/test_engine.h"

namespace golazor {
namespace {

// state.range(0): 1 with every effect and highlight on, 0 with all of them off.
void BM_GlFrame(benchmark::State& state) {
    GameWindow window;
    GameWindow::Options options;
    options.hidden = true;
    if (!window.open(options)) {
        state.SkipWithError("no OpenGL context (is there a DISPLAY?)");
        return;
    }
    window.setVsync(false);
    GlRenderer renderer(defaultResourceDir());
    renderer.setViewport(1280, 720);
    renderer.setOffscreen(true);
    testing::TestEngine t;
    if (!renderer.init() || !bench::startMatchSizeScene(t.engine)) {
        state.SkipWithError("the renderer or the scene did not start");
        return;
    }
    if (state.range(0) == 0) {
        Camera& camera = *mainCamera(t.scene());
        for (EffectSetting* e :
             {&camera.bloom, &camera.vignette, &camera.lens_distortion, &camera.chromatic_aberration})
            e->intensity = 0.0f;
        for (Outline* o : t.scene().tryFindAny("Friend_hit")->getInChildren<Outline>()) o->enabled = false;
        for (Outline* o : t.scene().tryFindAny("Ball")->getInChildren<Outline>()) o->enabled = false;
    }
    for (int i = 0; i < 5; ++i) renderer.render(t.scene());
    glFinish();
    double submit_ms = 0.0;
    for (auto _ : state) {
        t.engine.frame(1.0f / 60.0f);
        renderer.render(t.scene());
        glFinish();
        submit_ms += renderer.stats().submit_ms;
    }
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["submit_ms"] = submit_ms / static_cast<double>(state.iterations());
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_GlFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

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
