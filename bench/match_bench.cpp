// A Classic match run headless with the scripted player: 240 seconds of frames at 60 fps in the
// real scene, physics, controllers and all. The ratio to real time is the counter "x_real_time".
// And twenty matches in a row in one process: the game's live allocations after the second and
// after the twentieth, which stay the same unless something is kept from match to match.

#include <benchmark/benchmark.h>

#include <string>

#include "app/headless_runner.h"
#include "bench/allocation_count.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"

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

// Notes the live allocations at the start of each match: the frame the match clock comes back
// after a match over.
class MatchStarts : public RenderHook {
  public:
    void render(Scene& scene) override {
        const bool over = scene.engine().time().timeScale() == 0.0f;
        if (was_over_ && !over) live.push_back(bench::liveAllocations());
        was_over_ = over;
    }
    std::vector<long> live;

  private:
    bool was_over_ = false;
};

void BM_ClassicMatchesInARow(benchmark::State& state) {
    constexpr int kMatches = 20;
    HeadlessOptions o;
    o.scene = "Classic";
    // A four-minute match takes about 330 s with the bot's aiming; the restart's advertisement
    // a few more.
    o.seconds = 345.0 * kMatches;
    o.seed = 2;
    o.bot = "classic";
    o.bot_again = true;
    o.keep_dumps = false;
    o.prefs = nlohmann::json::parse(R"({"ints": {"Time_length": 4, "Tutorial_Classic": 1}})");
    // A dump now and then, as a bug report's script takes them: the runner's record of the
    // sounds played goes with each, so what stays is the game's own.
    nlohmann::json events = nlohmann::json::array();
    for (int at = 30; at < o.seconds; at += 30)
        events.push_back({{"at", at}, {"dump", "at_" + std::to_string(at)}});
    o.script = {{"events", events}};
    Log::setEchoToStderr(false);
    MatchStarts starts;
    o.render = &starts;
    for (auto _ : state) runHeadless(o);
    // Pauses and advertisements stop the clock too, so only restarts well apart count as matches.
    if (starts.live.size() < 3) {
        state.SkipWithError("fewer than three matches were played");
        return;
    }
    state.counters["match_starts"] = static_cast<double>(starts.live.size());
    state.counters["live_at_second"] = static_cast<double>(starts.live[1]);
    state.counters["live_at_last"] = static_cast<double>(starts.live.back());
    const long growth = starts.live.back() - starts.live[1];
    state.counters["live_growth"] = static_cast<double>(growth);
    // A few hundred allocations come and go with what is on screen at a match's start.
    if (growth > 500) state.SkipWithError(("live allocations grew by " + std::to_string(growth)).c_str());
}
BENCHMARK(BM_ClassicMatchesInARow)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace golazor
