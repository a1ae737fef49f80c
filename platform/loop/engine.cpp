#include "platform/loop/engine.h"

#include <algorithm>

#include "platform/build_config.h"
#include "platform/core/log.h"
#include "platform/data/scene_library.h"
#include "platform/input/input.h"
#include "platform/prefs/preference_store.h"

namespace golazor {

std::string defaultSceneDir() {
    return GOLAZOR_SCENE_DIR;
}

Engine::Engine(Platform platform, EngineConfig config)
    : platform_(platform),
      config_(std::move(config)),
      random_(config_.seed),
      library_(std::make_unique<SceneLibrary>(*this, config_.scene_dir)) {
    time_.fixed_step_ = config_.fixed_step;
}

Engine::~Engine() {
    if (scene_ && physics_) physics_->sceneUnloading(*scene_);
    scene_.reset();
    platform_.prefs.flush();
}

bool Engine::start(std::string_view scene_name) {
    // Replacing the scene in the middle of a frame would delete the controller that is running.
    if (in_frame_) {
        loadScene(scene_name);
        return true;
    }
    std::unique_ptr<Scene> next = library_->load(scene_name);
    if (!next) return false;
    replaceScene(std::move(next));
    return true;
}

void Engine::loadScene(std::string_view scene_name) {
    pending_load_ = std::string(scene_name);
    load_pending_ = true;
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
    if (scene_ && physics_) physics_->sceneUnloading(*scene_);
    scene_.reset();
    accumulator_ = 0.0;
    // Answers to requests of the old scene must not reach the new one's controllers.
    services_.sceneChanged();
    scene_ = std::move(next);
    scene_->begin();
}

template <class F>
void Engine::forEachRunning(const char* entry, F&& call) {
    if (!scene_) return;
    // Controllers made during the walk wait for the next phase; their index is past `count`.
    // Those switched on for the first time during the walk are not started yet and wait too.
    const auto& list = scene_->controllers();
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Controller* c = list[i];
        if (c->started_ && Scene::runs(*c)) guard(*c, entry, [&] { call(*c); });
    }
}

void Engine::startPending() {
    if (!scene_) return;
    const auto& list = scene_->controllers();
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Controller* c = list[i];
        if (c->created_ && !c->started_ && Scene::runs(*c)) {
            c->started_ = true;
            guard(*c, "onStarted", [&] { c->onStarted(); });
        }
    }
}

void Engine::frame(float real_seconds) {
    const float real = std::clamp(real_seconds, 0.0f, config_.max_frame_time);
    in_frame_ = true;
    ++time_.frame_count_;
    time_.unscaled_delta_time_ = real;
    time_.unscaled_time_ += real;
    const float scaled = real * time_.time_scale_;
    time_.time_ += scaled;

    runServiceAnswers();

    accumulator_ += scaled;
    const double step = config_.fixed_step;
    int steps = 0;
    // A step is due once a whole step of scaled time has gathered; the tolerance keeps 50
    // frames of 0.02 s from losing a step to rounding.
    while (accumulator_ >= step - 1e-9 && steps < config_.max_steps_per_frame) {
        accumulator_ -= step;
        ++steps;
        time_.delta_time_ = config_.fixed_step;
        time_.in_physics_step_ = true;
        startPending();
        forEachRunning("onPhysicsStep", [](Controller& c) { c.onPhysicsStep(); });
        if (physics_ && scene_) physics_->step(*scene_, config_.fixed_step);
        time_.in_physics_step_ = false;
    }
    if (steps == config_.max_steps_per_frame) accumulator_ = std::min(accumulator_, step);

    time_.delta_time_ = scaled;
    startPending();
    forEachRunning("onFrame", [](Controller& c) { c.onFrame(); });
    sequences_.resumeDue(time_);
    // Controllers made or switched on during onFrame and the sequences start before their first
    // onLateFrame.
    startPending();
    forEachRunning("onLateFrame", [](Controller& c) { c.onLateFrame(); });
    if (render_ && scene_) render_->render(*scene_);
    endOfFrame();
    in_frame_ = false;
}

void Engine::runServiceAnswers() {
    if (!scene_) return;
    services_.drain(time_.frame_count_, [](const std::function<void()>& answer) {
        try {
            answer();
        } catch (const LookupError& e) {
            Log::write(std::string(e.what()) + " (in a service answer)");
        }
    });
}

void Engine::endOfFrame() {
    if (scene_) scene_->flushDestroyed();
    if (load_pending_) {
        load_pending_ = false;
        std::unique_ptr<Scene> next = library_->load(pending_load_);
        if (next) replaceScene(std::move(next));
    }
    platform_.input.endFrame();
    platform_.prefs.flush();
}

void Engine::deliverTriggerEntered(SceneObject& receiver, Collider& other) {
    for (size_t i = 0; i < receiver.components().size(); ++i) {
        auto* c = dynamic_cast<Controller*>(receiver.components()[i].get());
        if (c && Scene::runs(*c)) guard(*c, "onTriggerEntered", [&] { c->onTriggerEntered(other); });
    }
}

void Engine::deliverTriggerExited(SceneObject& receiver, Collider& other) {
    for (size_t i = 0; i < receiver.components().size(); ++i) {
        auto* c = dynamic_cast<Controller*>(receiver.components()[i].get());
        if (c && Scene::runs(*c)) guard(*c, "onTriggerExited", [&] { c->onTriggerExited(other); });
    }
}

SceneObject& Engine::instantiate(Scene& scene, std::string_view template_name, SceneObject* parent) {
    return library_->instantiate(scene, template_name, parent);
}

}  // namespace golazor
