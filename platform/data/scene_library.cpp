#include "platform/data/scene_library.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <vector>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/data/json_file.h"

namespace golazor {
namespace {

using nlohmann::json;

constexpr int kMaxTemplateDepth = 16;

// Objects inside objects, counted over the templates they are made from too: deeper trees are
// refused before the builder's own nesting could exhaust the stack.
constexpr int kMaxObjectDepth = 64;

// Copies one repeat may make: enough for a row of fences down a whole section, and few enough
// that a mistyped count cannot fill the memory.
constexpr int kMaxRepeat = 1000;

// An object path short enough for a message; the names in it come from the file.
std::string briefPath(const std::string& path) {
    constexpr size_t kShown = 160;
    return path.size() <= kShown ? path : "..." + path.substr(path.size() - kShown);
}

// Builds objects from their descriptions in two passes: first every object and component,
// then the designer values, so a value may point at an object described further down.
class Builder : public LinkContext {
  public:
    Builder(Scene& scene, SceneLibrary& library) : scene_(scene), library_(library) {}

    SceneObject& build(const json& desc, SceneObject* parent, SceneObject* template_root,
                       const std::string& file, int depth, bool starts_template, int level = 0);
    SceneObject& buildTemplate(const std::string& name, SceneObject* parent, const std::string& file,
                               int depth, int level);
    void buildList(const json& list, SceneObject* parent, SceneObject* template_root, const std::string& file,
                   int depth, int level);
    void link();

    SceneObject& resolve(const std::string& path) override {
        SceneObject* found = nullptr;
        if (current_->template_root && (path.empty() || path.front() != '/'))
            found = path == "." ? current_->template_root : current_->template_root->tryFind(path);
        else
            found = scene_.tryFindAny(path);
        if (!found) throw LoadError("no object at '" + path + "'");
        return *found;
    }

    void checkTemplate(const std::string& name) override {
        if (!library_.hasTemplate(name)) throw LoadError("no template named '" + name + "'");
        // A template that cannot be read fails the load now rather than the copy made in play.
        library_.templateJson(name);
    }

  private:
    struct Pending {
        Component* component;
        const TypeInfo* info;
        const json* desc;
        SceneObject* template_root;
        std::string file;
        bool is_override = false;
    };

    [[noreturn]] static void fail(const std::string& file, const SceneObject* object,
                                  const std::string& what) {
        throw LoadError(file + ": object '" + (object ? briefPath(object->path()) : std::string("?")) +
                        "': " + what);
    }
    static glm::vec3 vec3(const json& v, const std::string& file, const SceneObject* object, const char* key);
    void applyObjectKeys(const json& desc, SceneObject& object, SceneObject* template_root,
                         const std::string& file, int depth, int level);
    void addComponent(const json& desc, SceneObject& object, SceneObject* template_root,
                      const std::string& file);
    void overrideValues(const json& set, SceneObject& instance, SceneObject* template_root,
                        const std::string& file, int depth, int level);
    void buildRepeat(const json& desc, SceneObject* parent, SceneObject* template_root,
                     const std::string& file, int depth, int level);
    static void checkRepeat(const json& desc, const SceneObject* parent, const std::string& file);

    Scene& scene_;
    SceneLibrary& library_;
    std::vector<Pending> pending_;
    // The objects a repeat wrote out; the pending values point into them until the link.
    std::deque<json> copies_;
    std::vector<std::string> templates_being_built_;
    const Pending* current_ = nullptr;
};

glm::vec3 Builder::vec3(const json& v, const std::string& file, const SceneObject* object, const char* key) {
    try {
        return codec_detail::vec<3>(v);
    } catch (const LoadError& e) {
        fail(file, object, std::string("'") + key + "': " + e.what());
    }
}

// `depth` counts templates inside templates, `level` objects inside objects.
SceneObject& Builder::build(const json& desc, SceneObject* parent, SceneObject* template_root,
                            const std::string& file, int depth, bool starts_template, int level) {
    if (!desc.is_object()) fail(file, parent, "an object must be a JSON object, found " + jsonBrief(desc));
    if (depth > kMaxTemplateDepth)
        fail(file, parent, "templates nest too deep (a template that contains itself?)");
    if (level >= kMaxObjectDepth)
        fail(file, parent, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    SceneObject* object = nullptr;
    if (desc.contains("template")) {
        const json& name = desc["template"];
        if (!name.is_string()) fail(file, parent, "'template' must be a name, found " + jsonBrief(name));
        const std::string template_name = name.get<std::string>();
        if (!library_.hasTemplate(template_name))
            fail(file, parent, "no template named '" + template_name + "'");
        // A template whose root starts from another template names the whole chain in its errors.
        const std::string template_file = starts_template
                                              ? "templates/" + template_name + ".json, inherited by " + file
                                              : "templates/" + template_name + ".json";
        object = &buildTemplate(template_name, parent, template_file, depth + 1, level);
    } else {
        if (!desc.contains("name") || !desc["name"].is_string())
            fail(file, parent, "an object needs a \"name\" text: " + jsonBrief(desc));
        object = &scene_.createQuietly(desc["name"].get<std::string>(), parent);
    }
    applyObjectKeys(desc, *object, starts_template ? object : template_root, file, depth, level);
    if (desc.contains("set")) {
        if (!desc.contains("template")) fail(file, object, "\"set\" belongs on a template instance");
        overrideValues(desc["set"], *object, starts_template ? object : template_root, file, depth, level);
    }
    return *object;
}

// Builds a copy of the named template, refusing one that includes itself, directly or through
// the templates it includes or starts from.
SceneObject& Builder::buildTemplate(const std::string& name, SceneObject* parent, const std::string& file,
                                    int depth, int level) {
    auto& chain = templates_being_built_;
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
        std::string cycle;
        for (const std::string& outer : chain) cycle += outer + " > ";
        fail(file, parent, "template '" + name + "' includes itself (" + cycle + name + ")");
    }
    chain.push_back(name);
    SceneObject& made = build(library_.templateJson(name), parent, nullptr, file, depth, true, level);
    chain.pop_back();
    return made;
}

void Builder::applyObjectKeys(const json& desc, SceneObject& object, SceneObject* template_root,
                              const std::string& file, int depth, int level) {
    for (const auto& [key, value] : desc.items()) {
        if (key == "template" || key == "set") continue;
        if (key == "name") {
            if (!value.is_string()) fail(file, &object, "\"name\" must be a text");
            if (object.name() != value.get<std::string>()) object.setName(value.get<std::string>());
        } else if (key == "tag") {
            if (!value.is_string()) fail(file, &object, "\"tag\" must be a text");
            object.setTag(value.get<std::string>());
        } else if (key == "active") {
            if (!value.is_boolean()) fail(file, &object, "\"active\" must be true or false");
            object.setActive(value.get<bool>());
        } else if (key == "position") {
            object.setLocalPosition(vec3(value, file, &object, "position"));
        } else if (key == "rotation") {
            object.setLocalRotation(quatFromEuler(vec3(value, file, &object, "rotation")));
        } else if (key == "scale") {
            object.setLocalScale(vec3(value, file, &object, "scale"));
        } else if (key == "components") {
            if (!value.is_array()) fail(file, &object, "\"components\" must be a list");
            for (const json& c : value) addComponent(c, object, template_root, file);
        } else if (key == "children") {
            if (!value.is_array()) fail(file, &object, "\"children\" must be a list");
        } else {
            fail(file, &object, "unknown key \"" + key + "\"");
        }
    }
    // Children come after the object's own components, whatever the order of the keys, so the
    // frame loop walks controllers in tree order.
    if (desc.contains("children"))
        buildList(desc["children"], &object, template_root, file, depth, level + 1);
}

void Builder::buildList(const json& list, SceneObject* parent, SceneObject* template_root,
                        const std::string& file, int depth, int level) {
    for (const json& desc : list) {
        if (desc.is_object() && desc.contains("repeat"))
            buildRepeat(desc, parent, template_root, file, depth, level);
        else
            build(desc, parent, template_root, file, depth, false, level);
    }
}

std::string withNumber(std::string name, int number) {
    const std::string mark = "{i}";
    for (size_t at = name.find(mark); at != std::string::npos; at = name.find(mark, at))
        name.replace(at, mark.size(), std::to_string(number));
    return name;
}

// Refuses a repeat that would build anything but what it plainly says.
void Builder::checkRepeat(const json& desc, const SceneObject* parent, const std::string& file) {
    for (const auto& [key, _] : desc.items())
        if (key != "repeat" && key != "step" && key != "first" && key != "objects")
            fail(file, parent, "unknown key \"" + key + "\" in a repeat");
    const json& count = desc["repeat"];
    if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > kMaxRepeat)
        fail(file, parent,
             "\"repeat\" must be a whole number from 1 to " + std::to_string(kMaxRepeat) + ", found " +
                 jsonBrief(count));
    const json first = desc.value("first", json(0));
    if (!first.is_number_integer() || first.get<int64_t>() < 0 || first.get<int64_t>() > kMaxRepeat)
        fail(file, parent,
             "\"first\" of a repeat must be a whole number from 0 to " + std::to_string(kMaxRepeat) +
                 ", found " + jsonBrief(first));
    if (!desc.contains("step")) fail(file, parent, "a repeat needs a \"step\" [x, y, z]");
    vec3(desc["step"], file, parent, "step");
    if (!desc.contains("objects") || !desc["objects"].is_array())
        fail(file, parent, "a repeat needs a list of \"objects\"");
    for (const json& object : desc["objects"]) {
        if (!object.is_object() || !object.contains("position") || object.contains("repeat"))
            fail(file, parent,
                 "each of a repeat's objects is one object with a \"position\": " + jsonBrief(object));
        vec3(object["position"], file, parent, "position");
    }
}

// {"repeat": N, "step": [x, y, z], "first": 0, "objects": [...]} builds its objects N times over,
// the k-th time (from 0) moved by k steps and with "{i}" in their names read as first + k.
void Builder::buildRepeat(const json& desc, SceneObject* parent, SceneObject* template_root,
                          const std::string& file, int depth, int level) {
    checkRepeat(desc, parent, file);
    const int count = desc["repeat"].get<int>();
    const int first = desc.value("first", 0);
    for (int k = 0; k < count; ++k) {
        for (const json& object : desc["objects"]) {
            json& copy = copies_.emplace_back(object);
            if (copy.contains("name") && copy["name"].is_string())
                copy["name"] = withNumber(copy["name"].get<std::string>(), first + k);
            // Summed in double precision, as a written-out position is read, so the k-th copy
            // stands where the same number typed in would put it.
            for (size_t axis = 0; axis < 3; ++axis)
                copy["position"][axis] = object["position"][axis].get<double>() +
                                         static_cast<double>(k) * desc["step"][axis].get<double>();
            build(copy, parent, template_root, file, depth, false, level);
        }
    }
}

void Builder::addComponent(const json& desc, SceneObject& object, SceneObject* template_root,
                           const std::string& file) {
    if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
        fail(file, &object, "a component needs a \"type\": " + jsonBrief(desc));
    const std::string type = desc["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info) fail(file, &object, "unknown component or controller \"" + type + "\"");
    for (const auto& [key, value] : desc.items())
        if (key != "type" && key != "enabled" && !info->field(key))
            fail(file, &object, type + " has no field \"" + key + "\"");
    Component& component = object.attach(info->create(), false);
    if (desc.contains("enabled")) {
        if (!desc["enabled"].is_boolean()) fail(file, &object, type + ".enabled must be true or false");
        component.enabled = desc["enabled"].get<bool>();
    }
    pending_.push_back({&component, info, &desc, template_root, file});
}

// "set" changes designer values inside a template instance: {"<path below the instance, or
// '.'>": {"<Type>": {"<field>": value}}}, and the placement and active flag of the objects in it
// ({"Model": {"scale": [1, 1, 1], "name": "Body"}}). The values are applied after the template's own, and
// references in them are read from the scene file, like the instance's other keys. "children"
// adds objects after those the template gives there ({"Steps": {"children": [...]}}).
void Builder::overrideValues(const json& set, SceneObject& instance, SceneObject* template_root,
                             const std::string& file, int depth, int level) {
    if (!set.is_object()) fail(file, &instance, "\"set\" must map object paths to components");
    for (const auto& [path, types] : set.items()) {
        SceneObject* target = path == "." ? &instance : instance.tryFind(path);
        if (!target) fail(file, &instance, "\"set\": no object '" + path + "' in the template");
        if (!types.is_object()) fail(file, target, "\"set\" must map component types to values");
        for (const auto& [type, fields] : types.items()) {
            if (type == "name" || type == "tag" || type == "position" || type == "rotation" ||
                type == "scale" || type == "active") {
                applyObjectKeys(json{{type, fields}}, *target, template_root, file, 0, 0);
                continue;
            }
            if (type == "children") {
                if (!fields.is_array()) fail(file, target, "\"set\": \"children\" must be a list");
                int below = level + 1;
                for (const SceneObject* at = target; at != &instance; at = at->parent()) ++below;
                buildList(fields, target, template_root, file, depth, below);
                continue;
            }
            Component* component = nullptr;
            for (const auto& c : target->components())
                if (c->typeName() == type) component = c.get();
            if (!component) fail(file, target, "\"set\": the template gives it no " + type);
            const TypeInfo* info = TypeRegistry::instance().find(type);
            if (!fields.is_object()) fail(file, target, "\"set\": " + type + " needs field values");
            for (const auto& [key, value] : fields.items())
                if (!info->field(key)) fail(file, target, type + " has no field \"" + key + "\"");
            pending_.push_back({component, info, &fields, template_root, file, true});
        }
    }
}

void Builder::link() {
    for (const Pending& p : pending_) {
        current_ = &p;
        for (const auto& [key, value] : p.desc->items()) {
            if (key == "type" || key == "enabled") continue;
            try {
                p.info->field(key)->set(*p.component, value, *this);
            } catch (const LoadError& e) {
                fail(p.file, &p.component->object(), p.info->name + "." + key + ": " + e.what());
            } catch (const json::exception& e) {
                fail(p.file, &p.component->object(), p.info->name + "." + key + ": " + e.what());
            }
        }
    }
    current_ = nullptr;
    for (const Pending& p : pending_)
        if (!p.is_override) p.component->onAttached();
}

}  // namespace

bool isSafeResourceName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-' || ch == ' ';
        if (!ok) return false;
    }
    return true;
}

SceneLibrary::SceneLibrary(SceneHost& host, std::string dir) : host_(host), dir_(std::move(dir)) {}

std::string SceneLibrary::scenePath(std::string_view name) const {
    return dir_ + "/" + std::string(name) + ".json";
}

void SceneLibrary::addScene(const std::string& name, json scene) {
    scenes_[name] = std::move(scene);
}

void SceneLibrary::addTemplate(const std::string& name, json object) {
    templates_[name] = std::move(object);
}

bool SceneLibrary::hasTemplate(std::string_view name) {
    if (templates_.count(name)) return true;
    if (!isSafeResourceName(name)) return false;
    // Whatever stands at the path counts: reading it says what is wrong with it.
    std::error_code error;
    return std::filesystem::exists(dir_ + "/templates/" + std::string(name) + ".json", error);
}

const json& SceneLibrary::templateJson(std::string_view name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second;
    if (!isSafeResourceName(name)) throw LoadError("'" + std::string(name) + "' is not a template name");
    json parsed = readJsonDocument(dir_ + "/templates/" + std::string(name) + ".json");
    return templates_.emplace(std::string(name), std::move(parsed)).first->second;
}

std::unique_ptr<Scene> SceneLibrary::loadOrThrow(std::string_view name) {
    if (!isSafeResourceName(name)) throw LoadError("'" + std::string(name) + "' is not a scene name");
    auto it = scenes_.find(name);
    const std::string file = it != scenes_.end() ? std::string(name) + " (in memory)" : scenePath(name);
    // The text in memory is used where it is: a copy would walk a deep value recursively.
    const json from_file = it != scenes_.end() ? json() : readJsonDocument(file);
    const json& doc = it != scenes_.end() ? it->second : from_file;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw LoadError(file + ": a scene file is {\"objects\": [...]}");
    for (const auto& [key, _] : doc.items())
        if (key != "objects") throw LoadError(file + ": unknown key \"" + key + "\"");
    auto scene = std::make_unique<Scene>(&host_, std::string(name));
    Builder builder(*scene, *this);
    builder.buildList(doc["objects"], nullptr, nullptr, file, 0, 0);
    builder.link();
    return scene;
}

std::unique_ptr<Scene> SceneLibrary::load(std::string_view name) {
    try {
        return loadOrThrow(name);
    } catch (const LoadError& e) {
        Log::write("Scene '" + std::string(name) + "' couldn't be loaded: " + e.what());
    } catch (const std::exception& e) {
        // Nothing that goes wrong in a load may end the game: the current scene stays.
        Log::write("Scene '" + std::string(name) + "' couldn't be loaded: " + e.what());
    }
    return nullptr;
}

SceneObject& SceneLibrary::instantiate(Scene& scene, std::string_view template_name, SceneObject* parent) {
    if (!hasTemplate(template_name))
        throw LoadError("no template named '" + std::string(template_name) + "'");
    Builder builder(scene, *this);
    SceneObject& made = builder.buildTemplate(std::string(template_name), parent,
                                              "templates/" + std::string(template_name) + ".json", 0, 0);
    builder.link();
    return made;
}

}  // namespace golazor
