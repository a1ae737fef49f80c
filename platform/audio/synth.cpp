/*
 * Reads effects and tunes from JSON and renders them to mono float samples. An effect is computed
 * sample by sample: pitch, oscillator, low-pass, envelope, then volume. A tune turns its notes
 * into small effect recipes, renders them with that same function and adds the results into one
 * buffer at their steps.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace golazor {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

SoundRecipe::Wave waveFromName(const std::string& name) {
    if (name == "square") return SoundRecipe::Wave::Square;
    if (name == "saw") return SoundRecipe::Wave::Saw;
    if (name == "sine") return SoundRecipe::Wave::Sine;
    if (name == "triangle") return SoundRecipe::Wave::Triangle;
    if (name == "noise") return SoundRecipe::Wave::Noise;
    throw std::runtime_error("unknown wave '" + name + "'");
}

// Leaves `out` untouched when the key is missing, so the default already in it stands. A key that
// is present but null counts as the wrong kind and throws.
template <class T>
void read(const nlohmann::json& json, const char* key, T& out) {
    if (!json.contains(key)) return;
    try {
        out = json.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error(std::string("field '") + key +
                                 "' has the wrong kind: " + json.at(key).dump());
    }
}

// A small fixed-seed generator, so that a recipe always sounds the same.
class Noise {
  public:
    // The low 24 bits divided by 2^23 lie in [0, 2), so the result lies in [-1, 1); bits of
    // 0x800000 give 0. The state must not start at 0, because the shifts and xors would then keep
    // it there.
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0x800000) - 1.0f;
    }

  private:
    uint32_t state_ = 0x9e3779b9u;
};

// One period of the wave at `phase` in [0, 1).
float oscillator(SoundRecipe::Wave wave, float phase, float duty, float noise_value) {
    switch (wave) {
        case SoundRecipe::Wave::Square:
            return phase < duty ? 1.0f : -1.0f;
        case SoundRecipe::Wave::Saw:
            return 2.0f * phase - 1.0f;
        case SoundRecipe::Wave::Sine:
            return std::sin(kTwoPi * phase);
        case SoundRecipe::Wave::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5 and falls back: phase 0.25 gives 0, and so does
            // 0.75.
            return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case SoundRecipe::Wave::Noise:
            return noise_value;
    }
    return 0.0f;
}

// `t` is moved to the start of each stage in turn. The strict comparisons skip a stage of length
// 0, so its division by zero is not reached. With attack 0, sustain 0.2, decay 0.2 and punch 0.5,
// t = 0.1 gives 1.25 and t = 0.3 gives 0.5.
float envelope(const SoundRecipe& r, float t) {
    if (t < r.attack) return t / r.attack;
    t -= r.attack;
    if (t < r.sustain) return 1.0f + r.punch * (1.0f - t / r.sustain);
    t -= r.sustain;
    if (t < r.decay) return 1.0f - t / r.decay;
    return 0.0f;
}

}  // namespace

SoundRecipe soundRecipeFromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw std::runtime_error("a sound recipe is an object, found " + json.dump());
    SoundRecipe r;
    // waveFromName receives this text when the recipe names no wave, so it has to match the
    // default of SoundRecipe::wave.
    std::string wave = "square";
    read(json, "wave", wave);
    r.wave = waveFromName(wave);
    read(json, "frequency", r.frequency);
    read(json, "slide", r.slide);
    read(json, "delta_slide", r.delta_slide);
    read(json, "min_frequency", r.min_frequency);
    read(json, "duty", r.duty);
    read(json, "duty_slide", r.duty_slide);
    read(json, "vibrato_depth", r.vibrato_depth);
    read(json, "vibrato_speed", r.vibrato_speed);
    read(json, "arpeggio", r.arpeggio);
    read(json, "arpeggio_step", r.arpeggio_step);
    read(json, "repeat", r.repeat);
    read(json, "attack", r.attack);
    read(json, "sustain", r.sustain);
    read(json, "decay", r.decay);
    read(json, "punch", r.punch);
    read(json, "lowpass", r.lowpass);
    read(json, "volume", r.volume);
    return r;
}

MusicRecipe musicRecipeFromJson(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("tracks"))
        throw std::runtime_error("a tune is an object with \"tracks\", found " + json.dump());
    MusicRecipe m;
    read(json, "tempo", m.tempo);
    for (const nlohmann::json& t : json.at("tracks")) {
        MusicRecipe::Track track;
        std::string wave = "square", notes;
        read(t, "wave", wave);
        track.wave = waveFromName(wave);
        read(t, "notes", notes);
        read(t, "volume", track.volume);
        read(t, "duty", track.duty);
        read(t, "decay", track.decay);
        std::istringstream tokens(notes);
        // Tokens are split at white space and not checked here; one that noteFrequency does not
        // know is later treated as a rest.
        for (std::string token; tokens >> token;) track.notes.push_back(token);
        m.tracks.push_back(std::move(track));
    }
    return m;
}

float noteFrequency(std::string_view note) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0.0f;
    int semitone = kSemitones[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#')
        semitone += 1, ++i;
    else if (note[i] == 'b')
        semitone -= 1, ++i;
    if (i >= note.size() || note[i] < '0' || note[i] > '8') return 0.0f;
    const int octave = note[i] - '0';
    // Counts semitones from A4, which is 9 above C4. "F#3" has semitone 5 + 1 = 6, so (3 - 4) * 12
    // + 6 - 9 = -15, about 185 Hz.
    const int from_a4 = (octave - 4) * 12 + semitone - 9;
    return 440.0f * std::exp2(static_cast<float>(from_a4) / 12.0f);
}

std::vector<float> synthesize(const SoundRecipe& r, int sample_rate) {
    const float rate = static_cast<float>(sample_rate);
    const auto total = static_cast<size_t>((r.attack + r.sustain + r.decay) * rate);
    std::vector<float> out;
    out.reserve(total);
    Noise noise;
    float phase = 0.0f, filtered = 0.0f, noise_value = noise.next();
    float octaves = 0.0f, slide = r.slide, duty = r.duty, since_repeat = 0.0f;
    const float dt = 1.0f / rate;
    for (size_t i = 0; i < total; ++i) {
        const float t = static_cast<float>(i) * dt;
        // A repeat restarts the pitch slide alone. Phase, filter, duty, envelope and arpeggio run
        // on, so the waveform does not jump.
        if (r.repeat > 0.0f && since_repeat >= r.repeat) {
            since_repeat = 0.0f;
            octaves = 0.0f;
            slide = r.slide;
        }
        since_repeat += dt;
        // The slide is summed in octaves, so equal times give equal musical intervals: a slide of
        // -1 takes 440 Hz to about 311 Hz after half a second.
        float frequency = r.frequency * std::exp2(octaves);
        // Tested before arpeggio and vibrato are applied, so those cannot end the sound.
        if (r.min_frequency > 0.0f && frequency < r.min_frequency) break;
        if (!r.arpeggio.empty() && r.arpeggio_step > 0.0f) {
            const auto step = static_cast<size_t>(t / r.arpeggio_step);
            // The last multiplier is held once the list runs out: with three entries and a step of
            // 0.1 s, index 2 stays from 0.3 s on.
            frequency *= r.arpeggio[std::min(step, r.arpeggio.size() - 1)];
        }
        frequency *= 1.0f + r.vibrato_depth * std::sin(kTwoPi * r.vibrato_speed * t);
        phase += frequency * dt;
        // Noise draws a new value each period, so its pitch still colours the hiss.
        if (phase >= 1.0f) {
            // Taking off the whole part, not just 1, keeps the phase below 1 even when the pitch
            // exceeds the sample rate: 2.3 becomes 0.3.
            phase -= std::floor(phase);
            noise_value = noise.next();
        }
        // The limits keep a sliding duty from turning the square wave into a constant level.
        const float raw = oscillator(r.wave, phase, std::clamp(duty, 0.05f, 0.95f), noise_value);
        // Moves the output part of the way to the raw value: at 0.5, a jump from 0 to 1 passes
        // 0.5, then 0.75. The lower limit keeps a lowpass of 0 from muting the sound.
        filtered += (raw - filtered) * std::clamp(r.lowpass, 0.01f, 1.0f);
        out.push_back(std::clamp(filtered * envelope(r, t) * r.volume, -1.0f, 1.0f));
        octaves += slide * dt;
        slide += r.delta_slide * dt;
        duty += r.duty_slide * dt;
    }
    return out;
}

std::vector<float> synthesize(const MusicRecipe& m, int sample_rate) {
    size_t steps = 0;
    for (const auto& track : m.tracks) steps = std::max(steps, track.notes.size());
    // The lower limit on tempo avoids a division by zero. A tempo of 240 gives steps of 0.25 s, or
    // 11025 samples at 44100.
    const float step_seconds = 60.0f / std::max(m.tempo, 1.0f);
    const auto step_samples = static_cast<size_t>(step_seconds * static_cast<float>(sample_rate));
    std::vector<float> out(steps * step_samples, 0.0f);
    for (const auto& track : m.tracks) {
        for (size_t s = 0; s < track.notes.size(); ++s) {
            const float frequency = noteFrequency(track.notes[s]);
            // Rests and "-" both have frequency 0; the time of a "-" was already given to the note
            // before it.
            if (frequency <= 0.0f) continue;
            // A note lasts its step and every "-" after it.
            size_t length = 1;
            while (s + length < track.notes.size() && track.notes[s + length] == "-") ++length;
            SoundRecipe note;
            note.wave = track.wave;
            note.frequency = frequency;
            note.duty = track.duty;
            note.volume = track.volume;
            note.attack = 0.005f;
            // Sustain fills what attack and decay leave of the note's time. "C4 - -" at tempo 240
            // lasts 0.75 s, so a decay of 0.25 leaves 0.495. If the decay takes the whole time,
            // sustain is 0 and the attack runs 5 ms into the next step, where the samples add up.
            note.sustain =
                std::max(0.0f, step_seconds * static_cast<float>(length) - track.decay - note.attack);
            note.decay = std::min(track.decay, step_seconds * static_cast<float>(length));
            const std::vector<float> samples = synthesize(note, sample_rate);
            const size_t start = s * step_samples;
            for (size_t i = 0; i < samples.size() && start + i < out.size(); ++i)
                out[start + i] += samples[i];
        }
    }
    // Tracks are summed without a limit and clamped once all are in, since together they can
    // exceed 1.
    for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
    return out;
}

}  // namespace golazor
