// A Classic match run headless with the scripted player: 240 seconds of frames at 60 fps in the
// real scene, physics, controllers and all. The ratio to real time is the counter "x_real_time".

#include <benchmark/benchmark.h>

#include "app/headless_runner.h"
#include "platform/core/log.h"

namespace golazor {
namespace {

void BM_ClassicMatchHeadless(benchmark::State& state) {
    HeadlessOptions o;
    o.scene = "Classic";
    o.seconds = 240.0;
    o.seed = 2;
    o.bot = "classic";
    o.prefs = nlohmann::json::parse(R"({"ints": {"Time_length": 4, "Tutorial_Classic": 1}})");
    Log::setEchoToStderr(false);
    int frames = 0;
    for (auto _ : state) {
        const HeadlessResult r = runHeadless(o);
        frames = r.frames;
        benchmark::DoNotOptimize(r.frames);
    }
    state.counters["frames"] = frames;
    state.counters["x_real_time"] =
        benchmark::Counter(o.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassicMatchHeadless)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace golazor
