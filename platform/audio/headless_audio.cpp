/*
 * Simulates playback from the clock alone: a source counts as playing until its computed end time.
 * play, pause and stop move a source between the voices and the paused set, while plays and
 * audible stops are also logged. The take calls hand out each log from a mark onward, and
 * dropTaken trims what lies before it.
 */
#include "platform/audio/headless_audio.h"

#include "platform/audio/sound_source.h"
#include "platform/core/scene_object.h"
#include "platform/loop/engine.h"

namespace golazor {

void HeadlessAudio::play(SoundSource& source) {
    const double now = source.engine().time().unscaledTime();
    // The floor keeps the division below from meeting zero or a negative pitch. A 3 s clip at
    // pitch 0.5 started at 10 s ends at 16 s.
    const float pitch = source.pitch > 0.01f ? source.pitch : 0.01f;
    voices_[&source] = {now, source.loop ? -1.0 : now + source.length / pitch};
    paused_.erase(&source);
    played_.push_back({source.object().path(), source.clipName(), now, source.audibleVolume()});
}

// Only a stop the player could notice is recorded: every source is stopped as its object goes
// inactive, most of them long silent.
void HeadlessAudio::stop(SoundSource& source) {
    // Checked before the erasures below, which would make every source look silent.
    if (isPlaying(source) || isPaused(source))
        stops_.push_back({source.object().path(), source.clipName(), source.engine().time().unscaledTime()});
    voices_.erase(&source);
    paused_.erase(&source);
}

void HeadlessAudio::pause(SoundSource& source) {
    // A clip that has already run out is not marked as paused.
    if (isPlaying(source)) paused_.insert(&source);
    voices_.erase(&source);
}

bool HeadlessAudio::isPlaying(const SoundSource& source) const {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return false;
    return it->second.ends < 0.0 || source.engine().time().unscaledTime() < it->second.ends;
}

void HeadlessAudio::released(SoundSource& source) {
    voices_.erase(&source);
    paused_.erase(&source);
}

std::vector<HeadlessAudio::Played> HeadlessAudio::takeNew() {
    std::vector<Played> out(played_.begin() + static_cast<long>(taken_), played_.end());
    taken_ = played_.size();
    return out;
}

std::vector<HeadlessAudio::Stopped> HeadlessAudio::takeNewStops() {
    std::vector<Stopped> out(stops_.begin() + static_cast<long>(stops_taken_), stops_.end());
    stops_taken_ = stops_.size();
    return out;
}

void HeadlessAudio::dropTaken() {
    // Entries not yet taken survive: of 5 plays with 3 taken, 2 remain and the next takeNew
    // returns them. count sees only what is left.
    played_.erase(played_.begin(), played_.begin() + static_cast<long>(taken_));
    taken_ = 0;
    stops_.erase(stops_.begin(), stops_.begin() + static_cast<long>(stops_taken_));
    stops_taken_ = 0;
}

int HeadlessAudio::count(const std::string& clip_or_object) const {
    int n = 0;
    for (const Played& p : played_) {
        const size_t slash = p.object.rfind('/');
        const std::string leaf = slash == std::string::npos ? p.object : p.object.substr(slash + 1);
        // A play matching by both clip and object name counts once.
        if (p.clip == clip_or_object || leaf == clip_or_object) ++n;
    }
    return n;
}

}  // namespace golazor
