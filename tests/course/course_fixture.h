#pragma once

// The player scene of "Endless" with a small course of its own: fourteen sections under the
// game's "Obstacles" (the last the bonus), each a trigger box off to the side of the lane that
// slides towards the pass marker "Start"; and the game's distance counter with its label, bar,
// trophies and star.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "course/km_controller.h"
#include "course/obstacle_controller.h"
#include "course/one_obstacle_controller.h"
#include "course/slider_classic_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {

/// What a course test may change before the scene starts.
struct CourseOptions {
    /// World units per second of every section at factor 1; 0 holds the course still.
    float section_speed = 10.0f;
    /// The course factors as the scene sets them.
    float multiplier = 1.0f;
    /// Length of a round in km: the maximum of "SliderDistance".
    float round_length = 10.0f;
    /// Easing rate of the distance bar.
    float bar_speed = 5.0f;
};

namespace course_scene {

using nlohmann::json;
using player_scene::named;
using player_scene::v3;

/// Sections 0 to 12 and the bonus section 13.
inline constexpr int kSections = 14;
/// Where every section starts: its trigger box (1 unit deep) is 1 unit short of "Start".
inline constexpr float kSectionZ = 2.0f;
/// "Start" is deep enough that a section is still inside it when its pass ends 0.2 s later.
inline constexpr float kStartZ = -3.0f;
inline constexpr float kStartDepth = 6.0f;
/// A section's box first overlaps "Start" once the section stands this far along z.
inline constexpr float kContactZ = kStartZ + kStartDepth / 2.0f + 0.5f;
// Off to the side, so neither the sections nor the marker touch the player's shapes.
inline constexpr float kSideX = 20.0f;

inline json box(float size) {
    return {{"type", "Collider"}, {"shape", "box"}, {"size", v3(size, size, size)}, {"trigger", true}};
}

inline json sections(const CourseOptions& o) {
    json list = json::array();
    for (int i = 0; i < kSections; ++i) {
        json s = named("Section" + std::to_string(i),
                       {box(1.0f), {{"type", "OneObstacleController"}, {"speed", o.section_speed}}});
        s["position"] = v3(kSideX, 0.0f, kSectionZ);
        list.push_back(s);
    }
    return list;
}

inline json courseScene(const CourseOptions& o) {
    json scene = player_scene::playerScene(PlayerSceneOptions{});
    // Sections of the tests' own in place of the game's, which would bring their obstacles.
    json& course = player_scene::topLevel(scene, "Obstacles");
    player_scene::setValues(course, "ObstacleController",
                            {{"multiplier", o.multiplier}, {"multiplier_aux", o.multiplier}});
    course["children"] = sections(o);
    // The game's distance counter, its bar set to the round and easing the tests ask for.
    json& counter = player_scene::topLevel(scene, "KMController");
    for (json& child : counter["children"])
        if (child["name"] == "SliderDistance") {
            player_scene::setValues(child, "Slider", {{"max_value", o.round_length}});
            player_scene::setValues(child, "SliderClassicController", {{"speed", o.bar_speed}});
        }
    json marker = box(1.0f);
    marker["size"] = v3(1.0f, 1.0f, kStartDepth);
    json start = named("Start", {marker});
    start["position"] = v3(kSideX, 0.0f, kStartZ);
    player_scene::insertBeforePlayer(scene, json::array({start}));
    return scene;
}

}  // namespace course_scene

/// The course scene on the real engine with physics, 0.02 s frames of one physics step each.
/// The first frame has run: the picker's start has picked section 0.
struct CourseRig : EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit CourseRig(const CourseOptions& options = {}) {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, "Endless");
        prefs.setFloat("SliderSensitivity", 1.0f);
        start("Endless", course_scene::courseScene(options));
        frames(1, kStep);
    }

    /// The object at `path`, active or not; fails the test when there is none.
    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("fixture has no object " + path);
        return *found;
    }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
    ObstacleController& picker() { return object("Obstacles").get<ObstacleController>(); }
    MenuController& menu() { return object("MenuController").get<MenuController>(); }
    KMController& km() { return object("KMController").get<KMController>(); }
    SceneObject& section(int i) { return object("Obstacles").child(i); }
    const std::string& text() { return object("TextScore").get<Label>().text; }
    float bar() { return object("SliderDistance").get<Slider>().value; }
    SliderClassicController& barController() {
        return object("SliderDistance").get<SliderClassicController>();
    }
    glm::vec4 star() { return object("Star").get<Image>().color; }
    void steps(int n) { frames(n, kStep); }

    /// Index of the one active section; -1 when none or several are active.
    int activeSection() {
        int found = -1;
        for (int i = 0; i < object("Obstacles").childCount(); ++i) {
            if (!section(i).activeSelf()) continue;
            if (found != -1) return -1;
            found = i;
        }
        return found;
    }
    /// Index of the one active trophy; -1 when none or several are active.
    int activeTrophy() {
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (!object("Trophies").child(i).activeSelf()) continue;
            if (found != -1) return -1;
            found = i;
        }
        return found;
    }
    /// Picks logged so far.
    int picks() { return static_cast<int>(logLines("NEXT OBSTACLE ").size()); }
    /// Runs frames until the picker has picked once more, `limit` frames at most; false if it never did.
    bool untilNextPick(int limit = 200) {
        const int before = picks();
        for (int i = 0; i < limit; ++i) {
            steps(1);
            if (picks() > before) return true;
        }
        return false;
    }
};

}  // namespace golazor::test
