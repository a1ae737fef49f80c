#pragma once

#include <string>

#include "platform/core/component.h"

namespace golazor {

class PreferenceStore;

/// The stored switches of the game's sound: "Music" for the sources named "Music", "Sound" for every
/// other one; 1 on, 0 off, and on while never stored.
inline constexpr const char* kSoundKey = "Sound";
inline constexpr const char* kMusicKey = "Music";
/// True unless `key` is stored as 0.
bool soundSwitchedOn(const PreferenceStore& prefs, const char* key);

/// A sound object of the scene ("Sound_goal", "Music"): found by its object's name and played.
class SoundSource : public Component {
  public:
    /// Name of the sound in the game's resources; the object's name when empty.
    std::string clip;
    /// 0 silent to 1 full.
    float volume = 1.0f;
    /// 1 normal; 2 an octave up.
    float pitch = 1.0f;
    bool loop = false;
    /// Plays whenever the object becomes active (music).
    bool play_on_start = false;
    /// Seconds the clip lasts at pitch 1 (the headless backend has no files to measure).
    float length = 1.0f;

    void play();
    void stop();
    void pause();
    bool isPlaying() const;
    void setVolume(float v);
    void setPitch(float p);
    /// What the player hears: `volume`, or 0 while the stored switch of this kind of sound is off.
    float audibleVolume() const;
    /// The clip name, falling back to the object's name.
    const std::string& clipName() const;

    void onActivated() override;
    void onDeactivated() override;
    void onDestroyed() override;
};

}  // namespace golazor
