/*
 * Builds one JSON snapshot of a running engine: clock, language, scene objects, focus, camera
 * effects, sounds, device requests and preferences. dumpScene drives it and sets the same
 * top-level keys whether or not a scene is loaded. The object tree is walked depth first into a
 * flat array, where the path tells entries apart rather than nesting. Component details are added
 * to an object's entry as they are found, and controllers go through the type registry, so their
 * fields need no code here.
 */
#include "app/headless_dump.h"

#include <typeindex>

#include "platform/audio/headless_audio.h"
#include "platform/audio/sound_source.h"
#include "platform/core/controller.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/device/headless_device.h"
#include "platform/loop/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_control.h"
#include "shell/custom_post_processing.h"

namespace golazor {
namespace {

using codec_detail::eulerJson;
using codec_detail::vecJson;
using nlohmann::json;

// The braced list of pairs that each start with a string becomes a JSON object, not an array of
// arrays.
json soundJson(const SoundSource& s, const HeadlessAudio& audio) {
    return {{"clip", s.clipName()},
            {"playing", audio.isPlaying(s)},
            {"paused", audio.isPaused(s)},
            {"volume", s.volume},
            {"pitch", s.pitch}};
}

// Appends this object, then its descendants, to the shared array. A root A with children B and C,
// where B holds D, comes out as A, B, D, C. Inactive objects are not filtered out; the two active
// flags tell them apart.
void dumpObject(const SceneObject& o, const HeadlessAudio& audio, json& out) {
    json entry = {{"path", o.path()},
                  {"active", o.activeSelf()},
                  {"active_in_hierarchy", o.activeInHierarchy()},
                  {"tag", o.tag()},
                  {"position", vecJson(o.position())},
                  {"rotation", eulerJson(o.eulerAngles())},
                  {"scale", vecJson(o.lossyScale())},
                  {"local_position", vecJson(o.localPosition())},
                  {"local_rotation", eulerJson(eulerFromQuat(o.localRotation()))},
                  {"local_scale", vecJson(o.localScale())}};
    // From here on a key exists only if the object has the matching component, so a reader must
    // test for the key rather than expect null.
    if (auto* label = o.tryGet<Label>()) {
        entry["label"] = label->text;
        entry["label_color"] = vecJson(label->color);
        entry["font_size"] = label->font_size;
    }
    if (auto* image = o.tryGet<Image>()) {
        entry["image_color"] = vecJson(image->color);
        entry["sprite"] = image->sprite;
    }
    if (auto* slider = o.tryGet<Slider>()) entry["slider_value"] = slider->value;
    if (auto* sound = o.tryGet<SoundSource>()) entry["sound"] = soundJson(*sound, audio);
    if (auto* body = o.tryGet<RigidBody>())
        entry["rigid_body"] = {{"velocity", vecJson(body->velocity())},
                               {"angular_velocity", vecJson(body->angularVelocity())},
                               {"mass", body->mass}};
    json controllers = controllersJson(o);
    // An object without registered controllers gets no key at all, not an empty array.
    if (!controllers.empty()) entry["controllers"] = std::move(controllers);
    out.push_back(std::move(entry));
    for (const SceneObject* c : o.children()) dumpObject(*c, audio, out);
}

// The main camera's post-processing profile and whether its full-screen image pass runs.
json cameraJson(Scene& scene) {
    Camera* camera = mainCamera(scene);
    // Becomes JSON null, the same value dumpScene writes when there is no scene.
    if (!camera) return nullptr;
    const auto* pass = camera->object().tryGet<CustomPostProcessing>();
    // The image pass counts as off both when the camera's object lacks the component and when the
    // component is disabled.
    return {{"object", camera->object().path()},
            {"bloom", FieldCodec<EffectSetting>::write(camera->bloom)},
            {"vignette", FieldCodec<EffectSetting>::write(camera->vignette)},
            {"lens_distortion", FieldCodec<EffectSetting>::write(camera->lens_distortion)},
            {"chromatic_aberration", FieldCodec<EffectSetting>::write(camera->chromatic_aberration)},
            {"image_pass", pass && pass->enabled}};
}

const char* languageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Spanish:
            return "es";
        case SystemLanguage::English:
            return "en";
        case SystemLanguage::Other:
            // Leaves the switch for the shared return below, which also catches a value outside
            // the listed ones.
            break;
    }
    return "other";
}

void dumpSounds(HeadlessAudio& audio, json& dump) {
    // Starts as an array because a default json is null: with nothing new to report, the key must
    // still hold [].
    json sounds = json::array();
    for (const auto& p : audio.takeNew())
        sounds.push_back({{"object", p.object}, {"clip", p.clip}, {"at", p.at}});
    dump["sounds"] = std::move(sounds);
    json stops = json::array();
    for (const auto& s : audio.takeNewStops())
        stops.push_back({{"object", s.object}, {"clip", s.clip}, {"at", s.at}});
    dump["sound_stops"] = std::move(stops);
}

void dumpDeviceRequests(HeadlessDevice& device, json& dump) {
    // Taken once and then split into three keys, so all three lists come from the same call.
    const HeadlessDevice::Requests r = device.takeNew();
    dump["vibrations"] = r.vibrations;
    dump["opened_urls"] = r.opened_urls;
    dump["shared_texts"] = r.shared_texts;
}

}  // namespace

// Lists controllers in component order, disabled ones included. Two of the same type give two
// entries, which is why this is an array and not an object keyed by type.
json controllersJson(const SceneObject& o) {
    json out = json::array();
    for (const auto& c : o.components()) {
        if (!dynamic_cast<const Controller*>(c.get())) continue;
        const Component& component = *c;
        // typeid on a reference to a polymorphic class gives the object's actual class, so the
        // lookup finds the derived controller's entry rather than Component's.
        const TypeInfo* info = TypeRegistry::instance().find(std::type_index(typeid(component)));
        // A controller whose class is not registered is left out without a message.
        if (!info) continue;
        json values = json::object();
        // Fields without a getter are skipped; if none has one, values stays {}.
        for (const FieldInfo& f : info->fields)
            if (f.get) values[f.name] = f.get(*c);
        out.push_back({{"type", info->name}, {"enabled", c->enabled}, {"values", std::move(values)}});
    }
    return out;
}

// With no scene loaded, the name is empty, objects is [], and focused and camera are null. Audio
// and device are taken by non-const reference because their takeNew calls need it.
json dumpScene(Engine& engine, HeadlessAudio& audio, HeadlessDevice& device) {
    json dump;
    Scene* scene = engine.scene();
    dump["scene"] = scene ? scene->name() : "";
    dump["frame"] = engine.time().frameCount();
    dump["time"] = engine.time().time();
    dump["time_scale"] = engine.time().timeScale();
    dump["language"] = languageName(device.language());
    json objects = json::array();
    if (scene)
        for (const SceneObject* top : scene->roots()) dumpObject(*top, audio, objects);
    dump["objects"] = std::move(objects);
    const Selectable* focused = scene ? focusedControl(*scene) : nullptr;
    dump["focused"] = focused ? json(focused->object().path()) : json();
    dump["camera"] = scene ? cameraJson(*scene) : json();
    dumpSounds(audio, dump);
    dumpDeviceRequests(device, dump);
    dump["prefs"] = engine.prefs().toJson();
    return dump;
}

}  // namespace golazor
