#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace golazor {

class Scene;
class SceneHost;
class SceneObject;

/// Reads scene files (`<dir>/<Name>.json`) and templates (`<dir>/templates/<Name>.json`) and
/// builds them into scenes. Scene and template texts may also be given in memory (tests).
///
/// A scene file is {"objects": [object, ...]}; a template file is one object. An object is
///     {"name": "Gameover", "tag": "Untagged", "active": true,
///      "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
///      "template": "Heart" (optional: start from that template, then apply these keys),
///      "components": [{"type": "MenuController", "<field>": value, ...}, ...],
///      "children": [object, ...]}
/// In a list of objects, {"repeat": N, "step": [x, y, z], "first": 0, "objects": [...]} stands for
/// its objects N times over, the k-th copy moved k steps and "{i}" in its names read first + k.
/// An instance's "set" may add objects inside its template: {"set": {"Steps": {"children": [...]}}}.
/// A reference to another object or controller is its path: from the top of the scene in a
/// scene file; in a template relative to the template's root ("." is the root itself), or from
/// the top of the scene when it starts with "/".
class SceneLibrary {
  public:
    SceneLibrary(SceneHost& host, std::string dir);

    /// Builds the named scene, not yet begun. On failure logs one line naming the file, the
    /// object path and the field, and returns nullptr.
    std::unique_ptr<Scene> load(std::string_view name);
    /// Builds the named scene or throws LoadError (tests and tools).
    std::unique_ptr<Scene> loadOrThrow(std::string_view name);
    /// Builds a copy of a template under `parent` in `scene`, activation left to the caller.
    /// Throws LoadError when the template is missing or broken.
    SceneObject& instantiate(Scene& scene, std::string_view template_name, SceneObject* parent);

    /// Scene and template texts held in memory take the place of files of the same name.
    void addScene(const std::string& name, nlohmann::json scene);
    void addTemplate(const std::string& name, nlohmann::json object);
    bool hasTemplate(std::string_view name);
    const std::string& dir() const { return dir_; }

    /// The parsed text of a template; throws LoadError when it is missing or not JSON.
    const nlohmann::json& templateJson(std::string_view name);

  private:
    std::string scenePath(std::string_view name) const;

    SceneHost& host_;
    std::string dir_;
    std::map<std::string, nlohmann::json, std::less<>> scenes_;
    std::map<std::string, nlohmann::json, std::less<>> templates_;
};

/// True for names made only of letters, digits, '_', '-' and spaces: scene and template names
/// come from stored preferences too, and must never reach outside the scene folder.
bool isSafeResourceName(std::string_view name);

}  // namespace golazor
