/*
 * Passes the sound requests of a scene object to the engine's audio backend, which does the
 * playing while the source holds the settings. The backend receives the source by reference, so
 * the setters store the new value before they report the change. Activation, deactivation and
 * destruction start, stop and release the sound, provided the scene has an engine.
 */
#include "platform/audio/sound_source.h"

#include "platform/audio/audio_backend.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/loop/engine.h"
#include "platform/prefs/preference_store.h"

namespace golazor {

GOLAZOR_REGISTER(SoundSource) {
    type.field("clip", &SoundSource::clip)
        .field("volume", &SoundSource::volume)
        .field("pitch", &SoundSource::pitch)
        .field("loop", &SoundSource::loop)
        .field("play_on_start", &SoundSource::play_on_start)
        .field("length", &SoundSource::length);
}

void SoundSource::play() {
    engine().audio().play(*this);
}
void SoundSource::stop() {
    engine().audio().stop(*this);
}
void SoundSource::pause() {
    engine().audio().pause(*this);
}
bool SoundSource::isPlaying() const {
    return engine().audio().isPlaying(*this);
}

void SoundSource::setVolume(float v) {
    volume = v;
    engine().audio().changed(*this);
}

void SoundSource::setPitch(float p) {
    pitch = p;
    engine().audio().changed(*this);
}

bool soundSwitchedOn(const PreferenceStore& prefs, const char* key) {
    return !prefs.hasKey(key) || prefs.getInt(key) != 0;
}

// The switch is read at each play and change, so a setting made in "Config" holds from the next sound.
float SoundSource::audibleVolume() const {
    // The object's name decides, not the clip's: an object "Tune" with the clip "Music" follows
    // the "Sound" switch.
    const bool music = object().name() == "Music";
    return soundSwitchedOn(engine().prefs(), music ? kMusicKey : kSoundKey) ? volume : 0.0f;
}

const std::string& SoundSource::clipName() const {
    return clip.empty() ? object().name() : clip;
}

void SoundSource::onActivated() {
    if (play_on_start && scene().hasEngine()) play();
}

void SoundSource::onDeactivated() {
    if (scene().hasEngine()) stop();
}

void SoundSource::onDestroyed() {
    // This is the last moment at which the backend can be handed a living source.
    if (scene().hasEngine()) engine().audio().released(*this);
}

}  // namespace golazor
