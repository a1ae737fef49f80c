/*
 * Plays a scene frame by frame with no window, fed by a script and an optional scripted player,
 * and writes JSON dumps along the way. headlessMain fills the options through a table of callbacks
 * and hands them to runHeadless, which builds a Runner and runs it once. The Runner checks its
 * options before the store opens. For each frame it then calls the platform, which calls back into
 * feedInput for the inputs, and takes the dumps due afterwards. frame_ and happened_ link these
 * steps, so that script steps which never came can be named at the end.
 */
#include "app/headless_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "ads/house_ad_panel.h"
#include "app/headless_dump.h"
#include "app/headless_script.h"
#include "app/scripted_player.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/data/json_file.h"
#include "platform/frame/headless_platform.h"
#include "platform/frame/platform_frame.h"
#include "platform/loop/engine.h"
#include "platform/services/http_ranking_service.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

namespace golazor {
namespace {

using nlohmann::json;

// Runs the program's frames at a fixed length, feeding each one the script's inputs and the
// scripted player's before it runs.
class Runner : FrameHost {
  public:
    // Members are built in the order they are declared. prepare has to come first because it may
    // throw while no store is open yet, and happened_ takes its size from the events_ it returns.
    explicit Runner(const HeadlessOptions& options)
        : options_(options),
          events_(prepare(options)),
          happened_(events_.size(), false),
          platform_(config(options), options.store_path),
          input_(platform_.input),
          audio_(platform_.audio),
          device_(platform_.device),
          ui_(platform_.ui),
          engine_(platform_.engine),
          house_ad_screen_(engine_),
          ads_(engine_, house_ad_screen_) {
        engine_.setAds(&ads_);
        device_.setLanguage(options.language);
        engine_.setRenderHook(options.render);
        // Loaded before run starts the scene, so the first scene already finds these values in the
        // store. prepare has tried the same document on a scratch store by now.
        platform_.prefs.loadJson(options.prefs);
        // The player gets the same seed as the engine, so one number settles both.
        bot_ = makeScriptedPlayer(options.bot, options.seed, options.bot_again);
        if (!options.ranking_url.empty()) {
            ranking_ = std::make_unique<HttpRankingService>(engine_.services(), options.ranking_url);
            engine_.setRankingService(ranking_.get());
        }
    }

    // If the scene does not start there are no frames and no dumps, but the log is still returned
    // so that the caller can show why.
    HeadlessResult run() {
        HeadlessResult result;
        result.ok = engine_.start(options_.scene);
        if (result.ok) {
            // Rounded, not cut off: 1.0 divided by 1/60 as a float comes out a hair under 60, and
            // truncation would lose a frame. A length of 0 gives no frames, just the final dump.
            const int frames = static_cast<int>(std::llround(options_.seconds / options_.frame_time));
            // The clock starts after the scene has loaded, so loading does not eat into the
            // pacing: at 1/60 s a frame, frame 61 waits until one second from here.
            const auto began = std::chrono::steady_clock::now();
            // The counter is a member because feedInput reads it while platform_.frame runs. A
            // quit request is looked at before the next frame, so the frame that raised it is
            // still finished, dumped and counted.
            for (frame_ = 1; frame_ <= frames && !engine_.quitRequested(); ++frame_) {
                // A real service answers in real time: the run keeps to it, so answers come in
                // the frames they would come in the game.
                if (ranking_)
                    std::this_thread::sleep_until(began + std::chrono::duration<double>(startsAt(frame_)));
                platform_.frame(options_.frame_time, *this);
                takeDumps(frame_, startsAt(frame_) + options_.frame_time, result);
                result.frames = frame_;
            }
            // Taken after an early quit too, and before the log is collected, so that whatever the
            // dump logs is part of the result.
            addDump("final", result);
            logWhatNeverHappened(result.frames);
        }
        result.log = platform_.log.lines();
        return result;
    }

  private:
    // Seconds of the run before `frame` starts.
    double startsAt(int frame) const { return (frame - 1) * static_cast<double>(options_.frame_time); }

    // The script's events due in this frame, then the scripted player.
    void feedInput(float seconds) override {
        // The script goes first, so where both drive the same control in one frame the player's
        // input is the later one.
        applyEvents(frame_, startsAt(frame_));
        // The picker has made its first pick in frame 1; the chosen section takes its place.
        if (frame_ == 2 && options_.section >= 0 && engine_.scene()) showSection(*engine_.scene());
        if (bot_ && engine_.scene()) bot_->step(*engine_.scene(), input_, seconds);
    }

    // The caller has checked that section is not negative. With 5 children, 4 is the highest
    // accepted; 5 is logged and the scene stays as it was.
    void showSection(Scene& scene) {
        SceneObject* obstacles = scene.tryFind("Obstacles");
        if (!obstacles || options_.section >= obstacles->childCount()) {
            Log::write("Section: no child " + std::to_string(options_.section) + " of 'Obstacles'");
            return;
        }
        // Switching every section off first hides the picker's choice without having to know which
        // one it was.
        for (SceneObject* section : obstacles->children()) section->setActive(false);
        obstacles->child(options_.section).setActive(true);
    }

    // Everything a run is given is checked, and the dump folder made, before the store opens:
    // a refused run changes nothing in it.
    static std::vector<ScriptEvent> prepare(const HeadlessOptions& options) {
        // The folder is made last, so a refused length, player, preference or script leaves no
        // empty folder behind. These helpers are static because they run before the other members
        // exist.
        checkRunLength(options.seconds, options.frame_time);
        if (!options.bot.empty() && !knownScriptedPlayer(options.bot))
            throw std::runtime_error("unknown bot '" + options.bot + "'");
        checkPrefs(options.prefs);
        std::vector<ScriptEvent> events = readScript(options.script);
        makeOutDir(options.out_dir);
        return events;
    }

    // The test is whether the folder is there afterwards, not whether this call made it, so an
    // existing one is accepted. The error_code overloads do not throw, which leaves the refusal to
    // the message below.
    static void makeOutDir(const std::string& dir) {
        if (dir.empty()) return;
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (!std::filesystem::is_directory(dir, error))
            throw std::runtime_error("cannot make the dump folder " + dir +
                                     (error ? ": " + error.message() : ""));
    }

    static EngineConfig config(const HeadlessOptions& options) {
        EngineConfig c;
        // An empty folder name leaves EngineConfig's own default in place.
        if (!options.scene_dir.empty()) c.scene_dir = options.scene_dir;
        c.seed = options.seed;
        return c;
    }

    // Picks the first frame that starts at or after the event's time. At 0.1 s a frame, an event
    // at 0.25 is too late for frame 3, which starts at 0.2, and falls to frame 4, which starts at
    // 0.3. The window is one frame long and open at its lower end, so neighbouring frames do not
    // both claim an event. The 1e-9 absorbs rounding in the start times.
    bool due(const ScriptEvent& e, int frame, double starts_at) const {
        // readWhen fills exactly one of the two, so at holds a value whenever frame does not.
        if (e.frame) return *e.frame == frame;
        return *e.at <= starts_at + 1e-9 && *e.at > starts_at - options_.frame_time + 1e-9;
    }

    void applyEvents(int frame, double starts_at) {
        // The whole list is scanned every frame, so events due together are applied in script
        // order, whatever their times.
        for (size_t i = 0; i < events_.size(); ++i) {
            const ScriptEvent& e = events_[i];
            if (e.kind != "dump" && (due(e, frame, starts_at) || (frame == 1 && e.at && *e.at <= 0.0))) {
                // Set before apply, so an event whose object is missing still counts as having
                // come; object logs that failure itself.
                happened_[i] = true;
                apply(e.desc);
            }
        }
    }

    // A dump at frame N is taken just after frame N ran; one "at" t after the frame that reaches t.
    void takeDumps(int frame, double ends_at, HeadlessResult& result) {
        for (size_t i = 0; i < events_.size(); ++i) {
            const ScriptEvent& e = events_[i];
            if (e.kind != "dump") continue;
            // The window of due, but measured from the frame's end: at 0.1 s a frame, a dump at
            // 0.25 follows frame 3, which ends at 0.3. An input at 0.25 waits for frame 4, so that
            // dump does not show it yet. Given by frame number, both fall in the same frame, the
            // input before it and the dump after.
            const bool now = e.frame
                                 ? *e.frame == frame
                                 : (*e.at <= ends_at + 1e-9 && *e.at > ends_at - options_.frame_time + 1e-9);
            if (!now) continue;
            happened_[i] = true;
            addDump(e.desc["dump"].get<std::string>(), result);
        }
    }

    // A script longer than the run is no fault, but a bug report should not lose steps unseen.
    void logWhatNeverHappened(int frames) const {
        // readScript keeps one event per entry, in order, so i is also the index in the user's
        // script.
        for (size_t i = 0; i < events_.size(); ++i)
            if (!happened_[i])
                Log::write("Script: events[" + std::to_string(i) +
                           "] never came: the run ended after frame " + std::to_string(frames));
    }

    // Each dump goes to its file as it is taken; the result keeps it only when asked to.
    void addDump(const std::string& name, HeadlessResult& result) {
        // Call this once per dump: it hands out what was recorded since the last call, so a second
        // call would come back without those sounds and vibrations.
        json dump = dumpScene(engine_, audio_, device_);
        audio_.dropTaken();
        if (!options_.out_dir.empty()) {
            const std::string path = options_.out_dir + "/" + name + ".json";
            std::ofstream out(path);
            // The replace handler swaps bytes that are not valid UTF-8 for a replacement
            // character; the default one would throw and end the run.
            out << dump.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
            // Closed before the test, so that an error which shows only when the buffer is flushed
            // is caught too.
            out.close();
            if (!out) throw std::runtime_error("cannot write the dump " + path);
        }
        // The dump is moved away here, so this has to stay its last use.
        if (options_.keep_dumps) result.dumps.emplace_back(name, std::move(dump));
    }

    // Returns null after logging the event when there is no scene or no such object; callers then
    // skip the step and the run goes on. The key must be present and hold a string, which
    // readScript has checked.
    SceneObject* object(const json& e, const char* key) {
        const std::string path = e[key].get<std::string>();
        SceneObject* o = engine_.scene() ? engine_.scene()->tryFindAny(path) : nullptr;
        if (!o) Log::write("Script: no object '" + path + "' for " + e.dump());
        return o;
    }

    // Carries out one checked event. The key that is present tells the kind, and kindOf lets just
    // one through, so the order of the branches does not matter. Key and button names are
    // dereferenced without a test because checkField has already looked them up.
    void apply(const json& e) {
        if (e.contains("key")) {
            input_.setKey(*keyFromName(e["key"].get<std::string>()), e.value("down", true));
        } else if (e.contains("pad")) {
            input_.setPadButton(*padButtonFromName(e["pad"].get<std::string>()), e.value("down", true));
        } else if (e.contains("axis")) {
            // A value left out and an explicit null both arrive here as null and are passed on as
            // nullopt instead of a number.
            const json& v = e.value("value", json());
            input_.setAxisOverride(e["axis"].get<std::string>(),
                                   v.is_null() ? std::nullopt : std::optional<float>(v.get<float>()));
        } else if (e.contains("joystick")) {
            // A direction left out counts as 0, so an event with just "horizontal": 1 sets the
            // stick to (1, 0).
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
                // Noted before pointerDown, so the source is already Touch while the press is
                // being handled.
                input_.noteSource(InputSource::Touch);
                ui_.pointerDown(id, point);
            } else if (phase == "move")
                ui_.pointerMove(id, point);
            else
                ui_.pointerUp(id, point);
        } else if (e.contains("text")) {
            ui_.textInput(e["text"].get<std::string>());
        } else if (e.contains("language")) {
            device_.setLanguage(languageFromLocale(e["language"].get<std::string>()));
        } else if (e.contains("call")) {
            call(e);
        }
    }

    // Runs the action on the first component that has it, in the object's own order. A type
    // narrows the search, which matters when two components of one object share an action name.
    void call(const json& e) {
        SceneObject* o = object(e, "call");
        if (!o) return;
        const std::string action = e["action"].get<std::string>();
        const std::string type = e.value("type", "");
        for (const auto& c : o->components()) {
            // typeid of the dereferenced component gives its real class, not the base it is held
            // by. Components the registry does not know are skipped.
            const TypeInfo* info = TypeRegistry::instance().find(std::type_index(typeid(*c)));
            if (!info || (!type.empty() && info->name != type)) continue;
            const ActionInfo* a = info->action(action);
            if (!a) continue;
            ActionArg arg;
            try {
                // The kind of argument is known only once the action is found, so a wrong one
                // shows up during the run and not when the script is read. It ends the call; later
                // components are not tried.
                arg = actionArgFromJson(a->kind, e.value("arg", json()));
            } catch (const LoadError& err) {
                Log::write(std::string("Script: ") + err.what() + " in " + e.dump());
                return;
            }
            guard(*c, a->name.c_str(), [&] { a->call(*c, arg); });
            return;
        }
        Log::write("Script: '" + o->path() + "' has no action '" + action + "'");
    }

    // A copy, so the run does not depend on the caller's options staying alive.
    HeadlessOptions options_;
    std::vector<ScriptEvent> events_;
    std::vector<bool> happened_;
    // The references below point into the platform, so it has to be declared before them.
    HeadlessPlatform platform_;
    // Short names for the parts of the platform the script reaches.
    Input& input_;
    HeadlessAudio& audio_;
    HeadlessDevice& device_;
    UiSystem& ui_;
    Engine& engine_;
    HouseAdPanels house_ad_screen_;
    HouseAds ads_;
    // Made after the engine and gone before it: its worker posts into the engine's service queue.
    std::unique_ptr<HttpRankingService> ranking_;
    std::unique_ptr<ScriptedPlayer> bot_;
    // The frame being run, from 1.
    int frame_ = 0;
};

// The store moves a broken file aside and makes a new one in its place, so it takes a file or a
// path where one can be made, never a folder or a device.
std::string storePath(const std::string& path) {
    std::error_code ignored;
    // status follows links: a link to a regular file passes, a link to a folder does not.
    const auto status = std::filesystem::status(path, ignored);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::runtime_error("--store " + path + " is not a regular file");
    return path;
}

}  // namespace

json readJsonFile(const std::string& path) {
    return readJsonDocument(path);
}

namespace {

// Reads a JSON file of the command line and checks it; a refusal names the option and the path.
json readCheckedArg(const std::string& option, const std::string& path, void (*check)(const json&)) {
    try {
        json doc = readJsonFile(path);
        check(doc);
        return doc;
    } catch (const json::exception& e) {  // a number past a double is no parse error
        throw std::runtime_error(option + " " + path + ": " + e.what());
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // The path is added only where the message lacks it: for --script a.json, "a script is
        // ..." becomes "--script a.json: a script is ...".
        throw std::runtime_error(what.find(path) == std::string::npos ? option + " " + path + ": " + what
                                                                      : option + " " + what);
    }
}

}  // namespace

json readPrefsArg(const std::string& path) {
    return readCheckedArg("--prefs", path, checkPrefs);
}

json readScriptArg(const std::string& path) {
    // The events are thrown away; this reading is there so that a refusal names the option and the
    // file. prepare reads the same JSON again and keeps them.
    return readCheckedArg("--script", path, [](const json& script) { readScript(script); });
}

HeadlessResult runHeadless(const HeadlessOptions& options) {
    return Runner(options).run();
}

// The callbacks hold a reference to run, so it must outlive the table. An option given twice
// writes twice, and the last value stays.
std::vector<CommandOption> runOptions(HeadlessOptions& run) {
    return {
        {"--seconds", "N",
         [&run](const std::string& v) { run.seconds = numberArg("--seconds", v, 0.0, kMaxRunSeconds); }},
        {"--seed", "N",
         [&run](const std::string& v) {
             // wholeArg has held the value to 0 to 4294967295, so the cast loses nothing, and "-1"
             // is refused instead of wrapping round.
             run.seed = static_cast<uint32_t>(wholeArg("--seed", v, 0, UINT32_MAX));
         }},
        {"--prefs", "FILE.json", [&run](const std::string& v) { run.prefs = readPrefsArg(v); }},
        {"--script", "FILE.json", [&run](const std::string& v) { run.script = readScriptArg(v); }},
        {"--scenes", "DIR", [&run](const std::string& v) { run.scene_dir = v; }},
        {"--language", "es|en", [&run](const std::string& v) { run.language = languageFromLocale(v); }},
        {"--bot", "classic|endless|inferno", [&run](const std::string& v) { run.bot = v; }},
        {"--section", "N",
         [&run](const std::string& v) { run.section = static_cast<int>(wholeArg("--section", v, 0, 1000)); }},
        {"--ranking", "http://HOST:PORT", [&run](const std::string& v) { run.ranking_url = v; }},
    };
}

// Names must match exactly, so "--seed=5" is unknown. Options take effect as they are met; those
// before a bad one have already been applied when it throws.
void parseCommandLine(int argc, char** argv, const std::vector<CommandOption>& table) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto option =
            std::find_if(table.begin(), table.end(), [&](const CommandOption& o) { return arg == o.name; });
        if (option == table.end()) throw std::runtime_error("unknown option " + arg);
        if (*option->value_name == '\0') {
            option->apply("");
            continue;
        }
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        // The next word is the value whatever it looks like: "--seed --bot" hands "--bot" to the
        // seed option, which refuses it.
        option->apply(argv[++i]);
    }
}

std::string usageLine(const std::string& lead, const std::vector<CommandOption>& table) {
    constexpr size_t kWidth = 90;
    const std::string indent(lead.size() + 1, ' ');
    std::string out = lead;
    size_t line_start = 0;
    for (const CommandOption& o : table) {
        const std::string item = *o.value_name ? std::string("[") + o.name + " " + o.value_name + "]"
                                               : std::string("[") + o.name + "]";
        // Below "usage: golazor_headless", 23 characters, the first four options of headlessMain
        // bring the line to 80. [--prefs FILE.json] would make it 100, so it starts the next line.
        if (out.size() - line_start + 1 + item.size() > kWidth) {
            out += "\n";
            line_start = out.size();
            // One blank short of indent, because the space put before the item makes it up;
            // wrapped items line up with the first one.
            out += indent.substr(1);
        }
        out += " " + item;
    }
    return out + "\n";
}

// The status is 0 after a run, 1 when the scene did not load, and 2 when the command line or the
// run was refused or a dump could not be written. options is declared before the table because the
// callbacks write into it.
int headlessMain(int argc, char** argv) {
    HeadlessOptions options;
    std::vector<CommandOption> table = runOptions(options);
    table.insert(table.begin(), {{"--scene", "NAME", [&](const std::string& v) { options.scene = v; }},
                                 {"--frame-time", "S", [&](const std::string& v) {
                                      options.frame_time = static_cast<float>(
                                          numberArg("--frame-time", v, kMinFrameTime, kMaxFrameTime));
                                  }}});
    table.push_back({"--out", "DIR", [&](const std::string& v) { options.out_dir = v; }});
    table.push_back({"--store", "FILE.db", [&](const std::string& v) { options.store_path = storePath(v); }});
    try {
        parseCommandLine(argc, argv, table);
        if (options.scene.empty()) throw std::runtime_error("--scene is required");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "golazor_headless: %s\n%s", e.what(),
                     usageLine("usage: golazor_headless", table).c_str());
        return 2;
    }
    Log::setEchoToStderr(false);
    // With --out the dumps are already on disk, and nothing below reads them from the result.
    options.keep_dumps = false;
    HeadlessResult result;
    try {
        result = runHeadless(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "golazor_headless: %s\n", e.what());
        return 2;
    }
    // Reached only when the run did not throw; after a throw the log is lost with the Runner and
    // just the error is printed.
    for (const std::string& line : result.log) std::cout << line << "\n";
    std::cout << "Ran " << result.frames << " frames of '" << options.scene << "'\n";
    return result.ok ? 0 : 1;
}

}  // namespace golazor
