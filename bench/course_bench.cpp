// One frame of "Endless" in a busy section: the real scene file with its player, ball, pointer,
// camera rig and shell, and a course of its own in place of "Obstacles": fourteen long sections,
// each with two dozen obstacle boxes sweeping across the lane, sixteen fence pieces on resting
// bodies, a dozen spinning items and two spinners, the distance counter with its label, bar,
// trophies and star, and the pass marker "Start". Each frame is one physics step; the player
// steers from side to side. Besides the CPU time per frame it counts heap allocations, apart for
// the frames inside a section and for those of a pass from one section to the next.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/allocation_count.h"
#include "course/obstacle_controller.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/scene_library.h"
#include "platform/device/headless_device.h"
#include "platform/frame/headless_platform.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "player/player_controller.h"

namespace golazor {
namespace {

using nlohmann::json;

constexpr float kFrame = 0.02f;
constexpr int kTurnEvery = 40;
constexpr int kSections = 14;
// A section is 60 units long and runs at 10 units per second: a pass every 6 seconds or so.
constexpr float kSectionLength = 60.0f;
constexpr int kObstaclesPerSection = 24;
constexpr int kItemsPerSection = 12;
constexpr int kFencePiecesPerSection = 16;
// The run starts over after this many sections, as a player's restart does.
constexpr int kSectionsPerRun = 40;

json v3(float x, float y, float z) {
    return json::array({x, y, z});
}

json triggerBox(float sx, float sy, float sz, float cz = 0.0f) {
    return {{"type", "Collider"},
            {"shape", "box"},
            {"size", v3(sx, sy, sz)},
            {"center", v3(0, 0, cz)},
            {"trigger", true}};
}

json named(const std::string& name, json components, json children = json::array()) {
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

// Obstacles across alternate halves of the lane every 2.5 units, items between them; the far-end
// box of the section meets "Start" once all of it has gone past. The obstacles sweep through the
// player's shapes, whose contacts are all heard; they carry no "Obstacle" tag (as knocked-out
// ones), so the player takes no harm and the run goes on.
json section(int index) {
    json children = json::array();
    for (int i = 0; i < kObstaclesPerSection; ++i) {
        json o = named("Fence" + std::to_string(i), {triggerBox(1.2f, 1.0f, 0.3f)});
        o["position"] = v3(i % 2 ? -0.2f : 1.6f, 0.0f, 5.0f + 2.5f * static_cast<float>(i));
        children.push_back(o);
    }
    for (int i = 0; i < kFencePiecesPerSection; ++i) {
        json o = named("Fence_piece" + std::to_string(i),
                       {{{"type", "RigidBody"}, {"mass", 1.0f}, {"gravity", true}, {"constraints", 126}},
                        {{"type", "Collider"}, {"shape", "box"}, {"size", v3(0.3f, 0.3f, 0.3f)}},
                        {{"type", "FenceController"}}});
        o["position"] =
            v3(-0.4f + 0.3f * static_cast<float>(i % 8), 0.0f, 20.0f + 10.0f * static_cast<float>(i / 8));
        children.push_back(o);
    }
    children.push_back(named("Spinner", {{{"type", "RotateObjectController"}, {"speed", 90}}}));
    children.push_back(named("Wheel", {{{"type", "ImageRotateController"}, {"speed", 45.0f}}}));
    for (int i = 0; i < kItemsPerSection; ++i) {
        json o = named("Item" + std::to_string(i),
                       {triggerBox(0.4f, 0.4f, 0.4f), {{"type", "ItemController"}, {"speed", 90.0f}}});
        o["position"] = v3(i % 2 ? 1.6f : -0.2f, 0.5f, 6.25f + 5.0f * static_cast<float>(i));
        children.push_back(o);
    }
    json s = named(
        "Section" + std::to_string(index),
        {triggerBox(4.0f, 1.0f, 1.0f, kSectionLength), {{"type", "OneObstacleController"}, {"speed", 10.0f}}},
        children);
    s["position"] = v3(0.7f, 0.0f, 4.0f);
    return s;
}

json label(const std::string& name) {
    return named(name, {{{"type", "Label"}}});
}

// The real scene with this benchmark's course: "Obstacles" replaced, the counter's objects added
// where the scene has none of that name.
json endlessWithCourse(const std::string& scene_dir) {
    std::ifstream file(scene_dir + "/Endless.json");
    json scene = json::parse(file, nullptr, false);
    if (scene.is_discarded()) std::abort();
    json sections = json::array();
    for (int i = 0; i < kSections; ++i) sections.push_back(section(i));
    json trophies = json::array();
    for (int i = 0; i < 4; ++i) trophies.push_back(named("Trophy" + std::to_string(i), json::array()));
    json start = named("Start", {triggerBox(30.0f, 4.0f, 1.0f)});
    start["position"] = v3(0.0f, 0.0f, -4.0f);
    const json course[] = {
        named("Obstacles", {{{"type", "ObstacleController"}}}, sections),
        start,
        named("KMController", {{{"type", "KMController"}}}),
        label("TextScore"),
        named("SliderDistance", {{{"type", "Slider"}, {"max_value", 10.0f}},
                                 {{"type", "SliderClassicController"}, {"speed", 5.0f}}}),
        named("Trophies", json::array(), trophies),
        named("Star", {{{"type", "Image"}}}),
    };
    json& objects = scene["objects"];
    for (const json& object : course) {
        bool found = false;
        for (json& o : objects)
            if (o.value("name", "") == object["name"]) {
                if (object["name"] == "Obstacles") o = object;
                found = true;
            }
        // Before the player's rig, as the real objects stand.
        if (!found) objects.insert(objects.begin() + 1, object);
    }
    return scene;
}

struct Course : HeadlessPlatform {
    int frames = 0;

    Course() {
        Log::setEchoToStderr(false);
        prefs.setInt("Tutorial_Endless", 1);
        engine.library().addScene("Endless", endlessWithCourse(engine.library().dir()));
        if (!engine.start("Endless")) std::abort();
        HeadlessPlatform::frame(kFrame);
    }
    PlayerController& player() { return engine.scene()->find("Player").get<PlayerController>(); }
    ObstacleController& picker() { return engine.scene()->find("Obstacles").get<ObstacleController>(); }
    void frame() {
        if (frames++ % kTurnEvery == 0)
            input.setAxisOverride("Horizontal", (frames / kTurnEvery) % 2 ? -1.0f : 1.0f);
        HeadlessPlatform::frame(kFrame);
    }
};

// A pass is the frame in which a section meets "Start" (its wait begins), the frame of the pick
// 0.2 s later and the one after it (the physics world takes in the new section's bodies, the
// counter shows the new kilometre); every other frame is a frame inside a section.
void BM_EndlessFrameBusySection(benchmark::State& state) {
    Course course;
    // Two whole passes first, so every buffer has its size and every section seen has started.
    const int first = course.picker().total_in_row;
    while (course.picker().total_in_row < first + 2) course.frame();

    long section_allocs = 0, pass_allocs = 0;
    int section_frames = 0, picks = 0;
    // The warm-up ends with a pick.
    bool just_picked = true;
    for (auto _ : state) {
        const long before = bench::allocationCount();
        const int picked = course.picker().total_in_row;
        const size_t waiting = course.engine.sequences().waiting();
        course.frame();
        const long made = bench::allocationCount() - before;
        const bool picked_now = course.picker().total_in_row != picked;
        const bool pass = picked_now || just_picked || course.engine.sequences().waiting() > waiting;
        just_picked = picked_now;
        if (!pass) {
            section_frames += 1;
            section_allocs += made;
            continue;
        }
        pass_allocs += made;
        if (!picked_now) continue;
        picks += 1;
        // A player's run rarely passes 40 sections; starting over keeps the course at the speeds
        // of a real run instead of letting the factor grow without end.
        if (course.picker().total_in_row >= kSectionsPerRun) course.picker().Restart();
    }
    state.counters["allocs_per_section_frame"] =
        static_cast<double>(section_allocs) / static_cast<double>(section_frames > 0 ? section_frames : 1);
    state.counters["allocs_per_pass"] =
        static_cast<double>(pass_allocs) / static_cast<double>(picks > 0 ? picks : 1);
    state.counters["picks"] = picks;
    state.counters["lives"] = course.player().life_total;
}
BENCHMARK(BM_EndlessFrameBusySection)->MinTime(3.0);

}  // namespace
}  // namespace golazor
