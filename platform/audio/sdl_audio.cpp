#include "platform/audio/sdl_audio.h"

#include <SDL.h>

#include <algorithm>

#include "platform/audio/sound_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace golazor {
namespace {

constexpr int kRate = 44100;
// About 23 ms at 44.1 kHz: short enough that a kick sounds with its kick.
constexpr int kBufferFrames = 1024;

}  // namespace

// SDL converts to whatever the device takes, so the stream is always 16-bit; only the rate and the
// number of channels may differ from what was asked.
SdlAudio::SdlAudio(const std::string& recipes_path) : bank_(recipes_path, kRate) {
    SDL_AudioSpec want{}, got{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::fill;
    want.userdata = this;
    constexpr int kAllowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, kAllowed);
    if (device_ == 0) {
        Log::write(std::string("No sound: ") + SDL_GetError());
        mixer_ = std::make_unique<SoftMixer>(kRate);
        return;
    }
    channels_ = std::max<int>(got.channels, 1);
    mixer_ = std::make_unique<SoftMixer>(got.freq);
    open_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // Closing waits for the device's thread to leave fill(), so the mixer outlives it.
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on the sound device's thread.
void SdlAudio::fill(void* self, unsigned char* stream, int bytes) {
    auto& audio = *static_cast<SdlAudio*>(self);
    const int frames = bytes / static_cast<int>(sizeof(int16_t)) / audio.channels_;
    audio.scratch_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    {
        std::lock_guard lock(audio.mutex_);
        audio.mixer_->mix(audio.scratch_.data(), frames);
    }
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < audio.channels_; ++c)
            out[f * audio.channels_ + c] =
                toPcm16(audio.scratch_[static_cast<size_t>(2 * f + std::min(c, 1))]);
}

void SdlAudio::play(SoundSource& source) {
    std::shared_ptr<const Clip> clip = bank_.clipFor(source.clipName(), source.scene().name());
    std::lock_guard lock(mutex_);
    mixer_->play(&source, std::move(clip), source.audibleVolume(), source.pitch, source.loop);
}

void SdlAudio::stop(SoundSource& source) {
    std::lock_guard lock(mutex_);
    mixer_->stop(&source);
}

// The next play starts the clip again from the beginning, so holding it is letting it go.
void SdlAudio::pause(SoundSource& source) {
    stop(source);
}

bool SdlAudio::isPlaying(const SoundSource& source) const {
    std::lock_guard lock(mutex_);
    return mixer_->playing(&source);
}

void SdlAudio::changed(SoundSource& source) {
    std::lock_guard lock(mutex_);
    mixer_->set(&source, source.audibleVolume(), source.pitch);
}

void SdlAudio::released(SoundSource& source) {
    stop(source);
}

}  // namespace golazor
