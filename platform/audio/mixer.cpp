/*
 * Mixes mono clips into stereo floats by stepping through each voice at its own rate and
 * interpolating between samples. A voice belongs to a key, at most one per key, and lives from
 * play until stop or the end of its clip. mix adds to the buffer, so the caller clears it first.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace golazor {
namespace {

// Pitches at or below zero would stall a voice for ever.
constexpr float kMinPitch = 0.01f;

}  // namespace

int16_t toPcm16(float value) {
    // std::clamp lets NaN through, and rounding it gives no defined result.
    if (std::isnan(value)) return 0;
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

void Clip::store(const std::vector<float>& values) {
    samples.resize(values.size());
    std::transform(values.begin(), values.end(), samples.begin(), toPcm16);
}

SoftMixer::Voice* SoftMixer::find(const void* key) {
    for (Voice& v : voices_)
        if (v.key == key) return &v;
    return nullptr;
}

void SoftMixer::play(const void* key, std::shared_ptr<const Clip> clip, float volume, float pitch,
                     bool loop) {
    // Comes before the clip check, so playing a missing or empty clip still silences the key.
    // Empty clips must stay out, as a loop over one would wrap by a length of zero.
    stop(key);
    if (!clip || clip->samples.empty()) return;
    voices_.push_back({key, std::move(clip), 0.0, volume, std::max(pitch, kMinPitch), loop});
}

void SoftMixer::stop(const void* key) {
    std::erase_if(voices_, [key](const Voice& v) { return v.key == key; });
}

void SoftMixer::set(const void* key, float volume, float pitch) {
    if (Voice* v = find(key)) {
        v->volume = volume;
        v->pitch = std::max(pitch, kMinPitch);
    }
}

bool SoftMixer::playing(const void* key) const {
    return std::any_of(voices_.begin(), voices_.end(), [key](const Voice& v) { return v.key == key; });
}

void SoftMixer::mix(float* out, int frames) {
    for (Voice& v : voices_) {
        const Clip& clip = *v.clip;
        const size_t count = clip.samples.size();
        const double size = static_cast<double>(count);
        // A 22050 Hz clip at pitch 1 advances half a sample per frame at 44100 Hz output.
        const double step = v.pitch * static_cast<double>(clip.sample_rate) / output_rate_;
        const float gain = std::clamp(v.volume, 0.0f, 1.0f);
        for (int f = 0; f < frames; ++f) {
            if (v.position >= size) {
                if (!v.loop) break;
                // The remainder keeps the overshoot, so loops hold their timing: position 100.25
                // in 100 samples becomes 0.25.
                v.position = std::fmod(v.position, size);
            }
            const auto i = static_cast<size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i));
            const float here = clip.sample(i);
            // The last sample blends into the first one of a loop, or into silence at the end of a
            // clip.
            const float next = i + 1 < count ? clip.sample(i + 1) : (v.loop ? clip.sample(0) : 0.0f);
            const float sample = (here + (next - here) * frac) * gain;
            out[2 * f] += sample;
            out[2 * f + 1] += sample;
            v.position += step;
        }
    }
    // Removal waits until the loop over the voices is done, because erasing would invalidate it. A
    // looping voice may rest past its end here and wraps in the next call.
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.clip->samples.size());
    });
}

}  // namespace golazor
