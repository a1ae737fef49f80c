/*
 * Implements the tree node: linking, path search, world transforms and component attachment. Only
 * local transform values are stored; each world value is worked out by recursing up the parents on
 * every call, so moving a parent leaves nothing to invalidate below it. Changes to name, active
 * flag, parent or components are recorded here first or handed on, and the scene then updates its
 * name index, active state and registrations.
 */
#include "platform/core/scene_object.h"

#include <cxxabi.h>

#include <algorithm>

#include "platform/core/controller.h"
#include "platform/core/scene.h"

namespace golazor {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // The record is shared with the references and can outlive the object, so clearing the flag is
    // how they learn it is gone.
    if (life_) life_->alive = false;
}

std::shared_ptr<ObjectLife> SceneObject::life() const {
    if (!life_) life_ = std::make_shared<ObjectLife>();
    return life_;
}

void SceneObject::setName(std::string name) {
    // The index is keyed by name and gets only the object, so the old entry must go while name_
    // still holds the old key.
    scene_->unindexName(*this);
    name_ = std::move(name);
    scene_->indexName(*this);
}

void SceneObject::setActive(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    // Before the scene begins, or while a copy is being built, only the flag is stored.
    if (scene_->begun() && !scene_->building_) scene_->refreshHierarchy(*this);
}

SceneObject* SceneObject::parent() const {
    return parent_ == scene_->root_.get() ? nullptr : parent_;
}

SceneObject* SceneObject::tryChild(int index) const {
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

SceneObject& SceneObject::child(int index) const {
    if (SceneObject* c = tryChild(index)) return *c;
    throw LookupError("Child " + std::to_string(index) + " of '" + path() + "' not found (it has " +
                      std::to_string(childCount()) + ")");
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    // Uses parent_ rather than parent(), so top-level objects are counted among the hidden root's
    // children.
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::setParent(SceneObject* new_parent, bool keep_world_transform) {
    SceneObject* target = new_parent ? new_parent : scene_->root_.get();
    if (target == parent_) return;
    // The walk starts at the target itself, so moving an object under itself is refused as well as
    // under a descendant. It runs before any link changes, so a throw leaves the tree intact.
    for (SceneObject* p = target; p; p = p->parent_)
        if (p == this) throw std::logic_error("Cannot move '" + path() + "' below itself");
    // Must be read while parent_ is still the old parent.
    const glm::mat4 world = worldMatrix();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = target;
    target->children_.push_back(this);
    if (keep_world_transform) {
        // parentWorldMatrix() now answers for the new parent. An unrotated, unscaled object at
        // world x 5 moved under such a parent at x 2 gets local x 3.
        const glm::mat4 local = glm::inverse(parentWorldMatrix()) * world;
        local_.position = glm::vec3(local[3]);
        const glm::vec3 sx(local[0]), sy(local[1]), sz(local[2]);
        local_.scale = {glm::length(sx), glm::length(sy), glm::length(sz)};
        // Dividing the columns by their lengths removes the scale, since quat_cast expects a pure
        // rotation.
        const glm::mat3 rot(sx / local_.scale.x, sy / local_.scale.y, sz / local_.scale.z);
        local_.rotation = glm::normalize(glm::quat_cast(rot));
    }
    if (scene_->begun()) scene_->refreshHierarchy(*this);
}

SceneObject* SceneObject::tryFind(std::string_view relative_path) const {
    const SceneObject* at = this;
    size_t start = 0;
    while (at && start <= relative_path.size()) {
        const size_t slash = relative_path.find('/', start);
        // On the last element slash is npos, and substr clamps the oversized count to the end.
        // "Info/Steps" gives "Info", then "Steps" from index 5.
        const std::string_view part = relative_path.substr(start, slash - start);
        const SceneObject* next = nullptr;
        for (SceneObject* c : at->children_) {
            if (c->name_ == part) {
                // The first child with the name wins; a later sibling of the same name is not
                // tried if the rest of the path fails.
                next = c;
                break;
            }
        }
        at = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(at == this ? nullptr : at);
}

SceneObject& SceneObject::find(std::string_view relative_path) const {
    if (SceneObject* o = tryFind(relative_path)) return *o;
    throw LookupError("'" + std::string(relative_path) + "' not found below '" + path() + "'");
}

std::string SceneObject::path() const {
    if (!parent()) return name_;
    return parent()->path() + "/" + name_;
}

glm::mat4 SceneObject::parentWorldMatrix() const {
    return parent() ? parent()->worldMatrix() : glm::mat4(1.0f);
}

glm::mat4 SceneObject::worldMatrix() const {
    return parentWorldMatrix() * local_.matrix();
}

glm::vec3 SceneObject::position() const {
    return parent() ? glm::vec3(parent()->worldMatrix() * glm::vec4(local_.position, 1.0f)) : local_.position;
}

void SceneObject::setPosition(const glm::vec3& world) {
    // Undoes the parent's matrix: under an unrotated parent at x 2 with scale 2, world x 6 is
    // stored as local x 2.
    local_.position =
        parent() ? glm::vec3(glm::inverse(parent()->worldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat SceneObject::rotation() const {
    return parent() ? glm::normalize(parent()->rotation() * local_.rotation) : local_.rotation;
}

void SceneObject::setRotation(const glm::quat& world) {
    local_.rotation = parent() ? glm::normalize(glm::inverse(parent()->rotation()) * world) : world;
}

glm::vec3 SceneObject::lossyScale() const {
    return parent() ? parent()->lossyScale() * local_.scale : local_.scale;
}

glm::vec3 SceneObject::eulerAngles() const {
    return eulerFromQuat(rotation());
}
glm::vec3 SceneObject::forward() const {
    return rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}
glm::vec3 SceneObject::up() const {
    return rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}
glm::vec3 SceneObject::right() const {
    return rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}

Component& SceneObject::attach(std::unique_ptr<Component> component, bool notify) {
    // The owner is set and the component listed before onAttached, so that call can already reach
    // its object and find itself there. Registration follows even when notify is false.
    component->object_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    if (notify) ref.onAttached();
    scene_->registerComponent(ref);
    return ref;
}

void SceneObject::throwMissingComponent(const char* mangled_type) const {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled_type, nullptr, nullptr, &status);
    std::string type = status == 0 && demangled ? demangled : mangled_type;
    // __cxa_demangle allocates with malloc, so the text is copied into the string first; on
    // failure the pointer is null, which free accepts.
    std::free(demangled);
    if (type.rfind("golazor::", 0) == 0) type = type.substr(9);
    throw LookupError(type + " not found on '" + path() + "'");
}

}  // namespace golazor
