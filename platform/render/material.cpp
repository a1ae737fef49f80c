/*
 * Turns JSON material descriptions into Material objects and shares the named ones within a scene.
 * A MaterialRef gets its description through its codec, which first tries the keys on a throwaway
 * material. On first use resolve() passes the description to makeMaterial(), which looks in the
 * scene's table, then builds from the folder's palette or from the object's own keys over an
 * optional base. Bad keys throw LoadError while loading; failures during resolve() are logged and
 * still leave a usable material. Tables and palettes are static and take no lock, so calls must
 * not overlap between threads.
 */
#include "platform/render/material.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "platform/build_config.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"

namespace golazor {
namespace {

using nlohmann::json;

// Three numbers give an opaque colour: [1, 0, 0] becomes (1, 0, 0, 1). An element that is not a
// number throws the JSON library's own exception.
glm::vec4 colorFrom(const json& v, const char* key) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        throw std::runtime_error(std::string("material '") + key + "' must be 3 or 4 numbers");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
            v.size() == 4 ? v[3].get<float>() : 1.0f};
}

glm::vec2 vec2From(const json& v, const char* key) {
    if (!v.is_array() || v.size() != 2)
        throw std::runtime_error(std::string("material '") + key + "' must be 2 numbers");
    return {v[0].get<float>(), v[1].get<float>()};
}

std::string sceneDir(Scene& scene) {
    return scene.hasEngine() ? scene.engine().config().scene_dir : std::string(GOLAZOR_SCENE_DIR);
}

// The palette of named materials of a scene folder, read once per folder.
const json& palette(const std::string& dir) {
    // Adding to a std::map does not move its other elements, so references returned for earlier
    // folders stay valid.
    static std::map<std::string, json> palettes;
    auto found = palettes.find(dir);
    if (found != palettes.end()) return found->second;
    // A missing or malformed file leaves this empty object in the cache, so the folder is not
    // tried again and its names all count as unknown.
    json parsed = json::object();
    std::ifstream in(dir + "/materials.json");
    if (in) {
        try {
            parsed = json::parse(in);
        } catch (const json::parse_error& e) {
            Log::write(dir + "/materials.json: not valid JSON: " + e.what());
        }
    }
    return palettes.emplace(dir, std::move(parsed)).first->second;
}

// Shared materials per scene. Entries are weak: a material lives as long as something uses it,
// so a scene's table empties by itself when the scene goes.
using SharedTable = std::unordered_map<std::string, std::weak_ptr<Material>>;
std::unordered_map<const Scene*, SharedTable>& sharedTables() {
    static std::unordered_map<const Scene*, SharedTable> tables;
    return tables;
}

// Expired entries go first, then tables left empty. That can erase the very table a caller holds a
// reference to, so callers must look it up again afterwards.
void dropExpiredTables() {
    auto& tables = sharedTables();
    for (auto it = tables.begin(); it != tables.end();) {
        std::erase_if(it->second, [](const auto& entry) { return entry.second.expired(); });
        it = it->second.empty() ? tables.erase(it) : std::next(it);
    }
}

std::shared_ptr<Material> missingMaterial(const std::string& name) {
    // The list spans all scenes, so a name missing in two of them is logged once.
    static std::vector<std::string> reported;
    if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
        reported.push_back(name);
        Log::write("Render: no material named '" + name + "' in materials.json");
    }
    auto m = std::make_shared<Material>();
    m->color = {1.0f, 0.0f, 1.0f, 1.0f};
    m->name = name;
    return m;
}

}  // namespace

// Overwrites in place, so each key appears once, in the order first set.
void Material::setFloat(std::string_view key, float value) {
    for (auto& [k, v] : floats_)
        if (k == key) {
            v = value;
            return;
        }
    floats_.emplace_back(std::string(key), value);
}

float Material::getFloat(std::string_view key, float fallback) const {
    for (const auto& [k, v] : floats_)
        if (k == key) return v;
    return fallback;
}

bool Material::hasFloat(std::string_view key) const {
    return std::any_of(floats_.begin(), floats_.end(), [&](const auto& e) { return e.first == key; });
}

// Keys absent from the description keep their present values, which is how overrides land on a
// copied base. A throw midway leaves the keys already handled in force. "name" and "base" are
// accepted without effect because makeMaterial() deals with them.
void Material::apply(const json& desc) {
    for (const auto& [key, v] : desc.items()) {
        if (key == "shader")
            shader = v.get<std::string>();
        else if (key == "color")
            color = colorFrom(v, "color");
        else if (key == "emission")
            emission = glm::vec3(colorFrom(v, "emission"));
        else if (key == "texture")
            texture = v.get<std::string>();
        else if (key == "texture_color")
            texture_color = colorFrom(v, "texture_color");
        else if (key == "tiling")
            tiling = vec2From(v, "tiling");
        else if (key == "offset")
            offset = vec2From(v, "offset");
        else if (key == "transparent")
            transparent = v.get<bool>();
        else if (key == "on_top")
            on_top = v.get<bool>();
        else if (key == "floats")
            for (const auto& [fk, fv] : v.items()) setFloat(fk, fv.get<float>());
        else if (key != "name" && key != "base")
            throw std::runtime_error("a material has no key \"" + key + "\"");
    }
}

std::shared_ptr<Material> sharedMaterial(Scene& scene, const std::string& name) {
    SharedTable& table = sharedTables()[&scene];
    // Indexing adds an empty entry for a new name. Its lock() gives null, as does that of a
    // material nobody uses any more, and both lead to building one.
    if (auto existing = table[name].lock()) return existing;
    dropExpiredTables();
    const json& entries = palette(sceneDir(scene));
    std::shared_ptr<Material> made;
    if (entries.contains(name)) {
        made = std::make_shared<Material>();
        try {
            made->apply(entries[name]);
        } catch (const std::exception& e) {
            // The material is still registered below with the keys applied before the bad one, so
            // later users share it without another message.
            Log::write("Render: material '" + name + "': " + e.what());
        }
        made->name = name;
    } else {
        made = missingMaterial(name);
    }
    // The entry added by the lookup above was empty, so dropExpiredTables() removed it and perhaps
    // the whole table; `table` may dangle by now.
    sharedTables()[&scene][name] = made;
    return made;
}

std::shared_ptr<Material> makeMaterial(Scene& scene, const json& desc) {
    if (desc.is_string()) return sharedMaterial(scene, desc.get<std::string>());
    // A MaterialRef that never got a description holds null and ends here, with a default material
    // of its own.
    if (!desc.is_object()) return std::make_shared<Material>();
    // A description with a name defines that shared material in place; the first one met wins.
    if (desc.contains("name")) {
        const std::string name = desc["name"].get<std::string>();
        SharedTable& table = sharedTables()[&scene];
        if (auto existing = table[name].lock()) return existing;
        auto made = std::make_shared<Material>();
        // Copies the values, so the overrides leave the base alone. sharedMaterial() may erase
        // `table`, hence the fresh lookup when storing.
        if (desc.contains("base")) *made = *sharedMaterial(scene, desc["base"].get<std::string>());
        made->apply(desc);
        made->name = name;
        // Stored only after apply() succeeds, so a description that throws leaves no half-made
        // material under the name.
        sharedTables()[&scene][name] = made;
        return made;
    }
    auto made = std::make_shared<Material>();
    if (desc.contains("base")) *made = *sharedMaterial(scene, desc["base"].get<std::string>());
    made->apply(desc);
    // The copy brought the base's name along; left in place, it would make write() save that name
    // and lose the overrides.
    made->name.clear();
    return made;
}

const std::shared_ptr<Material>& MaterialRef::resolve(Scene& scene) {
    if (!material_) {
        try {
            material_ = makeMaterial(scene, desc_);
        } catch (const std::exception& e) {
            Log::write(std::string("Render: material ") + desc_.dump() + ": " + e.what());
            // Cached like a good one, so a failing description is logged once and not on every
            // call.
            material_ = std::make_shared<Material>();
        }
    }
    return material_;
}

void MaterialRef::setDesc(json desc) {
    desc_ = std::move(desc);
    // Forces the next resolve() to build from the new description.
    material_.reset();
}

void FieldCodec<MaterialRef>::read(const json& v, MaterialRef& out, LinkContext&) {
    if (!v.is_string() && !v.is_object())
        throw LoadError("expected a material name or description, found " + v.dump());
    // Checked now, so a mistyped key fails the load with the object's path instead of later.
    if (v.is_object()) {
        Material probe;
        try {
            probe.apply(v);
        } catch (const std::exception& e) {
            throw LoadError(e.what());
        }
    }
    // Names and bases are not looked up yet; that waits for resolve(), which is given the scene.
    out.setDesc(v);
}

json FieldCodec<MaterialRef>::write(const MaterialRef& v) {
    if (v.get() && !v.get()->name.empty()) return v.get()->name;
    return v.desc();
}

}  // namespace golazor
