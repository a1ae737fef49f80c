// The engine's own cost: a frame with nothing to do but call controllers, a look-up by path,
// and the load of a big scene file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/data/scene_library.h"
#include "platform/frame/headless_platform.h"

namespace golazor {

// A controller with a little of the work every real one does each frame.
class BenchTickController : public Controller {
  public:
    float speed = 1.0f;
    void onFrame() override {
        // The move is scaled by the frame's length: at speed 0.5 and 1/60 s a leaf goes about
        // 0.0083 along z, so its position changes on every frame.
        object().setLocalPosition(object().localPosition() +
                                  glm::vec3(0.0f, 0.0f, speed * time().deltaTime()));
    }
    void onPhysicsStep() override { counter += 1; }
    int counter = 0;
};

// bigScene() names this type and its "speed" in JSON, so both strings must stay the same there and
// here.
GOLAZOR_REGISTER(BenchTickController) {
    type.field("speed", &BenchTickController::speed);
}

namespace {

using nlohmann::json;

// 2,000 objects in 20 groups of 10 rows of 10, with a controller on 300 of them.
json bigScene() {
    json objects = json::array();
    int controllers = 0;
    for (int g = 0; g < 20; ++g) {
        json rows = json::array();
        for (int r = 0; r < 10; ++r) {
            // Nine leaves and the row itself make ten objects; with the group objects the scene
            // holds 20 + 200 + 1,800 = 2,020.
            json leaves = json::array();
            for (int l = 0; l < 9; ++l) {
                json leaf = {{"name", "Leaf" + std::to_string(l)}, {"position", {l, r, g}}};
                // Leaves 0, 3 and 6 qualify, 30 in a group, so the cap of 300 is reached at the
                // end of Group9 and the later groups carry no controllers.
                if (controllers < 300 && l % 3 == 0) {
                    leaf["components"] = json::array({{{"type", "BenchTickController"}, {"speed", 0.5}}});
                    ++controllers;
                }
                leaves.push_back(leaf);
            }
            rows.push_back({{"name", "Row" + std::to_string(r)}, {"children", leaves}});
        }
        objects.push_back({{"name", "Group" + std::to_string(g)}, {"children", rows}});
    }
    return {{"objects", objects}};
}

struct World : HeadlessPlatform {
    World() {
        Log::setEchoToStderr(false);
        // The scene is handed over in memory under the name that start() asks for next.
        engine.library().addScene("Big", bigScene());
        engine.start("Big");
    }
};

void BM_FrameWith2000Objects300Controllers(benchmark::State& state) {
    World world;
    // One frame before the timed loop keeps what only the first frame costs out of the figure.
    world.engine.frame(1.0f / 60.0f);
    for (auto _ : state) world.engine.frame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(world.engine.scene()->objects().size());
    state.counters["controllers"] = static_cast<double>(world.engine.scene()->controllers().size());
}
BENCHMARK(BM_FrameWith2000Objects300Controllers)->Unit(benchmark::kMicrosecond);

void BM_FindThreeLevelPath(benchmark::State& state) {
    World world;
    int i = 0;
    const std::string paths[] = {"Group7/Row3/Leaf5", "Group19/Row9/Leaf8", "Group0/Row0/Leaf0",
                                 "Group12/Row5/Leaf2"};
    // The mask walks round the four paths, so their number must stay a power of two and match it.
    // Each path names a leaf bigScene() makes, from the first to the very last.
    for (auto _ : state) benchmark::DoNotOptimize(world.engine.scene()->tryFind(paths[i++ & 3]));
}
BENCHMARK(BM_FindThreeLevelPath)->Unit(benchmark::kNanosecond);

void BM_Load2000ObjectSceneFile(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "golazor_bench_scenes";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the loop loads it.
    std::ofstream(dir / "Big.json") << bigScene().dump(2);
    EngineConfig config;
    config.scene_dir = dir.string();
    HeadlessPlatform platform(config);
    for (auto _ : state) benchmark::DoNotOptimize(platform.engine.library().loadOrThrow("Big"));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Load2000ObjectSceneFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace golazor
