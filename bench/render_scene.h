#pragma once

// A scene the size of a Classic match for the render benchmarks: about 400 objects, 150 of
// them visible meshes (players built from primitives, the goal, the pitch), every camera
// effect on (the game's colour grade too) and two highlighted objects.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/data/scene_library.h"
#include "platform/loop/engine.h"

namespace golazor::bench {

inline nlohmann::json matchSizeScene() {
    using nlohmann::json;
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 4.2, -9.5}},
                       {"rotation", {16, 0, 0}},
                       {"components",
                        {{{"type", "Camera"},
                          {"bloom", 2.0},
                          {"vignette", 0.4},
                          {"lens_distortion", -40.0},
                          {"chromatic_aberration", 0.5}},
                         {{"type", "CustomPostProcessing"}}}}});
    objects.push_back({{"name", "Sun"}, {"rotation", {50, -35, 0}}, {"components", {{{"type", "Light"}}}}});
    objects.push_back(
        {{"name", "Plane_start"},
         {"position", {0, 0, 15}},
         {"scale", {40, 1, 70}},
         // As on the Classic pitch, the ground takes shadows and throws none.
         {"components",
          {{{"type", "MeshRenderer"}, {"mesh", "Plane"}, {"material", "Grass"}, {"cast_shadows", false}}}}});
    objects.push_back({{"name", "Stand"},
                       {"position", {0, 2, 32}},
                       {"scale", {40, 4, 3}},
                       {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", "Crowd"}}}}});
    objects.push_back({{"template", "Prop_Goal"}, {"position", {0, 0, 20}}});
    objects.push_back({{"template", "Prop_Ball"}, {"position", {0, 0, 1.6}}});
    json ring = {{"name", "CircleStamina"},
                 {"position", {0, 0.03, 0}},
                 {"scale", {1.3, 1, 1.3}},
                 {"components", {{{"type", "MeshRenderer"}, {"mesh", "Ring"}, {"material", "Stamina"}}}}};
    objects.push_back({{"template", "Character_Player"}, {"position", {0, 0, 0.5}}, {"children", {ring}}});
    json teammate = {{"template", "Character_Teammate"}, {"position", {4.5, 0, 12}}};
    teammate["components"] = {{{"type", "Outline"}, {"mode", "OutlineAll"}}};
    objects.push_back(teammate);
    for (int i = 0; i < 5; ++i)
        objects.push_back({{"template", "Character_Defender"},
                           {"name", "Enem" + std::to_string(i)},
                           {"position", {-5.0 + 2.5 * i, 0, 10}},
                           {"rotation", {0, 180, 0}}});
    objects.push_back(
        {{"template", "Character_Goalkeeper"}, {"position", {0, 0, 19.3}}, {"rotation", {0, 180, 0}}});
    objects.push_back({{"template", "Character_Referee"}, {"position", {-7.5, 0, 8}}});
    // Markers, triggers and holders: objects with nothing to draw, as a match scene has many.
    json markers = json::array();
    for (int i = 0; i < 190; ++i)
        markers.push_back({{"name", "Marker" + std::to_string(i)}, {"position", {i % 10, 0, i / 10}}});
    objects.push_back({{"name", "Markers"}, {"children", markers}});
    return {{"objects", objects}};
}

/// Loads the benchmark scene into `engine` and runs it a moment so animators pose the figures.
inline bool startMatchSizeScene(Engine& engine) {
    engine.library().addScene("RenderBench", matchSizeScene());
    if (!engine.start("RenderBench")) return false;
    for (int i = 0; i < 10; ++i) engine.frame(1.0f / 60.0f);
    return true;
}

}  // namespace golazor::bench
