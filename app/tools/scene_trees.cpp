#include "app/tools/scene_trees.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "platform/audio/headless_audio.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/data/scene_library.h"
#include "platform/device/headless_device.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/prefs/preference_store.h"

namespace golazor {
namespace {

using nlohmann::json;

// The values the loader set on each component, field by field; a later value (an instance's
// "set") replaces an earlier one, as it does on the component. A text the field read as a path
// is kept as the full path of the object it found, so a reference reads the same whether it was
// written in a template or in a scene.
std::map<const Component*, json> g_values;
std::set<std::string> g_watched;
// Only while a dump runs: the wrapped setters serve every other load of the program unchanged.
bool g_recording = false;

// Passes look-ups on to the loader and notes what each path found.
class NotingLinks : public LinkContext {
  public:
    explicit NotingLinks(LinkContext& links) : links_(links) {}
    SceneObject& resolve(const std::string& path) override {
        SceneObject& found = links_.resolve(path);
        found_[path] = found.path();
        return found;
    }
    void checkTemplate(const std::string& name) override { links_.checkTemplate(name); }

    json withPaths(const json& value) const {
        if (value.is_string()) {
            auto it = found_.find(value.get<std::string>());
            return it == found_.end() ? value : json("@" + it->second);
        }
        if (!value.is_array() && !value.is_object()) return value;
        json out = value;
        // An action's "type" names a component type, never an object, even when an object of
        // the same name is its target.
        for (auto& [key, item] : out.items())
            if (!value.is_object() || key != "type") item = withPaths(item);
        return out;
    }

  private:
    LinkContext& links_;
    std::map<std::string, std::string> found_;
};

// Wraps every field setter of the type so the values it receives are recorded.
void watch(const std::string& type) {
    if (!g_watched.insert(type).second) return;
    auto* info = const_cast<TypeInfo*>(TypeRegistry::instance().find(type));
    if (!info) return;
    for (FieldInfo& field : info->fields) {
        field.set = [set = field.set, name = field.name](Component& c, const json& v, LinkContext& link) {
            if (!g_recording) return set(c, v, link);
            NotingLinks noting(link);
            set(c, v, noting);
            g_values[&c][name] = noting.withPaths(v);
        };
    }
}

json vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

json dumpObject(const SceneObject& object) {
    json out{{"name", object.name()},
             {"tag", object.tag()},
             {"active", object.activeSelf()},
             {"position", vec(object.localPosition())},
             {"rotation", json::array({object.localRotation().w, object.localRotation().x,
                                       object.localRotation().y, object.localRotation().z})},
             {"scale", vec(object.localScale())}};
    json components = json::array();
    for (const auto& c : object.components()) {
        auto it = g_values.find(c.get());
        components.push_back({{"type", c->typeName()},
                              {"enabled", c->enabled},
                              {"values", it == g_values.end() ? json::object() : it->second}});
    }
    out["components"] = std::move(components);
    json children = json::array();
    for (const SceneObject* child : object.children()) children.push_back(dumpObject(*child));
    out["children"] = std::move(children);
    return out;
}

void watchScene(const Scene& scene) {
    for (const auto& object : scene.objects())
        for (const auto& c : object->components()) watch(c->typeName());
}

json dumpScene(const Scene& scene) {
    json roots = json::array();
    for (const SceneObject* root : scene.roots()) roots.push_back(dumpObject(*root));
    return roots;
}

// Builds the scene (or the template, in an empty scene) twice: the first build names the types
// whose values to record, the second records them.
template <class Build>
json dumpBuilt(const Build& build) {
    g_values.clear();
    watchScene(*build());
    g_values.clear();
    return dumpScene(*build());
}

// An error text without the folder, so two folders can be compared.
std::string withoutDir(std::string text, const std::string& dir) {
    const std::string prefix = dir + "/";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix))
        text.erase(at, prefix.size());
    return text;
}

std::vector<std::string> jsonNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(dir)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

SceneTrees dumpSceneTrees(const std::string& dir) {
    PreferenceStore prefs(":memory:");
    HeadlessDevice device;
    Input input;
    HeadlessAudio audio;
    EngineConfig config;
    config.scene_dir = dir;
    Engine engine(Platform{prefs, device, input, audio}, config);
    SceneLibrary& library = engine.library();
    json out = json::object();
    int failures = 0;
    g_recording = true;
    for (const std::string& name : jsonNames(dir)) {
        try {
            out["scenes"][name] = dumpBuilt([&] { return library.loadOrThrow(name); });
        } catch (const std::exception& e) {
            out["scenes"][name] = "failed: " + withoutDir(e.what(), dir);
            if (name != "materials") ++failures;
        }
    }
    for (const std::string& name : jsonNames(std::filesystem::path(dir) / "templates")) {
        try {
            out["templates"][name] = dumpBuilt([&] {
                auto scene = std::make_unique<Scene>(&engine, "Dump");
                library.instantiate(*scene, name, nullptr);
                return scene;
            });
        } catch (const std::exception& e) {
            // Templates that point at objects of the scene around them build only there.
            out["templates"][name] = "failed: " + withoutDir(e.what(), dir);
        }
    }
    g_recording = false;
    g_values.clear();
    return {std::move(out), failures};
}

}  // namespace golazor
