/*
 * Keeps a table of named recipes and turns them into sampled clips on request. A look-up passes
 * from clipFor to clip, which tries the clips already made, then a finished clip with an equal
 * recipe, and synthesises through make when both fail. Missing or malformed recipes are logged and
 * replaced by a default sound, so the caller still gets a clip.
 */
#include "platform/audio/sound_bank.h"

#include <filesystem>
#include <fstream>

#include "platform/audio/synth.h"
#include "platform/build_config.h"
#include "platform/core/log.h"

namespace golazor {

SoundBank::SoundBank(const std::string& path, int sample_rate) : sample_rate_(sample_rate) {
    std::ifstream file(path);
    if (!file) {
        Log::write("No sound recipes at " + path);
        return;
    }
    try {
        nlohmann::json all = nlohmann::json::parse(file);
        // If this check fails, recipes_ stays the empty object it was initialised with, on which
        // has() and names() still work.
        if (all.contains("sounds") && all["sounds"].is_object())
            recipes_ = std::move(all["sounds"]);
        else
            Log::write("The sound file " + path + " holds no \"sounds\" object");
    } catch (const nlohmann::json::exception& e) {
        Log::write("The sound file " + path + " is not JSON: " + e.what());
    }
}

SoundBank::SoundBank(nlohmann::json recipes, int sample_rate)
    : recipes_(std::move(recipes)), sample_rate_(sample_rate) {}

std::string SoundBank::defaultPath() {
    return (std::filesystem::path(GOLAZOR_RESOURCE_DIR) / "sounds.json").string();
}

std::vector<std::string> SoundBank::names() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : recipes_.items()) out.push_back(name);
    return out;
}

std::shared_ptr<const Clip> SoundBank::make(const std::string& name, const nlohmann::json& recipe) const {
    auto clip = std::make_shared<Clip>();
    clip->name = name;
    clip->sample_rate = sample_rate_;
    try {
        clip->store(recipe.contains("tracks") ? synthesize(musicRecipeFromJson(recipe), sample_rate_)
                                              : synthesize(soundRecipeFromJson(recipe), sample_rate_));
    } catch (const std::exception& e) {
        Log::write("The sound recipe '" + name + "' is broken: " + e.what());
        // A default recipe has 0.2 s of sustain and 0.2 s of decay, so a broken entry is heard as
        // a 0.4 s square tone at 440 Hz.
        clip->store(synthesize(SoundRecipe{}, sample_rate_));
    }
    return clip;
}

// A scene that keeps the menu's tune has a recipe of its own that says the same; the tunes are
// the largest clips, so the bank keeps one of them.
std::shared_ptr<const Clip> SoundBank::madeFrom(const nlohmann::json& recipe) const {
    // Recipes are compared by value as whole JSON. A clip made for an unknown name has no recipe
    // to find, so it is passed over here.
    for (const auto& [name, clip] : made_)
        if (auto same = recipes_.find(name); same != recipes_.end() && *same == recipe) return clip;
    return nullptr;
}

std::shared_ptr<const Clip> SoundBank::clipFor(std::string_view clip_name, std::string_view scene) {
    const std::string own = std::string(clip_name) + "_" + std::string(scene);
    // The view may point into `own`, which lives until clip returns; clip copies the name into its
    // own key before storing it.
    return clip(has(own) ? std::string_view(own) : clip_name);
}

std::shared_ptr<const Clip> SoundBank::clip(std::string_view name) {
    if (auto it = made_.find(name); it != made_.end()) return it->second;
    const std::string key(name);
    std::shared_ptr<const Clip> clip;
    if (auto recipe = recipes_.find(key); recipe != recipes_.end()) {
        clip = madeFrom(*recipe);
        if (!clip) clip = make(key, *recipe);
    } else {
        Log::write("No sound recipe named '" + key + "'; it plays a plain blip");
        // An empty object has no "tracks" and sets no field, so make renders the default effect.
        clip = make(key, nlohmann::json::object());
    }
    // Fallback clips are stored too, which is why a bad name is logged once and not at each play.
    made_.emplace(key, clip);
    return clip;
}

}  // namespace golazor
