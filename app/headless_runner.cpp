#include "app/headless_runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "app/classic_bot.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/data/json_file.h"
#include "platform/device/headless_device.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/loop/log.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

namespace golazor {
namespace {

using nlohmann::json;

// One entry of the script's timeline, checked before the run starts.
struct Event {
    std::optional<int> frame;
    std::optional<double> at;
    json desc;
};

const char* const kEventKinds[] = {"key",    "pad",  "axis",  "joystick", "press",
                                   "slider", "call", "touch", "text",     "dump"};

std::string eventKind(const json& e) {
    std::string kind;
    for (const char* k : kEventKinds) {
        if (!e.contains(k)) continue;
        if (!kind.empty())
            throw std::runtime_error("script event has both \"" + kind + "\" and \"" + k + "\": " + e.dump());
        kind = k;
    }
    if (kind.empty()) throw std::runtime_error("script event of no known kind: " + e.dump());
    return kind;
}

void checkKeys(const json& e, std::initializer_list<const char*> allowed) {
    for (const auto& [key, _] : e.items()) {
        bool ok = key == "frame" || key == "at";
        for (const char* a : allowed) ok = ok || key == a;
        if (!ok) throw std::runtime_error("unknown key \"" + key + "\" in script event " + e.dump());
    }
}

void validate(const json& e) {
    const std::string kind = eventKind(e);
    if (kind == "key") {
        checkKeys(e, {"key", "down"});
        if (!keyFromName(e["key"].get<std::string>()))
            throw std::runtime_error("unknown key name in " + e.dump());
    } else if (kind == "pad") {
        checkKeys(e, {"pad", "down"});
        if (!padButtonFromName(e["pad"].get<std::string>()))
            throw std::runtime_error("unknown gamepad button in " + e.dump());
    } else if (kind == "axis") {
        checkKeys(e, {"axis", "value"});
    } else if (kind == "joystick") {
        checkKeys(e, {"joystick", "horizontal", "vertical"});
    } else if (kind == "press") {
        checkKeys(e, {"press"});
    } else if (kind == "slider") {
        checkKeys(e, {"slider", "value"});
    } else if (kind == "touch") {
        checkKeys(e, {"touch", "phase", "x", "y"});
        const std::string phase = e.value("phase", "");
        if (phase != "down" && phase != "move" && phase != "up")
            throw std::runtime_error("a touch needs \"phase\": down, move or up: " + e.dump());
        if (!e.contains("x") || !e.contains("y"))
            throw std::runtime_error("a touch needs \"x\" and \"y\": " + e.dump());
    } else if (kind == "text") {
        checkKeys(e, {"text"});
    } else if (kind == "call") {
        checkKeys(e, {"call", "type", "action", "arg"});
        if (!e.contains("action")) throw std::runtime_error("a call needs an \"action\": " + e.dump());
    } else {
        checkKeys(e, {"dump"});
    }
}

std::vector<Event> readScript(const json& script) {
    std::vector<Event> events;
    if (script.is_null() || (script.is_object() && script.empty())) return events;
    if (!script.is_object() || !script.contains("events") || !script["events"].is_array())
        throw std::runtime_error("a script is {\"events\": [...]}");
    for (const json& e : script["events"]) {
        if (!e.is_object()) throw std::runtime_error("script event must be an object: " + e.dump());
        Event ev{std::nullopt, std::nullopt, e};
        if (e.contains("frame") == e.contains("at"))
            throw std::runtime_error("script event needs exactly one of \"frame\" and \"at\": " + e.dump());
        if (e.contains("frame")) ev.frame = e["frame"].get<int>();
        if (e.contains("at")) ev.at = e["at"].get<double>();
        validate(e);
        events.push_back(std::move(ev));
    }
    return events;
}

json vecJson(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}
json vecJson(const glm::vec4& v) {
    return json::array({v.r, v.g, v.b, v.a});
}

// Euler angles close to 360 are written as 0, so a dump does not flip between 359.99998 and 0.
json eulerJson(const glm::vec3& deg) {
    glm::vec3 d = deg;
    for (int i = 0; i < 3; ++i)
        if (d[i] > 359.999f) d[i] = 0.0f;
    return vecJson(d);
}

void dumpObject(const SceneObject& o, json& out) {
    json entry = {{"path", o.path()},
                  {"active", o.activeSelf()},
                  {"active_in_hierarchy", o.activeInHierarchy()},
                  {"tag", o.tag()},
                  {"position", vecJson(o.position())},
                  {"rotation", eulerJson(o.eulerAngles())},
                  {"scale", vecJson(o.lossyScale())}};
    if (auto* label = o.tryGet<Label>()) entry["label"] = label->text;
    if (auto* image = o.tryGet<Image>()) entry["image_color"] = vecJson(image->color);
    if (auto* slider = o.tryGet<Slider>()) entry["slider_value"] = slider->value;
    out.push_back(std::move(entry));
    for (const SceneObject* c : o.children()) dumpObject(*c, out);
}

class Runner {
  public:
    explicit Runner(const HeadlessOptions& options)
        : options_(options),
          events_(readScript(options.script)),
          prefs_(options.store_path),
          engine_(Platform{prefs_, device_, input_, audio_}, config(options)) {
        engine_.setPhysics(&physics_);
        device_.setLanguage(options.language);
        engine_.setRenderHook(options.render);
        if (!options.prefs.is_null() && !options.prefs.empty()) prefs_.loadJson(options.prefs);
        if (options.bot == "classic") {
            bot_ = std::make_unique<ClassicBot>(options.seed);
        } else if (!options.bot.empty()) {
            throw std::runtime_error("unknown bot '" + options.bot + "'");
        }
    }

    HeadlessResult run() {
        HeadlessResult result;
        result.ok = engine_.start(options_.scene);
        if (result.ok) {
            const int frames = static_cast<int>(std::llround(options_.seconds / options_.frame_time));
            for (int frame = 1; frame <= frames && !engine_.quitRequested(); ++frame) {
                const double starts_at = (frame - 1) * static_cast<double>(options_.frame_time);
                applyEvents(frame, starts_at, result);
                if (bot_ && engine_.scene()) bot_->step(*engine_.scene(), input_, options_.frame_time);
                input_.advance(options_.frame_time);
                if (engine_.scene()) ui_.update(*engine_.scene(), input_);
                engine_.frame(options_.frame_time);
                takeDumps(frame, starts_at + options_.frame_time, result);
                result.frames = frame;
            }
            addDump("final", result);
        }
        result.log = log_.lines();
        return result;
    }

  private:
    static EngineConfig config(const HeadlessOptions& options) {
        EngineConfig c;
        if (!options.scene_dir.empty()) c.scene_dir = options.scene_dir;
        c.seed = options.seed;
        return c;
    }

    bool due(const Event& e, int frame, double starts_at) const {
        if (e.frame) return *e.frame == frame;
        return *e.at <= starts_at + 1e-9 && *e.at > starts_at - options_.frame_time + 1e-9;
    }

    void applyEvents(int frame, double starts_at, HeadlessResult&) {
        for (const Event& e : events_)
            if (!e.desc.contains("dump") &&
                (due(e, frame, starts_at) || (frame == 1 && e.at && *e.at <= 0.0)))
                apply(e.desc);
    }

    // A dump at frame N is taken just after frame N ran; one "at" t after the frame that reaches t.
    void takeDumps(int frame, double ends_at, HeadlessResult& result) {
        for (const Event& e : events_) {
            if (!e.desc.contains("dump")) continue;
            const bool now = e.frame
                                 ? *e.frame == frame
                                 : (*e.at <= ends_at + 1e-9 && *e.at > ends_at - options_.frame_time + 1e-9);
            if (now) addDump(e.desc["dump"].get<std::string>(), result);
        }
    }

    void addDump(const std::string& name, HeadlessResult& result) {
        json dump = dumpScene(engine_, audio_);
        if (!options_.out_dir.empty()) {
            std::filesystem::create_directories(options_.out_dir);
            std::ofstream(options_.out_dir + "/" + name + ".json") << dump.dump(2) << "\n";
        }
        result.dumps.emplace_back(name, std::move(dump));
    }

    SceneObject* object(const json& e, const char* key) {
        const std::string path = e[key].get<std::string>();
        SceneObject* o = engine_.scene() ? engine_.scene()->tryFindAny(path) : nullptr;
        if (!o) Log::write("Script: no object '" + path + "' for " + e.dump());
        return o;
    }

    void apply(const json& e) {
        if (e.contains("key")) {
            input_.setKey(*keyFromName(e["key"].get<std::string>()), e.value("down", true));
        } else if (e.contains("pad")) {
            input_.setPadButton(*padButtonFromName(e["pad"].get<std::string>()), e.value("down", true));
        } else if (e.contains("axis")) {
            const json& v = e.value("value", json());
            input_.setAxisOverride(e["axis"].get<std::string>(),
                                   v.is_null() ? std::nullopt : std::optional<float>(v.get<float>()));
        } else if (e.contains("joystick")) {
            if (SceneObject* o = object(e, "joystick"))
                if (auto* j = o->tryGet<Joystick>())
                    j->set(e.value("horizontal", 0.0f), e.value("vertical", 0.0f));
        } else if (e.contains("press")) {
            if (SceneObject* o = object(e, "press")) {
                if (auto* b = o->tryGet<Button>())
                    b->press();
                else
                    Log::write("Script: '" + o->path() + "' is not a button");
            }
        } else if (e.contains("slider")) {
            if (SceneObject* o = object(e, "slider"))
                if (auto* s = o->tryGet<Slider>()) s->setValue(e["value"].get<float>());
        } else if (e.contains("touch")) {
            const int id = e["touch"].get<int>();
            const glm::vec2 point(e["x"].get<float>(), e["y"].get<float>());
            const std::string phase = e["phase"].get<std::string>();
            if (phase == "down") {
                input_.noteSource(InputSource::Touch);
                ui_.pointerDown(id, point);
            } else if (phase == "move")
                ui_.pointerMove(id, point);
            else
                ui_.pointerUp(id, point);
        } else if (e.contains("text")) {
            ui_.textInput(e["text"].get<std::string>());
        } else if (e.contains("call")) {
            call(e);
        }
    }

    void call(const json& e) {
        SceneObject* o = object(e, "call");
        if (!o) return;
        const std::string action = e["action"].get<std::string>();
        const std::string type = e.value("type", "");
        for (const auto& c : o->components()) {
            const TypeInfo* info = TypeRegistry::instance().find(std::type_index(typeid(*c)));
            if (!info || (!type.empty() && info->name != type)) continue;
            const ActionInfo* a = info->action(action);
            if (!a) continue;
            ActionArg arg;
            try {
                arg = actionArgFromJson(a->kind, e.value("arg", json()));
            } catch (const LoadError& err) {
                Log::write(std::string("Script: ") + err.what() + " in " + e.dump());
                return;
            }
            engine_.guard(*c, a->name.c_str(), [&] { a->call(*c, arg); });
            return;
        }
        Log::write("Script: '" + o->path() + "' has no action '" + action + "'");
    }

    HeadlessOptions options_;
    std::vector<Event> events_;
    // Opened before the store, whose opening may log what it found.
    Log::Capture log_;
    PreferenceStore prefs_;
    HeadlessDevice device_;
    Input input_;
    HeadlessAudio audio_;
    UiSystem ui_;           // a 1280 x 720 window
    PhysicsWorld physics_;  // outlives the engine, which calls it one last time
    std::unique_ptr<ClassicBot> bot_;
    Engine engine_;
};

// The store moves a broken file aside and makes a new one in its place, so it takes a file or a
// path where one can be made, never a folder or a device.
std::string storePath(const std::string& path) {
    std::error_code ignored;
    const auto status = std::filesystem::status(path, ignored);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::runtime_error("--store " + path + " is not a regular file");
    return path;
}

void usage() {
    std::fprintf(stderr,
                 "usage: golazor_headless --scene NAME [--seconds N] [--frame-time S] [--seed N]\n"
                 "                        [--prefs FILE.json] [--script FILE.json] [--out DIR]\n"
                 "                        [--scenes DIR] [--store FILE.db] [--language es|en]\n"
                 "                        [--bot classic]\n");
}

}  // namespace

json dumpScene(Engine& engine, HeadlessAudio& audio) {
    json dump;
    Scene* scene = engine.scene();
    dump["scene"] = scene ? scene->name() : "";
    dump["frame"] = engine.time().frameCount();
    dump["time"] = engine.time().time();
    dump["time_scale"] = engine.time().timeScale();
    json objects = json::array();
    if (scene)
        for (const SceneObject* top : scene->roots()) dumpObject(*top, objects);
    dump["objects"] = std::move(objects);
    json sounds = json::array();
    for (const auto& p : audio.takeNew())
        sounds.push_back({{"object", p.object}, {"clip", p.clip}, {"at", p.at}});
    dump["sounds"] = std::move(sounds);
    dump["prefs"] = engine.prefs().toJson();
    return dump;
}

json readJsonFile(const std::string& path) {
    return readJsonDocument(path);
}

HeadlessResult runHeadless(const HeadlessOptions& options) {
    return Runner(options).run();
}

int headlessMain(int argc, char** argv) {
    HeadlessOptions options;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--scene")
                options.scene = value();
            else if (arg == "--seconds")
                options.seconds = std::stod(value());
            else if (arg == "--frame-time")
                options.frame_time = std::stof(value());
            else if (arg == "--seed")
                options.seed = static_cast<uint32_t>(std::stoul(value()));
            else if (arg == "--prefs")
                options.prefs = readJsonFile(value());
            else if (arg == "--script")
                options.script = readJsonFile(value());
            else if (arg == "--out")
                options.out_dir = value();
            else if (arg == "--scenes")
                options.scene_dir = value();
            else if (arg == "--store")
                options.store_path = storePath(value());
            else if (arg == "--bot")
                options.bot = value();
            else if (arg == "--language")
                options.language = languageFromLocale(value());
            else
                throw std::runtime_error("unknown option " + arg);
        }
        if (options.scene.empty()) throw std::runtime_error("--scene is required");
        if (!(options.frame_time > 0.0f)) throw std::runtime_error("--frame-time must be positive");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "golazor_headless: %s\n", e.what());
        usage();
        return 2;
    }
    Log::setEchoToStderr(false);
    HeadlessResult result;
    try {
        result = runHeadless(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "golazor_headless: %s\n", e.what());
        return 2;
    }
    for (const std::string& line : result.log) std::cout << line << "\n";
    std::cout << "Ran " << result.frames << " frames of '" << options.scene << "'\n";
    return result.ok ? 0 : 1;
}

}  // namespace golazor
