#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene_host.h"

namespace golazor {

Scene::Scene(SceneHost* host, std::string name)
    : host_(host), name_(std::move(name)), root_(std::make_unique<SceneObject>(*this, "")) {
    root_->active_in_hierarchy_ = true;
}

Scene::~Scene() {
    tearing_down_ = true;
    // Sequences first: their frames may hold references into the objects.
    if (host_)
        for (Controller* c : controllers_) host_->endSequencesOf(*c);
    for (auto& object : objects_)
        for (auto& component : object->components_) component->onDestroyed();
}

SceneHost& Scene::host() const {
    if (!host_) throw std::logic_error("Scene '" + name_ + "' has no engine");
    return *host_;
}

// The root object is deleted with the scene and never before.
std::shared_ptr<ObjectLife> Scene::life() const {
    return root_->life();
}

Engine& Scene::engine() const {
    return host().engine();
}

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    SceneObject& object = createQuietly(std::move(name), parent);
    if (begun_) refreshHierarchy(object);
    return object;
}

SceneObject& Scene::createQuietly(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& object = *objects_.back();
    SceneObject* target = parent ? parent : root_.get();
    object.parent_ = target;
    target->children_.push_back(&object);
    indexName(object);
    return object;
}

SceneObject& Scene::instantiate(std::string_view template_name, SceneObject* parent) {
    const size_t objects_before = objects_.size();
    const size_t controllers_before = controllers_.size();
    SceneHost& loader = host();
    try {
        // Nothing of the copy runs while it is built, not even when a template made from another
        // switches its root on: the activation waits for the whole tree and its designer values.
        building_ = true;
        SceneObject& made = loader.instantiate(*this, template_name, parent);
        building_ = false;
        if (begun_) refreshHierarchy(made);
        return made;
    } catch (const LoadError& e) {
        building_ = false;
        // Nothing of a half-built copy has run yet, so it can simply be taken out again.
        for (size_t i = objects_before; i < objects_.size(); ++i) {
            SceneObject& o = *objects_[i];
            unindexName(o);
            auto& siblings = o.parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &o), siblings.end());
        }
        controllers_.resize(controllers_before);
        objects_.resize(objects_before);
        throw LookupError(std::string("Template '") + std::string(template_name) +
                          "' couldn't be made: " + e.what());
    }
}

void Scene::destroy(SceneObject& object) {
    if (object.destroy_pending_) return;
    markDestroyPending(object);
    destroy_queue_.push_back(&object);
}

void Scene::markDestroyPending(SceneObject& object) {
    object.destroy_pending_ = true;
    for (SceneObject* c : object.children_) markDestroyPending(*c);
}

namespace {

// The elements of a slash path; scene paths are short, so a few fit without allocating.
struct PathParts {
    std::string_view items[12];
    size_t count = 0;
    bool fits = true;
};

PathParts splitPath(std::string_view path) {
    PathParts parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        if (parts.count == std::size(parts.items)) {
            parts.fits = false;
            return parts;
        }
        parts.items[parts.count++] = path.substr(start, slash - start);
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

// True when `object`'s parent, grandparent... carry the names parts[0 .. last-1], right to left.
bool ancestorsMatch(const SceneObject& object, const PathParts& parts, size_t last) {
    const SceneObject* at = &object;
    for (size_t i = last; i-- > 0;) {
        at = at->parent();
        if (!at || at->name() != parts.items[i]) return false;
    }
    return true;
}

// Follows parts[index ..] down from `at`, trying every child of a matching name.
SceneObject* descend(SceneObject& at, const PathParts& parts, size_t index, bool active_only) {
    if (index == parts.count) return active_only && !at.activeInHierarchy() ? nullptr : &at;
    for (SceneObject* child : at.children()) {
        if (child->name() != parts.items[index]) continue;
        if (active_only && !child->activeInHierarchy()) continue;
        if (SceneObject* found = descend(*child, parts, index + 1, active_only)) return found;
    }
    return nullptr;
}

}  // namespace

SceneObject* Scene::findPath(std::string_view path, bool active_only) const {
    const bool anchored = !path.empty() && path.front() == '/';
    if (anchored) path.remove_prefix(1);
    const PathParts parts = splitPath(path);
    if (!parts.fits) return nullptr;
    const size_t last = parts.count - 1;
    const auto leaf = names_.find(parts.items[last]);
    if (leaf == names_.end()) return nullptr;
    // Start from whichever end of the path has fewer objects of its name: many "Text" labels
    // sit below few "Loading" holders.
    if (parts.count > 1) {
        const auto first = names_.find(parts.items[0]);
        if (first == names_.end()) return nullptr;
        if (first->second.size() < leaf->second.size()) {
            for (SceneObject* top : first->second) {
                if (anchored && top->parent()) continue;
                if (active_only && !top->active_in_hierarchy_) continue;
                if (SceneObject* found = descend(*top, parts, 1, active_only)) return found;
            }
            return nullptr;
        }
    }
    for (SceneObject* candidate : leaf->second) {
        if (active_only && !candidate->active_in_hierarchy_) continue;
        if (!ancestorsMatch(*candidate, parts, last)) continue;
        if (anchored) {
            const SceneObject* top = candidate;
            for (size_t i = 0; i < last; ++i) top = top->parent();
            if (top->parent()) continue;
        }
        return candidate;
    }
    return nullptr;
}

SceneObject* Scene::tryFind(std::string_view path) const {
    return findPath(path, true);
}

SceneObject* Scene::tryFindAny(std::string_view path) const {
    return findPath(path, false);
}

SceneObject& Scene::find(std::string_view path) const {
    if (SceneObject* o = tryFind(path)) return *o;
    throw LookupError("'" + std::string(path) + "' not found in scene '" + name_ + "'");
}

const std::vector<SceneObject*>& Scene::roots() const {
    return root_->children_;
}

void Scene::indexName(SceneObject& object) {
    names_[object.name_].push_back(&object);
}

void Scene::unindexName(SceneObject& object) {
    auto it = names_.find(object.name_);
    if (it == names_.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), &object), list.end());
    if (list.empty()) names_.erase(it);
}

void Scene::registerComponent(Component& component) {
    if (auto* controller = dynamic_cast<Controller*>(&component)) controllers_.push_back(controller);
    if (begun_ && component.object().active_in_hierarchy_) {
        component.onActivated();
        auto* controller = dynamic_cast<Controller*>(&component);
        if (controller && !controller->created_ && host_) {
            controller->created_ = true;
            guard(*controller, "onCreated", [&] { controller->onCreated(); });
        }
    }
}

void Scene::begin() {
    if (begun_) return;
    begun_ = true;
    // Every flag of the loaded tree is settled before the first onCreated, so a controller can
    // find any object that is active in the file, wherever it stands in it.
    std::vector<SceneObject*> on;
    std::vector<SceneObject*> off;
    for (SceneObject* top : root_->children_) collectChanges(*top, true, on, off);
    for (SceneObject* o : on) activated(*o);
}

bool Scene::runs(const Controller& controller) {
    const SceneObject& o = controller.object();
    return controller.enabled && o.active_in_hierarchy_ && !o.destroy_pending_;
}

void Scene::collectChanges(SceneObject& object, bool parent_active, std::vector<SceneObject*>& activated_list,
                           std::vector<SceneObject*>& deactivated_list) {
    const bool now = parent_active && object.active_self_;
    if (now != object.active_in_hierarchy_) {
        object.active_in_hierarchy_ = now;
        (now ? activated_list : deactivated_list).push_back(&object);
    }
    for (SceneObject* c : object.children_) collectChanges(*c, now, activated_list, deactivated_list);
}

void Scene::refreshHierarchy(SceneObject& object) {
    std::vector<SceneObject*> on;
    std::vector<SceneObject*> off;
    const bool parent_active = object.parent_ ? object.parent_->active_in_hierarchy_ : true;
    collectChanges(object, parent_active, on, off);
    // The flags of the whole subtree are settled before any call, so a controller's onCreated
    // already sees its children active.
    for (SceneObject* o : off) deactivated(*o);
    for (SceneObject* o : on) activated(*o);
}

void Scene::activated(SceneObject& object) {
    // A controller may switch this object off again in its onCreated; the rest then wait.
    for (size_t i = 0; i < object.components_.size() && object.active_in_hierarchy_; ++i) {
        Component& component = *object.components_[i];
        component.onActivated();
        auto* controller = dynamic_cast<Controller*>(&component);
        if (controller && !controller->created_ && host_) {
            controller->created_ = true;
            guard(*controller, "onCreated", [&] { controller->onCreated(); });
        }
    }
}

void Scene::deactivated(SceneObject& object) {
    for (auto& component : object.components_) {
        if (auto* controller = dynamic_cast<Controller*>(component.get()); controller && host_)
            host_->endSequencesOf(*controller);
        component->onDeactivated();
    }
}

void Scene::tearDown(SceneObject& object) {
    for (SceneObject* c : object.children_) tearDown(*c);
    for (auto& component : object.components_) {
        if (auto* controller = dynamic_cast<Controller*>(component.get()); controller && host_)
            host_->endSequencesOf(*controller);
        component->onDestroyed();
    }
    unindexName(object);
}

void Scene::flushDestroyed() {
    // Calls made while tearing down may ask for more destroys; they are done in this same flush.
    while (!destroy_queue_.empty()) {
        std::vector<SceneObject*> queue;
        queue.swap(destroy_queue_);
        // What goes is what lies below each destroyed object now: an object moved out from under
        // it during the frame stays, one made under it since goes with it.
        for (const auto& o : objects_) o->destroy_pending_ = false;
        for (SceneObject* object : queue) markDestroyPending(*object);
        for (SceneObject* object : queue) {
            // A child queued together with its parent goes with the parent.
            bool covered = false;
            for (SceneObject* p = object->parent_; p; p = p->parent_)
                if (std::find(queue.begin(), queue.end(), p) != queue.end()) covered = true;
            if (covered) continue;
            if (object->active_in_hierarchy_) {
                object->active_self_ = false;
                refreshHierarchy(*object);
            }
            tearDown(*object);
            auto& siblings = object->parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
        }
        std::erase_if(controllers_, [](Controller* c) { return c->object().destroy_pending_; });
        std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroy_pending_; });
    }
}

}  // namespace golazor
