#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace golazor {

/// No sound device: remembers what was played and stopped, for tests and the headless runner's dumps.
class HeadlessAudio : public AudioBackend {
  public:
    struct Played {
        std::string object;  // the source object's path
        std::string clip;
        double at;            // seconds of real time since the program started
        float volume = 1.0f;  // what the player would hear at the start: 0 with its switch off
    };

    /// A source stopped while it was sounding or paused.
    struct Stopped {
        std::string object;
        std::string clip;
        double at;
    };

    void play(SoundSource& source) override;
    void stop(SoundSource& source) override;
    void pause(SoundSource& source) override;
    bool isPlaying(const SoundSource& source) const override;
    void released(SoundSource& source) override;
    /// True from a pause until the next play or stop.
    bool isPaused(const SoundSource& source) const { return paused_.count(&source) > 0; }

    /// Every play so far, oldest first.
    const std::vector<Played>& played() const { return played_; }
    /// The plays since the last call.
    std::vector<Played> takeNew();
    /// The stops since the last call.
    std::vector<Stopped> takeNewStops();
    /// Forgets the plays and stops already handed out, so a long run does not keep them all.
    void dropTaken();
    /// How often a clip (or an object of that name) was started.
    int count(const std::string& clip_or_object) const;

  private:
    struct Voice {
        double started;
        double ends;  // negative for a loop
    };
    std::vector<Played> played_;
    size_t taken_ = 0;
    std::vector<Stopped> stops_;
    size_t stops_taken_ = 0;
    std::unordered_map<const SoundSource*, Voice> voices_;
    std::unordered_set<const SoundSource*> paused_;
};

}  // namespace golazor
