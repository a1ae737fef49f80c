#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/controller.h"

namespace golazor {

class LinkContext;
class SceneObject;

/// One value over time: keys of (seconds, x, y, z), linearly interpolated, held past the ends.
struct AnimCurve {
    std::vector<float> times;
    std::vector<glm::vec3> values;

    bool empty() const { return times.empty(); }
    glm::vec3 sample(float t, const glm::vec3& fallback) const;
    float endTime() const { return times.empty() ? 0.0f : times.back(); }
};

/// How one part below the animator moves in a clip, relative to its rest pose: the position is
/// added, the rotation (Euler degrees) applied after the rest rotation, the scale multiplied.
struct AnimTrack {
    /// Relative path below the animator's object; "." is the object itself.
    std::string part;
    AnimCurve position;
    AnimCurve rotation;
    AnimCurve scale;
};

/// A short pose change. It plays while its condition holds: a trigger starts it once, a bool
/// plays it while true (a clip that does not loop then holds its last pose, like a fall), and an
/// idle clip plays when nothing else does. Earlier clips in the list win over later ones.
struct AnimClip {
    std::string name;
    std::string trigger;
    std::string when_bool;
    bool idle = false;
    bool loop = false;
    /// Seconds; the last key's time when not given.
    float duration = 0.0f;
    std::vector<AnimTrack> tracks;
};

/// Plays the clips its scene file describes on child parts of its object, driven by the bool and
/// trigger parameters the game sets ("Jump", "Die", "Kick2", ...). Runs in scaled time.
class Animator : public Controller {
  public:
    std::vector<AnimClip> clips;
    /// Playback rate; 1 is as the clips are written.
    float speed = 1.0f;
    /// Seconds a change of clip takes to blend from the old pose to the new.
    float blend = 0.12f;

    void onStarted() override;
    void onLateFrame() override;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    /// Starts the clip that the trigger names at the next frame; a trigger with no clip is kept
    /// until reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;

    /// The clip now playing, "" when none.
    const std::string& currentClip() const;
    /// Seconds into the current clip.
    float clipTime() const { return clip_time_; }
    /// Moves the animation on by `seconds` of scaled time (the frame loop calls it each frame);
    /// 0 changes nothing.
    void advance(float seconds);

  private:
    struct Part {
        SceneObject* object = nullptr;
        glm::vec3 rest_position{0.0f};
        glm::quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 rest_scale{1.0f};
        // The offset now applied and the one a blend starts from.
        glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
        glm::vec3 from_position{0.0f}, from_rotation{0.0f}, from_scale{1.0f};
    };
    void bindParts();
    int chooseClip() const;
    void startClip(int index);
    void applyPose();
    bool* boolSlot(std::string_view name);

    std::vector<std::pair<std::string, bool>> bools_;
    std::vector<std::string> triggers_;
    std::vector<Part> parts_;
    // For each clip and track, the index of its part in parts_.
    std::vector<std::vector<int>> track_parts_;
    int current_ = -1;
    int triggered_ = -1;
    float clip_time_ = 0.0f;
    float blend_time_ = 1.0f;
    bool bound_ = false;
};

template <class T>
struct FieldCodec;

/// {"name": "Jump", "trigger": "Jump" | "bool": "Die" | "idle": true, "loop": false,
///  "duration": 0.6, "tracks": {"Body": {"position": [[t, x, y, z], ...], "rotation": [...],
///  "scale": [...]}, ...}}
template <>
struct FieldCodec<AnimClip> {
    static void read(const nlohmann::json& v, AnimClip& out, LinkContext&);
    /// The clip's name, condition and timing, and the parts it moves (not their keys, which only
    /// repeat the scene file).
    static nlohmann::json write(const AnimClip& v);
};

}  // namespace golazor
