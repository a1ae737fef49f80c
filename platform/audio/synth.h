#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace golazor {

/// A sound effect in the manner of the classic 8-bit effect generators: one oscillator whose
/// pitch slides, wobbles and steps, shaped by an attack-sustain-decay envelope. Read from the
/// recipe file (resources/sounds.json); every field has a quiet default.
struct SoundRecipe {
    enum class Wave { Square, Saw, Sine, Triangle, Noise };
    Wave wave = Wave::Square;
    /// Start pitch in hertz.
    float frequency = 440.0f;
    /// Pitch change in octaves per second, and the change of that in octaves per second squared.
    float slide = 0.0f;
    float delta_slide = 0.0f;
    /// The sound ends early once the pitch falls below this (hertz); 0 never.
    float min_frequency = 0.0f;
    /// Fraction of a square wave's period spent high, and its change per second.
    float duty = 0.5f;
    float duty_slide = 0.0f;
    /// Pitch wobble: depth as a fraction of the pitch, speed in hertz.
    float vibrato_depth = 0.0f;
    float vibrato_speed = 0.0f;
    /// Pitch multipliers stepped through every `arpeggio_step` seconds (a jingle's notes).
    std::vector<float> arpeggio;
    float arpeggio_step = 0.1f;
    /// Seconds after which the slides start again from the start pitch; 0 never.
    float repeat = 0.0f;
    /// Envelope, in seconds; `punch` lifts the start of the sustain by that fraction.
    float attack = 0.0f;
    float sustain = 0.2f;
    float decay = 0.2f;
    float punch = 0.0f;
    /// One-pole low-pass amount: 1 lets everything through, smaller is duller.
    float lowpass = 1.0f;
    float volume = 0.5f;
};

/// A looping tune: tracks of notes on a common beat. Each note is a token: a pitch such as "C4",
/// "F#3" or "Bb2", "." for a rest, "-" to hold the note before.
struct MusicRecipe {
    struct Track {
        SoundRecipe::Wave wave = SoundRecipe::Wave::Square;
        std::vector<std::string> notes;
        float volume = 0.2f;
        float duty = 0.5f;
        /// Seconds over which each note fades after it starts.
        float decay = 0.25f;
    };
    /// Steps per minute.
    float tempo = 240.0f;
    std::vector<Track> tracks;
};

/// Reads a recipe; throws std::runtime_error naming the field that does not fit.
SoundRecipe soundRecipeFromJson(const nlohmann::json& json);
MusicRecipe musicRecipeFromJson(const nlohmann::json& json);

/// Mono samples in [-1, 1] at `sample_rate` samples per second. The same recipe always gives the
/// same samples (the noise has a fixed seed).
std::vector<float> synthesize(const SoundRecipe& recipe, int sample_rate);
/// One whole loop of the tune.
std::vector<float> synthesize(const MusicRecipe& recipe, int sample_rate);

/// The pitch of a note name ("A4" = 440 Hz, "C#5", "Eb3"); 0 for a rest or anything else.
float noteFrequency(std::string_view note);

}  // namespace golazor
