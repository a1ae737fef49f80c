#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"

namespace golazor {

/// The desktop's sound on SDL2_mixer: the mixer opens the device and hands its stream to our own
/// voices, so every source has its own volume and its pitch as a playback rate. Sounds are made
/// from their recipes the first time they play.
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
    bool open_ = false;
    int channels_ = 2;
    mutable std::mutex mutex_;
    std::unique_ptr<SoftMixer> mixer_;
    std::vector<float> scratch_;
};

}  // namespace golazor
