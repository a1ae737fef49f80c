#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace golazor {

/// The 16-bit step nearest to `value`, with [-1, 1] mapped onto [-32767, 32767]. Values beyond the
/// range are clamped and NaN gives 0, so a wild sample clips or falls silent instead of wrapping.
int16_t toPcm16(float value);
/// A 16-bit step back in [-1, 1]; exact for the ends and for 0.
inline float fromPcm16(int16_t value) {
    return static_cast<float>(value) / 32767.0f;
}

/// Mono samples and their rate (samples per second). The samples are kept as 16-bit steps, half the
/// memory of floats: a match's looping music alone runs to megabytes.
struct Clip {
    std::string name;
    /// Steps of toPcm16; read them through sample().
    std::vector<int16_t> samples;
    int sample_rate = 44100;

    /// Seconds at pitch 1.
    float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sample_rate); }
    /// Sample `i` (below samples.size()) in [-1, 1].
    float sample(size_t i) const { return fromPcm16(samples[i]); }
    /// Replaces the samples with `values` (nominally [-1, 1]), each rounded to its nearest step.
    void store(const std::vector<float>& values);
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
