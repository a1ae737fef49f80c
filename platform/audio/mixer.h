#pragma once

#include <memory>
#include <string>
#include <vector>

namespace golazor {

/// Mono samples in [-1, 1] and their rate (samples per second).
struct Clip {
    std::string name;
    std::vector<float> samples;
    int sample_rate = 44100;

    /// Seconds at pitch 1.
    float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sample_rate); }
};

/// Mixes the playing voices into stereo output. Pitch is the playback rate, so a pitch of 0.5 plays
/// an octave down and lasts twice as long. Not thread-safe: the owner locks around it.
class SoftMixer {
  public:
    explicit SoftMixer(int output_rate) : output_rate_(output_rate) {}

    /// Starts `clip` from its beginning for `key` (a sound source), replacing what that key played.
    void play(const void* key, std::shared_ptr<const Clip> clip, float volume, float pitch, bool loop);
    void stop(const void* key);
    /// Volume 0 to 1 and pitch (> 0) of the key's voice, if it plays.
    void set(const void* key, float volume, float pitch);
    bool playing(const void* key) const;
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    /// Adds `frames` frames of interleaved stereo to `out`; voices that reach their end stop.
    void mix(float* out, int frames);

  private:
    struct Voice {
        const void* key;
        std::shared_ptr<const Clip> clip;
        double position = 0.0;  // in the clip's samples
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
    };
    Voice* find(const void* key);

    int output_rate_;
    std::vector<Voice> voices_;
};

}  // namespace golazor
