#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace golazor {

/// Every scene and template of a scene folder, built: {"scenes": {name: [root, ...]},
/// "templates": {name: [root]}}. Each object shows its name, tag, active flag and local
/// placement, its components in order with their enabled flag and the designer values the
/// loader gave them (a reference as "@" and the full path of the object it found), and its
/// children in order. Two folders with the same trees build the same scenes, whatever their files
/// look like. A template is built alone in an empty scene; one that points at objects of the scene
/// around it shows its load error instead, as does a scene that fails to load.
struct SceneTrees {
    nlohmann::json trees;
    /// Scenes that failed to load (the materials file is no scene and is not counted).
    int failed_scenes = 0;
};

SceneTrees dumpSceneTrees(const std::string& dir);

}  // namespace golazor
