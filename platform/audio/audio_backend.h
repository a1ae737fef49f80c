#pragma once

namespace golazor {

class SoundSource;

/// What makes sound sources audible: the SDL mixer on the desktop, a recorder headless.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// Starts the source's clip from the beginning.
    virtual void play(SoundSource& source) = 0;
    virtual void stop(SoundSource& source) = 0;
    /// Holds the clip where it is; the next play starts it again.
    virtual void pause(SoundSource& source) = 0;
    virtual bool isPlaying(const SoundSource& source) const = 0;
    /// Volume or pitch changed while the clip may be playing.
    virtual void changed(SoundSource& source) { (void)source; }
    /// The source is going away; forget it.
    virtual void released(SoundSource& source) = 0;
};

}  // namespace golazor
