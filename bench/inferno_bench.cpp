// One frame of "Inferno" in the thick of the fight: the real scene file with the boss, the flame
// wall, the player, ball, pointer, camera rig and shell, and all four asteroids in flight (the
// heart asteroid sent in beside the other three). Each frame is one physics step; the player
// steers from side to side and is kept alive, so the asteroids go on hitting and recycling.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/audio/headless_audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/headless_device.h"
#include "platform/frame/headless_platform.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "player/player_controller.h"

namespace golazor {
namespace {

constexpr float kFrame = 0.02f;
constexpr int kTurnEvery = 40;

struct Fight : HeadlessPlatform {
    int frames = 0;

    Fight() {
        Log::setEchoToStderr(false);
        prefs.setInt("Tutorial_Inferno", 1);
        if (!engine.start("Inferno")) std::abort();
        HeadlessPlatform::frame(kFrame);
        engine.scene()->find("Asteroids").child(3).find("Rock").child(0).setActive(true);
    }
    // The first slot's draw at "Start" puts one of "Asteroid1" and "Asteroid4" away; both stay out.
    void allFour() {
        for (SceneObject* a : engine.scene()->find("Asteroids").children()) a->setActive(true);
    }
    PlayerController& player() { return engine.scene()->find("Player").get<PlayerController>(); }
    int inFlight() {
        int n = 0;
        for (const SceneObject* a : engine.scene()->find("Asteroids").children()) n += a->activeSelf();
        return n;
    }
    void frame() {
        if (frames++ % kTurnEvery == 0)
            input.setAxisOverride("Horizontal", (frames / kTurnEvery) % 2 ? -1.0f : 1.0f);
        player().life_total = 3;
        allFour();
        HeadlessPlatform::frame(kFrame);
        audio.dropTaken();
    }
};

void BM_InfernoFrameFourAsteroids(benchmark::State& state) {
    Fight fight;
    for (int i = 0; i < 120; ++i) fight.frame();
    for (auto _ : state) fight.frame();
    state.counters["asteroids"] = fight.inFlight();
    state.counters["lives"] = fight.player().life_total;
}
BENCHMARK(BM_InfernoFrameFourAsteroids)->MinTime(3.0);

}  // namespace
}  // namespace golazor
