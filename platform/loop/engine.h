#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/controller.h"
#include "platform/core/scene.h"
#include "platform/core/scene_host.h"
#include "platform/loop/random.h"
#include "platform/loop/sequence.h"
#include "platform/loop/service_queue.h"
#include "platform/loop/time.h"

namespace golazor {

class AdService;
class AudioBackend;
class Device;
class Input;
class PreferenceStore;
class RankingService;
class SceneLibrary;

/// Where the physics issue plugs in: one step of the world, trigger calls included.
class PhysicsHook {
  public:
    virtual ~PhysicsHook() = default;
    /// Advances the world by `step` seconds and delivers the trigger contacts of that step.
    virtual void step(Scene& scene, float step) = 0;
    /// The scene is about to be destroyed.
    virtual void sceneUnloading(Scene& scene) { (void)scene; }
};

/// Where the renderer plugs in: draws the scene once per frame (and calls onImageRendered).
class RenderHook {
  public:
    virtual ~RenderHook() = default;
    virtual void render(Scene& scene) = 0;
};

/// The services the game reaches through the platform; the caller owns them and keeps them alive.
struct Platform {
    PreferenceStore& prefs;
    Device& device;
    Input& input;
    AudioBackend& audio;
};

/// The scene folder the build was made with.
std::string defaultSceneDir();

struct EngineConfig {
    /// Folder of the scene files; templates live in its "templates" subfolder.
    std::string scene_dir = defaultSceneDir();
    /// Seconds of scaled time per physics step. Usually 0.02.
    float fixed_step = 0.02f;
    /// Physics steps run at most this many times per frame; the rest of a long stall is dropped.
    int max_steps_per_frame = 16;
    /// A frame longer than this (seconds of real time) counts as this long.
    float max_frame_time = 0.25f;
    uint32_t seed = 0;
};

/// The frame loop and the owner of the active scene. One frame:
/// service answers -> physics steps (each followed by its trigger calls) -> onFrame -> delayed
/// sequences resume -> onLateFrame -> render -> end of frame (destroys, then a scene load), and the
/// preferences are flushed.
class Engine final : public SceneHost {
  public:
    Engine(Platform platform, EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// Loads a scene at once (the first scene of the program). Returns false, logging why, when it fails.
    /// Called from inside a frame it waits for the end of the frame, like loadScene.
    bool start(std::string_view scene_name);
    /// Loads a scene at the end of the current frame; a name that does not load leaves the current scene.
    void loadScene(std::string_view scene_name);
    /// True from loadScene until the end of the frame that tries the load.
    bool loadPending() const { return load_pending_; }
    /// Runs one frame that took `real_seconds` of real time.
    void frame(float real_seconds);

    /// The active scene; nullptr before the first successful load.
    Scene* scene() const { return scene_.get(); }
    Engine& engine() override { return *this; }
    Time& time() override { return time_; }
    Random& random() override { return random_; }
    SequenceScheduler& sequences() { return sequences_; }
    /// Where background services post their answers for the game thread.
    ServiceQueue& services() { return services_; }
    SceneLibrary& library() { return *library_; }
    PreferenceStore& prefs() override { return platform_.prefs; }
    Device& device() override { return platform_.device; }
    Input& input() override { return platform_.input; }
    AudioBackend& audio() { return platform_.audio; }
    const EngineConfig& config() const { return config_; }

    void setPhysics(PhysicsHook* physics) { physics_ = physics; }
    PhysicsHook* physics() const { return physics_; }
    void setRenderHook(RenderHook* render) { render_ = render; }
    /// The advertising service, or nullptr on a machine without one (the game then shows none).
    /// The caller owns it and keeps it alive as long as the engine.
    void setAds(AdService* ads) { ads_ = ads; }
    AdService* ads() const { return ads_; }
    /// The online ranking service; the caller keeps it alive while the engine runs. nullptr (the
    /// default) leaves the game offline.
    void setRankingService(RankingService* ranking) { ranking_ = ranking; }
    RankingService* rankingService() const { return ranking_; }

    /// Vertical sync and the frame rate the main loop aims at (frames per second; -1 for as fast as
    /// possible).
    void setVsync(bool on) { vsync_ = on; }
    bool vsync() const { return vsync_; }
    void setTargetFrameRate(int fps) { target_frame_rate_ = fps; }
    int targetFrameRate() const { return target_frame_rate_; }
    /// Asks the program to end after this frame.
    void quit() { quit_requested_ = true; }
    bool quitRequested() const { return quit_requested_; }

    /// Delivers a trigger contact to every controller of `receiver` (the physics hook calls this).
    void deliverTriggerEntered(SceneObject& receiver, Collider& other);
    void deliverTriggerExited(SceneObject& receiver, Collider& other);

  private:
    template <class F>
    void forEachRunning(const char* entry, F&& call);
    void startPending();
    void endOfFrame();
    void replaceScene(std::unique_ptr<Scene> next);
    void runServiceAnswers();
    SceneObject& instantiate(Scene& scene, std::string_view template_name, SceneObject* parent) override;
    void endSequencesOf(Controller& controller) override { sequences_.endSequencesOf(controller); }

    Platform platform_;
    EngineConfig config_;
    Time time_;
    Random random_;
    std::unique_ptr<SceneLibrary> library_;
    SequenceScheduler sequences_;
    ServiceQueue services_;
    std::unique_ptr<Scene> scene_;
    std::string pending_load_;
    bool load_pending_ = false;
    double accumulator_ = 0.0;
    PhysicsHook* physics_ = nullptr;
    RenderHook* render_ = nullptr;
    AdService* ads_ = nullptr;
    RankingService* ranking_ = nullptr;
    bool vsync_ = true;
    int target_frame_rate_ = -1;
    bool quit_requested_ = false;
    bool in_frame_ = false;
};

}  // namespace golazor
