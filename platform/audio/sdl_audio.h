#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"

namespace golazor {

/// The desktop's sound on SDL2's own audio device: its stream is filled by our own voices, so every
/// source has its own volume and its pitch as a playback rate. Sounds are made from their recipes
/// the first time they play. No decoder library is loaded: every sound is synthesised.
class SdlAudio : public AudioBackend {
  public:
    /// Opens the default sound device; without one the game stays silent (logged) and plays on.
    explicit SdlAudio(const std::string& recipes_path = SoundBank::defaultPath());
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(SoundSource& source) override;
    void stop(SoundSource& source) override;
    void pause(SoundSource& source) override;
    bool isPlaying(const SoundSource& source) const override;
    void changed(SoundSource& source) override;
    void released(SoundSource& source) override;

    /// True when a sound device is open.
    bool open() const { return open_; }

  private:
    static void fill(void* self, unsigned char* stream, int bytes);

    SoundBank bank_;
    uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when no device is open
    bool open_ = false;
    int channels_ = 2;
    mutable std::mutex mutex_;
    std::unique_ptr<SoftMixer> mixer_;
    std::vector<float> scratch_;
};

}  // namespace golazor
