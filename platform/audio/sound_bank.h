#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/audio/mixer.h"

namespace golazor {

/// The game's sounds, made from the recipes of the sound file on first use and kept for the rest
/// of the run. A recipe is a sound effect, or a tune when it holds "tracks" (the looping music).
class SoundBank {
  public:
    /// Reads the recipes of `path` (resources/sounds.json); a missing or broken file leaves the bank
    /// empty, logged. Nothing is synthesised yet.
    explicit SoundBank(const std::string& path, int sample_rate = 44100);
    /// A bank of recipes given in memory: {"Sound_goal": {...}, ...}.
    SoundBank(nlohmann::json recipes, int sample_rate);

    /// The named sound, made now if it was not yet; names whose recipes are the same share one clip,
    /// which keeps the name it was first made under. An unknown name gives a short plain blip (logged
    /// once), so a missing recipe never silences the game's look-ups.
    std::shared_ptr<const Clip> clip(std::string_view name);
    /// The sound a source named `clip` plays in `scene`: "<clip>_<scene>" when there is a recipe of
    /// that name ("Music_Endless"), so each scene can have its own music, else `clip` itself.
    std::shared_ptr<const Clip> clipFor(std::string_view clip, std::string_view scene);
    bool has(std::string_view name) const { return recipes_.contains(name); }
    /// Every name with a recipe.
    std::vector<std::string> names() const;
    int sampleRate() const { return sample_rate_; }

    /// The game's own sound file.
    static std::string defaultPath();

  private:
    std::shared_ptr<const Clip> make(const std::string& name, const nlohmann::json& recipe) const;
    /// A clip already made from the same recipe under another name, or null.
    std::shared_ptr<const Clip> madeFrom(const nlohmann::json& recipe) const;

    nlohmann::json recipes_ = nlohmann::json::object();
    int sample_rate_;
    std::map<std::string, std::shared_ptr<const Clip>, std::less<>> made_;
};

}  // namespace golazor
