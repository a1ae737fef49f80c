#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/scene_object.h"

namespace golazor {

class Controller;
class Engine;
class SceneHost;

/// One loaded scene: the tree of objects, the look-ups of the game and the list of controllers
/// the frame loop walks. Loading another scene destroys this one with everything in it.
class Scene {
  public:
    /// `host` (the engine) may be nullptr for a bare tree (tests of the look-ups); entry points then
    /// never run.
    Scene(SceneHost* host, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const;
    /// The frame loop that runs the scene; throws std::logic_error for a bare tree.
    SceneHost& host() const;
    /// Ends with the scene, so a `Ref<Scene>` kept across frames reads as empty once it is gone.
    std::shared_ptr<ObjectLife> life() const;
    bool hasEngine() const { return host_ != nullptr; }

    /// Makes an object under `parent` (nullptr: top level). It takes part in the game once the scene
    /// has begun, or at once when the scene already runs.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    /// Makes an object that stays out of the game until its tree is activated (the loader's way:
    /// nothing runs before the whole tree and its designer values are in).
    SceneObject& createQuietly(std::string name, SceneObject* parent);
    /// Makes a copy of the named template under `parent`; its controllers get onCreated at once.
    SceneObject& instantiate(std::string_view template_name, SceneObject* parent = nullptr);
    /// Destroys the object and everything below it at the end of the frame.
    void destroy(SceneObject& object);

    /// Finds an object active with all its ancestors by name or slash path ("Gameover/Info"):
    /// the last element is the object, each earlier one the name of its parent, grandparent...
    /// A leading "/" anchors the first element at the top level. Returns nullptr when none.
    SceneObject* tryFind(std::string_view path) const;
    /// The same; throws LookupError naming the path when nothing is found.
    SceneObject& find(std::string_view path) const;
    /// Finds by the same path rules but active or not (the loader resolves references with it).
    SceneObject* tryFindAny(std::string_view path) const;
    /// The top-level objects in tree order.
    const std::vector<SceneObject*>& roots() const;
    /// Every object, in no particular order.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    /// Runs the first activation of the loaded tree: onActivated and onCreated in tree order.
    void begin();
    bool begun() const { return begun_; }

    // The frame loop's view.
    const std::vector<Controller*>& controllers() const { return controllers_; }
    /// True when the controller should get entry points now.
    static bool runs(const Controller& controller);
    /// Deletes the objects whose destroy was asked for this frame.
    void flushDestroyed();

  private:
    friend class SceneObject;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, std::vector<SceneObject*>, NameHash, std::equal_to<>>;

    SceneObject* findPath(std::string_view path, bool active_only) const;
    void indexName(SceneObject& object);
    void unindexName(SceneObject& object);
    void registerComponent(Component& component);
    // Brings the cached active-in-hierarchy flags of `object` and below up to date and runs the
    // activation and deactivation calls of what changed.
    void refreshHierarchy(SceneObject& object);
    void collectChanges(SceneObject& object, bool parent_active, std::vector<SceneObject*>& activated,
                        std::vector<SceneObject*>& deactivated);
    void activated(SceneObject& object);
    void deactivated(SceneObject& object);
    void markDestroyPending(SceneObject& object);
    void tearDown(SceneObject& object);

    SceneHost* host_;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::unique_ptr<SceneObject> root_;
    NameIndex names_;
    std::vector<Controller*> controllers_;
    std::vector<SceneObject*> destroy_queue_;
    bool begun_ = false;
    // True while instantiate builds a copy; activation changes then wait until it is complete.
    bool building_ = false;
    bool tearing_down_ = false;
};

}  // namespace golazor
