// CPU cost of preparing a frame of a Classic-size scene: walking the tree, culling and sorting
// into instanced batches. No graphics context: the same list the OpenGL renderer submits.

#include <benchmark/benchmark.h>

#include "bench/render_scene.h"
#include "platform/render/render_frame.h"
#include "tests/support/test_engine.h"

namespace golazor {
namespace {

void BM_RenderFrameBuild(benchmark::State& state) {
    test::TestEngine t;
    if (!bench::startMatchSizeScene(t.engine)) {
        state.SkipWithError("the benchmark scene did not load");
        return;
    }
    FrameBuilder builder;
    RenderFrame frame;
    for (auto _ : state) {
        builder.build(t.scene(), 1280, 720, frame);
        benchmark::DoNotOptimize(frame.models.data());
    }
    state.counters["objects"] = static_cast<double>(t.scene().objects().size());
    state.counters["meshes"] = frame.meshes_seen;
    state.counters["batches"] = static_cast<double>(frame.opaque.size() + frame.transparent.size());
    state.counters["scene_draw_calls"] = frame.sceneDrawCalls();
}
BENCHMARK(BM_RenderFrameBuild);

// A whole frame of the game loop without drawing: game code, animators and the frame list.
void BM_RenderFrameWithAnimators(benchmark::State& state) {
    test::TestEngine t;
    if (!bench::startMatchSizeScene(t.engine)) {
        state.SkipWithError("the benchmark scene did not load");
        return;
    }
    FrameBuilder builder;
    RenderFrame frame;
    for (auto _ : state) {
        t.engine.frame(1.0f / 60.0f);
        builder.build(t.scene(), 1280, 720, frame);
        benchmark::DoNotOptimize(frame.models.data());
    }
}
BENCHMARK(BM_RenderFrameWithAnimators);

}  // namespace
}  // namespace golazor
