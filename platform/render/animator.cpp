/*
 * Reads animation clips from JSON and plays them as offsets on top of the rest pose of an object's
 * parts. Binding must come before any pose is applied, because it records each part's rest pose
 * and the index tables that link tracks to parts. From then on each late frame uses up pending
 * triggers, picks one clip, moves its clock and writes the blended pose. Bools stay until changed,
 * while a trigger is cleared as soon as a clip takes it. Times count in scaled seconds.
 */
#include "platform/render/animator.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/loop/log.h"
#include "platform/loop/time.h"

namespace golazor {
namespace {

using nlohmann::json;

// Fills times and values in step, one entry each per key, which sampling relies on when it uses
// one index for both. An empty list gives an empty curve.
AnimCurve readCurve(const json& keys, const std::string& what) {
    if (!keys.is_array()) throw LoadError(what + " must be a list of [seconds, x, y, z] keys");
    AnimCurve curve;
    for (const json& k : keys) {
        if (!k.is_array() || k.size() != 4)
            throw LoadError(what + ": a key is [seconds, x, y, z], found " + k.dump());
        const float t = k[0].get<float>();
        // Equal times are allowed and make a step: with keys at 0, 0.2, 0.2 and 0.6, the value
        // jumps at 0.2 from the second key's to the third's.
        if (!curve.times.empty() && t < curve.times.back())
            throw LoadError(what + ": key times must not go back");
        curve.times.push_back(t);
        curve.values.emplace_back(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
    }
    return curve;
}

// A curve the description leaves out stays empty, so sampling it yields the neutral offset. An
// unknown key throws, so a misspelt one cannot pass as a missing curve.
AnimTrack readTrack(const std::string& part, const json& desc) {
    if (!desc.is_object()) throw LoadError("track '" + part + "' must be an object");
    AnimTrack track;
    track.part = part;
    for (const auto& [key, value] : desc.items()) {
        const std::string what = "track '" + part + "' " + key;
        if (key == "position")
            track.position = readCurve(value, what);
        else if (key == "rotation")
            track.rotation = readCurve(value, what);
        else if (key == "scale")
            track.scale = readCurve(value, what);
        else
            throw LoadError("track '" + part + "' has no key \"" + key + "\"");
    }
    return track;
}

// A duration above zero wins even when the keys end earlier or later; otherwise the latest key of
// any curve in any track sets the length. A clip without keys or duration has length 0.
float clipLength(const AnimClip& clip) {
    if (clip.duration > 0.0f) return clip.duration;
    float end = 0.0f;
    for (const AnimTrack& t : clip.tracks)
        end = std::max({end, t.position.endTime(), t.rotation.endTime(), t.scale.endTime()});
    return end;
}

}  // namespace

glm::vec3 AnimCurve::sample(float t, const glm::vec3& fallback) const {
    if (times.empty()) return fallback;
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // The early returns leave t strictly between the first and last key, so i is at least 1 and
    // within the list. For keys at 0, 0.2 and 0.6 and t = 0.3, i is 2, span is 0.4 and f is 0.25.
    const auto upper = std::upper_bound(times.begin(), times.end(), t);
    const size_t i = static_cast<size_t>(upper - times.begin());
    const float span = times[i] - times[i - 1];
    const float f = span > 0.0f ? (t - times[i - 1]) / span : 1.0f;
    return glm::mix(values[i - 1], values[i], f);
}

void FieldCodec<AnimClip>::read(const json& v, AnimClip& out, LinkContext&) {
    if (!v.is_object()) throw LoadError("a clip must be an object, found " + v.dump().substr(0, 60));
    out = {};
    for (const auto& [key, value] : v.items()) {
        if (key == "name")
            out.name = value.get<std::string>();
        else if (key == "trigger")
            out.trigger = value.get<std::string>();
        else if (key == "bool")
            out.when_bool = value.get<std::string>();
        else if (key == "idle")
            out.idle = value.get<bool>();
        else if (key == "loop")
            out.loop = value.get<bool>();
        else if (key == "duration")
            out.duration = value.get<float>();
        else if (key == "tracks") {
            if (!value.is_object()) throw LoadError("clip tracks must be an object of part paths");
            for (const auto& [part, desc] : value.items()) out.tracks.push_back(readTrack(part, desc));
        } else {
            throw LoadError("a clip has no key \"" + key + "\"");
        }
    }
    // Each condition adds 0 or 1. A trigger together with "idle": true gives 2 and throws, and so
    // does a clip with none; an empty string or "idle": false counts as not given.
    const int conditions = !out.trigger.empty() + !out.when_bool.empty() + out.idle;
    if (conditions != 1)
        throw LoadError("clip '" + out.name + "' needs exactly one of \"trigger\", \"bool\", \"idle\"");
}

json FieldCodec<AnimClip>::write(const AnimClip& v) {
    json out = {{"name", v.name}, {"loop", v.loop}, {"duration", v.duration}};
    if (!v.trigger.empty()) out["trigger"] = v.trigger;
    if (!v.when_bool.empty()) out["bool"] = v.when_bool;
    if (v.idle) out["idle"] = true;
    json parts = json::array();
    for (const AnimTrack& t : v.tracks) parts.push_back(t.part);
    // A list of part names, where reading expects an object, so this output cannot be loaded back
    // as a clip.
    out["tracks"] = std::move(parts);
    return out;
}

void Animator::onStarted() {
    bindParts();
}

void Animator::onLateFrame() {
    advance(time().deltaTime() * speed);
}

// Parts are found once: the clips move the same child objects for the animator's whole life.
void Animator::bindParts() {
    // Clips and their tracks must keep their number and order after this, since later frames look
    // parts up by clip and track index.
    bound_ = true;
    parts_.clear();
    track_parts_.assign(clips.size(), {});
    for (size_t c = 0; c < clips.size(); ++c) {
        for (const AnimTrack& track : clips[c].tracks) {
            SceneObject* target = track.part == "." ? &object() : object().tryFind(track.part);
            if (!target) {
                Log::write("Animator: '" + object().path() + "' has no part '" + track.part + "'");
                // The -1 keeps this list aligned with the clip's tracks, so a missing part drops
                // only its own track.
                track_parts_[c].push_back(-1);
                continue;
            }
            // Tracks of different clips that move the same object share one entry, which lets a
            // blend carry on from the offset the previous clip left.
            auto found =
                std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.object == target; });
            if (found == parts_.end()) {
                Part part;
                part.object = target;
                part.rest_position = target->localPosition();
                part.rest_rotation = target->localRotation();
                part.rest_scale = target->localScale();
                parts_.push_back(part);
                found = parts_.end() - 1;
            }
            track_parts_[c].push_back(static_cast<int>(found - parts_.begin()));
        }
    }
}

// The pointer is good only until the next new bool is added, which may move the list's storage.
bool* Animator::boolSlot(std::string_view name) {
    for (auto& [n, v] : bools_)
        if (n == name) return &v;
    return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (bool* slot = boolSlot(name))
        *slot = value;
    else
        bools_.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& [n, v] : bools_)
        if (n == name) return v;
    return false;
}

void Animator::SetTrigger(std::string_view name) {
    // A name is held at most once, so setting a trigger twice before the next frame starts its
    // clip once.
    if (!GetTrigger(name)) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    std::erase(triggers_, name);
}

bool Animator::GetTrigger(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

const std::string& Animator::currentClip() const {
    // Static, so the returned reference stays valid when no clip is playing.
    static const std::string none;
    return current_ >= 0 ? clips[static_cast<size_t>(current_)].name : none;
}

// The first clip in list order that wants to play: a bool clip while its bool holds, a trigger
// clip while its run lasts, an idle clip always.
int Animator::chooseClip() const {
    for (size_t i = 0; i < clips.size(); ++i) {
        const AnimClip& clip = clips[i];
        if (!clip.when_bool.empty() && GetBool(clip.when_bool)) return static_cast<int>(i);
        if (!clip.trigger.empty() && triggered_ == static_cast<int>(i)) return static_cast<int>(i);
        if (clip.idle) return static_cast<int>(i);
    }
    return -1;
}

// An index of -1 is valid and blends every part back to rest. The blend starts from the offsets
// now applied, even halfway through another blend, so the figure does not jump.
void Animator::startClip(int index) {
    current_ = index;
    clip_time_ = 0.0f;
    blend_time_ = 0.0f;
    for (Part& p : parts_) {
        p.from_position = p.position;
        p.from_rotation = p.rotation;
        p.from_scale = p.scale;
    }
}

void Animator::advance(float seconds) {
    if (!bound_) bindParts();
    // At a time scale of 0 the figure stands still: no clip changes, triggers wait.
    if (seconds <= 0.0f) return;
    // A trigger restarts its clip even when that clip is already playing (a second jump).
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].trigger.empty() || !GetTrigger(clips[i].trigger)) continue;
        // Cleared before the loop goes on, so when two clips name the same trigger only the
        // earlier one gets it.
        ResetTrigger(clips[i].trigger);
        triggered_ = static_cast<int>(i);
        // A clip that is already playing would not count as a change further down, so the restart
        // has to happen here.
        if (current_ == triggered_) startClip(triggered_);
    }
    int wanted = chooseClip();
    // A trigger clip cut short by another (a jump by a fall) is over, not waiting for its turn:
    // picking it up again from its start once the other ends would replay a move nobody made.
    if (wanted != current_ && current_ >= 0 && current_ == triggered_) {
        triggered_ = -1;
        wanted = chooseClip();
    }
    if (wanted != current_)
        startClip(wanted);
    else
        clip_time_ += seconds;
    if (current_ >= 0) {
        const AnimClip& clip = clips[static_cast<size_t>(current_)];
        const float length = clipLength(clip);
        // The remainder is kept so the loop stays in rhythm: at length 0.6, a clock of 1.3 becomes
        // 0.1, not 0. The length check avoids a division by zero.
        if (clip.loop && length > 0.0f && clip_time_ >= length) clip_time_ = std::fmod(clip_time_, length);
        // A finished trigger clip hands over at the next frame.
        if (!clip.loop && triggered_ == current_ && clip_time_ >= length) triggered_ = -1;
    }
    blend_time_ += seconds;
    applyPose();
}

void Animator::applyPose() {
    for (Part& p : parts_) {
        // Neutral offsets first, so a part the current clip does not move blends back to its rest
        // pose.
        p.position = glm::vec3(0.0f);
        p.rotation = glm::vec3(0.0f);
        p.scale = glm::vec3(1.0f);
    }
    // The targets first, into the applied slots; then the blend from where the last clip left off.
    if (current_ >= 0) {
        const AnimClip& clip = clips[static_cast<size_t>(current_)];
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
            const int pi = track_parts_[static_cast<size_t>(current_)][t];
            if (pi < 0) continue;
            Part& p = parts_[static_cast<size_t>(pi)];
            const AnimTrack& track = clip.tracks[t];
            p.position = track.position.sample(clip_time_, glm::vec3(0.0f));
            p.rotation = track.rotation.sample(clip_time_, glm::vec3(0.0f));
            p.scale = track.scale.sample(clip_time_, glm::vec3(1.0f));
        }
    }
    // With a blend of 0.12 and a frame of 0.03 seconds, the first frame of a new clip already has
    // f = 0.25. A blend of 0 switches at once.
    const float f = blend > 0.0f ? std::clamp(blend_time_ / blend, 0.0f, 1.0f) : 1.0f;
    for (Part& p : parts_) {
        p.position = glm::mix(p.from_position, p.position, f);
        // Angles are mixed axis by axis, not along the shortest turn: from 350 to 10 degrees the
        // part swings back through 180.
        p.rotation = glm::mix(p.from_rotation, p.rotation, f);
        p.scale = glm::mix(p.from_scale, p.scale, f);
        // Built from the stored rest pose, not the object's present one, so offsets never add up
        // over frames. Whatever else moves a bound part is overwritten here.
        p.object->setLocalPosition(p.rest_position + p.position);
        p.object->setLocalRotation(p.rest_rotation * quatFromEuler(p.rotation));
        p.object->setLocalScale(p.rest_scale * p.scale);
    }
}

GOLAZOR_REGISTER(Animator) {
    type.field("clips", &Animator::clips).field("speed", &Animator::speed).field("blend", &Animator::blend);
}

}  // namespace golazor
