#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/lookup_error.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace golazor {

class Controller;

/// A node of the scene tree: a name, a tag, an own active flag, ordered children, a transform
/// and attached components. Objects are owned by their scene; destroy them through the scene.
class SceneObject {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name);
    /// "Untagged" unless set; the game tests "Obstacle".
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    /// The object's own flag.
    bool activeSelf() const { return active_self_; }
    /// True when the object and all its ancestors are active.
    bool activeInHierarchy() const { return active_in_hierarchy_; }
    /// Switches the own flag. Activating runs onCreated of controllers that never had it; deactivating
    /// ends the delayed sequences of every controller below that stops being active.
    void setActive(bool active);

    Scene& scene() const { return *scene_; }
    /// The parent, or nullptr for a top-level object.
    SceneObject* parent() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Child i in tree order, active or not; throws LookupError when out of range.
    SceneObject& child(int index) const;
    SceneObject* tryChild(int index) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    /// Index among the parent's children.
    int siblingIndex() const;
    /// Moves the object under `parent` (nullptr: top level), keeping its world transform.
    void setParent(SceneObject* parent, bool keep_world_transform = true);

    /// A descendant by relative path ("Info/Steps"), active or not; throws LookupError.
    SceneObject& find(std::string_view relative_path) const;
    SceneObject* tryFind(std::string_view relative_path) const;
    /// The slash path from the top of the scene ("Gameover/Info").
    std::string path() const;
    /// What references to this object (and its components) share with it, to know when it is gone.
    std::shared_ptr<ObjectLife> life() const;
    /// True while a destroy of this object (or an ancestor) waits for the end of the frame.
    bool destroyPending() const { return destroy_pending_; }

    // Transform. Local values are relative to the parent; world values to the scene.
    const Transform& local() const { return local_; }
    const glm::vec3& localPosition() const { return local_.position; }
    const glm::quat& localRotation() const { return local_.rotation; }
    const glm::vec3& localScale() const { return local_.scale; }
    void setLocalPosition(const glm::vec3& p) { local_.position = p; }
    void setLocalRotation(const glm::quat& r) { local_.rotation = r; }
    void setLocalScale(const glm::vec3& s) { local_.scale = s; }
    glm::mat4 worldMatrix() const;
    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    /// The world scale as seen along the object's own axes (exact without skew).
    glm::vec3 lossyScale() const;
    /// Euler angles in degrees of the world rotation.
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::vec3 right() const;

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    /// Attaches a component made elsewhere; `notify` calls its onAttached at once (the scene
    /// loader calls it itself once the designer values are in).
    Component& attach(std::unique_ptr<Component> component, bool notify = true);
    /// The first component of kind T, or nullptr.
    template <class T>
    T* tryGet() const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        return nullptr;
    }
    /// The first component of kind T; throws LookupError naming the object when there is none.
    template <class T>
    T& get() const {
        if (T* typed = tryGet<T>()) return *typed;
        throwMissingComponent(typeid(T).name());
    }
    /// Every component of kind T on this object and its descendants (active or not), in tree order.
    template <class T>
    std::vector<T*> getInChildren() const {
        std::vector<T*> out;
        collectInChildren<T>(out);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Scene;
    template <class T>
    void collectInChildren(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
        for (SceneObject* ch : children_) ch->collectInChildren<T>(out);
    }
    [[noreturn]] void throwMissingComponent(const char* mangled_type) const;
    glm::mat4 parentWorldMatrix() const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroy_pending_ = false;
    SceneObject* parent_ = nullptr;  // the scene's hidden root for top-level objects
    std::vector<SceneObject*> children_;
    Transform local_;
    std::vector<std::unique_ptr<Component>> components_;
    // Made when the first reference is taken, so objects nobody keeps cost nothing.
    mutable std::shared_ptr<ObjectLife> life_;
};

}  // namespace golazor
