// The headless runner: scripts of inputs and dumps, preferences in and out, determinism.

#include "app/headless_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/sound_source.h"
#include "platform/core/action_binding.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/loop/engine.h"
#include "platform/loop/random.h"
#include "platform/loop/sequence.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_control.h"
#include "shell/custom_post_processing.h"
#include "tests/support/dumps.h"

namespace golazor::test {

// Walks about at random in physics steps, turns in frames and blinks its child from a sequence.
class DriftWalkerController : public Controller {
  public:
    // One value drives the forward drift, the turning rate and the length of the blink wait, and
    // Blink raises it as the run goes on. A change in when Blink wakes therefore shows in position
    // and rotation too.
    float speed = 1.0f;

    // Blink loops without an end of its own, so it is started once here and not again from the
    // step methods.
    void onStarted() override { Blink(); }
    void onPhysicsStep() override {
        const float dt = time().deltaTime();
        // The sideways part takes a new random number each step, and Blink draws from random() as
        // well. An extra or missing physics step therefore shifts the numbers that come after it,
        // which the hash then shows.
        object().setLocalPosition(object().localPosition() +
                                  glm::vec3(random().range(-1.0f, 1.0f), 0.0f, speed) * dt);
    }
    void onFrame() override {
        // The angle is in radians: at speed 1 the walker turns one radian per second of game time
        // about the vertical axis. The new turn is multiplied on the right, so it is applied in
        // the walker's own frame.
        object().setLocalRotation(object().localRotation() *
                                  glm::angleAxis(time().deltaTime() * speed, glm::vec3(0.0f, 1.0f, 0.0f)));
    }

  private:
    Sequence Blink() {
        while (true) {
            // The wait is worked out anew on each pass from the current speed. At speed 1 it lasts
            // 0.25 s; if the draw below then gives 2, speed becomes 1.2 and the next wait 0.3 s.
            co_await seconds(0.25f * speed);
            // The walker needs at least one child in the scene. The child is switched and not the
            // walker itself, so the walker stays active.
            object().child(0).setActive(!object().child(0).activeSelf());
            // The draw is a whole number, so speed changes in steps of a tenth.
            speed += static_cast<float>(random().range(0, 3)) * 0.1f;
        }
    }
};

// Lets a script change the time scale as the game does (pause, slow motion).
class DriftTimeController : public Controller {
  public:
    // The scale comes from the "arg" of a script's "call" event. 0 stops game time while frames go
    // on being counted, which lets a later event start it again.
    void SetTimeScale(float scale) { time().setTimeScale(scale); }
};

// Holds a designer value of every kind, and does what a dump records: sounds, vibrations, links,
// shares, focus, a destroyed reference and the camera's image pass.
class DumpShowController : public Controller {
  public:
    int count = 0;
    float speed = 0.0f;
    bool armed = false;
    std::string title;
    glm::vec3 offset{0.0f};
    // glm takes w first, so this is the identity turn. The dump writes a turn as angles in
    // degrees, and the fixture's value reads there as [0, 45, 0].
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    // A reference to an object is dumped as the object's path in the scene, here "Rig/Arm".
    Ref<SceneObject> target;
    // A reference to a component is dumped as the path of the object that carries it, so it reads
    // like a reference to the object itself.
    Ref<Label> caption;
    // Dumped as a path until DropDoomed destroys the object, and as null from then on.
    Ref<SceneObject> doomed;
    Ref<SceneObject> spare;  // left empty by the scene
    std::vector<Ref<SceneObject>> spots;
    // A template is no object in the scene, so the dump gives its name and not a path.
    TemplateRef piece;
    // Dumped as one line of text naming the controller type, the action and the object it is
    // called on.
    ActionBinding on_go;

    // Kick plays a short sound that runs out by itself, against the music that is stopped by hand.
    // The test uses the pair to tell the two ways of ending apart in "sound_stops".
    void Kick() { sound("Sound_kick").play(); }
    void PlayMusic() { sound("Music").play(); }
    void PauseMusic() { sound("Music").pause(); }
    void StopMusic() { sound("Music").stop(); }
    void Buzz() { device().vibrate(); }
    void Link() { device().openUrl("https://example.org/golazor"); }
    void Share() { device().share("Gol!"); }
    void Focus() { setFocusedControl(find("Panel/Go")); }
    // The field itself is not cleared here. The null in the later dump comes from the reference to
    // an object that no longer exists, which is the case under test.
    void DropDoomed() { scene().destroy(use(doomed, "doomed")); }
    // Enabling the component is what turns "image_pass" of the dumped camera from false to true.
    void PassOn() { find("Camera").get<CustomPostProcessing>().enabled = true; }
    // The three parts of each vector differ, so a dump that swapped axes, or velocity with angular
    // velocity, would not match.
    void Throw() {
        RigidBody& crate = find("Crate").get<RigidBody>();
        crate.setVelocity({1.0f, 2.0f, -3.0f});
        crate.setAngularVelocity({0.0f, 4.0f, 0.0f});
    }

  private:
    // Needs an object of that name with a SoundSource on it; the fixture scene names its sound
    // objects after their clips.
    SoundSource& sound(const char* name) { return find(name).get<SoundSource>(); }
};

// The names given here are the keys of "values" in a dump and the names a script's "call" uses.
// Renaming one means changing the expected JSON in the tests below, and a field left out here
// would be missing from the dump.
GOLAZOR_REGISTER(DumpShowController) {
    type.field("count", &DumpShowController::count)
        .field("speed", &DumpShowController::speed)
        .field("armed", &DumpShowController::armed)
        .field("title", &DumpShowController::title)
        .field("offset", &DumpShowController::offset)
        .field("turn", &DumpShowController::turn)
        .field("target", &DumpShowController::target)
        .field("caption", &DumpShowController::caption)
        .field("doomed", &DumpShowController::doomed)
        .field("spare", &DumpShowController::spare)
        .field("spots", &DumpShowController::spots)
        .field("piece", &DumpShowController::piece)
        .field("on_go", &DumpShowController::on_go);
    // Only the first entry spells out std::pair, and its type is the one the other braced entries
    // are converted to. Each method in this list must therefore take no argument and return
    // nothing; one with an argument needs its own type.action call, as SetTimeScale has.
    for (auto [name, fn] : {std::pair{"Kick", &DumpShowController::Kick},
                            {"PlayMusic", &DumpShowController::PlayMusic},
                            {"PauseMusic", &DumpShowController::PauseMusic},
                            {"StopMusic", &DumpShowController::StopMusic},
                            {"Buzz", &DumpShowController::Buzz},
                            {"Link", &DumpShowController::Link},
                            {"Share", &DumpShowController::Share},
                            {"Focus", &DumpShowController::Focus},
                            {"DropDoomed", &DumpShowController::DropDoomed},
                            {"PassOn", &DumpShowController::PassOn},
                            {"Throw", &DumpShowController::Throw}})
        type.action(name, fn);
}

// Being registered puts speed among the dumped values, so what Blink made of it counts in the hash
// along with the transforms.
GOLAZOR_REGISTER(DriftWalkerController) {
    type.field("speed", &DriftWalkerController::speed);
}
// The action takes a float, which is the type the script's "arg" has to fit.
GOLAZOR_REGISTER(DriftTimeController) {
    type.action("SetTimeScale", &DriftTimeController::SetTimeScale);
}

namespace {

using nlohmann::json;

// FNV-1a over the dump's objects, with numbers cut to 4 decimals so the hash does not depend
// on the last bits of a float's text.
uint64_t hashObjects(const json& dump) {
    uint64_t h = 1469598103934665603ull;
    // Everything goes into the one running value h, so the order of the values counts as well as
    // the values themselves.
    auto mix = [&h](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    };
    // A std::function and not a plain lambda with auto, because the body calls itself for nested
    // values.
    std::function<void(const json&)> walk = [&](const json& v) {
        if (v.is_number_float()) {
            // Scaled and rounded to a whole number before it becomes text: 1.23456 gives "12346".
            // Tiny differences around zero, and -0.0 against 0.0, give the same "0".
            mix(std::to_string(std::llround(v.get<double>() * 10000.0)));
        } else if (v.is_array() || v.is_object()) {
            // For an array the key is the index as text, so moving an element changes the hash.
            // For an object the library keeps the keys sorted, so the order in which the dump
            // wrote its fields does not matter.
            for (const auto& [k, item] : v.items()) {
                mix(k);
                walk(item);
            }
        } else {
            // Strings, whole numbers, booleans and null go in as their JSON text. A field that
            // changes from 1 to 1.0 changes the hash, since the first gives "1" and the second
            // "10000".
            mix(v.dump());
        }
    };
    // Only the objects are hashed. Preferences, sounds, the camera block and the time scale stand
    // outside them, so a change there alone leaves the digest as it was.
    walk(dump["objects"]);
    return h;
}

// Scene, length and script are fixed, so two runs differ by the seed alone.
HeadlessOptions driftRun(uint32_t seed) {
    HeadlessOptions o;
    o.scene = "Drift";
    o.scene_dir = GOLAZOR_TEST_FIXTURES "/scenes";
    o.seconds = 6.0;
    o.seed = seed;
    // Frames and "at" count real time, so the stop at frame 150 does not hold back the event at
    // frame 200. At 60 frames a second the scales leave about 3 s of game time out of 6: 1 s at
    // full speed, 1.5 s at a tenth, nothing for 50 frames, about 1.67 s at full speed and 1 s at a
    // fifth.
    o.script = json::parse(R"({"events": [
        {"frame": 60, "call": "Clock", "action": "SetTimeScale", "arg": 0.1},
        {"frame": 150, "call": "Clock", "action": "SetTimeScale", "arg": 0.0},
        {"frame": 200, "call": "Clock", "action": "SetTimeScale", "arg": 1.0},
        {"at": 5.0, "call": "Clock", "action": "SetTimeScale", "arg": 0.2}
    ]})");
    return o;
}

// Checks in three steps: the same seed repeats itself, the result equals a stored constant, and
// another seed gives another result. The first alone would miss a change that affects both runs
// alike.
TEST(DeterminismTest, ScriptedRunWithTimeScaleChangesHashesToAConstant) {
    const HeadlessResult first = runHeadless(driftRun(7));
    const HeadlessResult second = runHeadless(driftRun(7));
    ASSERT_TRUE(first.ok);
    // 6 s at 60 frames a second. Frames in which game time stands still are counted too.
    EXPECT_EQ(first.frames, 360);
    // The script asks for no dump, so the last one is the "final" dump the runner adds at the end
    // of a run.
    const json& final_dump = first.dumps.back().second;
    // Guards the hash against a scene in which nothing happens, which would also repeat perfectly.
    // Index 2 is z, the axis along which speed carries a walker.
    EXPECT_GT(objectAt(final_dump, "Walkers/A")["position"][2].get<double>(), 1.0) << "the walkers moved";
    const uint64_t hash = hashObjects(final_dump);
    EXPECT_EQ(hash, hashObjects(second.dumps.back().second));
    // Any change of behaviour of the engine (order, time, waits, random numbers), or of what a
    // dump holds of each object, shows here.
    EXPECT_EQ(hash, 608159901311553320ull) << "hash " << hash;
    // Without this, a run that ignored its seed would still pass the checks above.
    EXPECT_NE(hash, hashObjects(runHeadless(driftRun(8)).dumps.back().second));
}

// One run of each mode played by its scripted player with a fixed seed, hashed at its end.
struct GoldenRun {
    // Also written to the "Mode" preference by goldenHash, so it must be the name of the mode as
    // well as of the scene.
    const char* scene;
    const char* bot;
    // Real seconds of the run. The hash is taken where the run ends, so another length needs
    // another digest.
    double seconds;
    // The hash of the final scene. A change of behaviour that is meant changes it: run the test
    // and copy the hash its failure prints into this one line.
    uint64_t digest;
};

// Long enough for a goal in Classic, a dozen sections and the game-over panel in Endless, and a
// lost heart in the middle of the boss fight in Inferno (whose win would end in "Stats").
const GoldenRun kGoldenRuns[] = {
    {"Classic", "classic", 90.0, 16565940288983203216ull},
    {"Endless", "endless", 90.0, 14640731260768630714ull},
    {"Inferno", "inferno", 30.0, 5098084716517320539ull},
};

// Plays the run once and hashes its last dump. The seed and the preferences set here are as much a
// part of the digests as the table's own values.
uint64_t goldenHash(const GoldenRun& run) {
    HeadlessOptions o;
    o.scene = run.scene;
    o.bot = run.bot;
    o.seconds = run.seconds;
    o.seed = 11;
    // Four minutes of match clock are longer than the 90 s of the Classic run, so its digest is
    // taken in the middle of a match and not on the game-over panel.
    o.prefs = {{"ints", {{"Time_length", 4}}}, {"strings", {{"Mode", run.scene}}}};
    // The three marks are set whichever mode runs, so the preferences of the runs differ in "Mode"
    // alone.
    for (const char* mode : {"Classic", "Endless", "Inferno"})
        o.prefs["ints"][std::string("Tutorial_") + mode] = 1;
    const HeadlessResult r = runHeadless(o);
    EXPECT_TRUE(r.ok);
    // A fatal assertion cannot be used in a function that returns a value, so a failed run is
    // reported above and gives 0 here, without reading a last dump that may not exist.
    return r.ok ? hashObjects(r.dumps.back().second) : 0;
}

// Each mode is played twice and then compared with its stored digest.
TEST(DeterminismTest, EveryModePlayedByItsBotEndsInItsGoldenDigest) {
    for (const GoldenRun& run : kGoldenRuns) {
        // Failures inside goldenHash know nothing of the table row; the trace adds the mode to
        // their messages.
        SCOPED_TRACE(run.scene);
        const uint64_t hash = goldenHash(run);
        // Fatal, because a digest printed by a run that does not repeat itself would be of no use.
        // The comparison below is not fatal, so one pass of the test prints the new hash of each
        // mode that changed.
        ASSERT_EQ(hash, goldenHash(run)) << "two runs with the same seed differ";
        EXPECT_EQ(hash, run.digest) << "the " << run.scene << " run now ends in " << hash << "ull";
    }
}

TEST(HeadlessRunnerTest, ScriptPausesAndDumpsShowTheState) {
    HeadlessOptions o;
    o.scene = "Endless";
    o.seconds = 1.0;
    o.prefs = json::parse(
        R"({"ints": {"FixedJoystick": 1, "Tutorial_Endless": 1}, "strings": {"Mode": "Endless"}})");
    // The pause comes from the keyboard and the resume from the gamepad. The resume at 0.5 s is
    // frame 30, reached while the time scale is 0, so it also shows that "at" does not follow game
    // time.
    o.script = json::parse(R"({"events": [
        {"frame": 10, "key": "Escape", "down": true},
        {"frame": 11, "key": "Escape", "down": false},
        {"frame": 12, "dump": "paused"},
        {"at": 0.5, "pad": "Start", "down": true},
        {"at": 0.55, "dump": "resumed"}
    ]})");
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);
    const json& paused = dumpNamed(r, "paused");
    EXPECT_EQ(paused["scene"], "Endless");
    EXPECT_EQ(paused["time_scale"], 0.0);
    EXPECT_TRUE(objectAt(paused, "Shell/Paused/Info")["active_in_hierarchy"].get<bool>());
    // The first dump lists all sounds since the start of the run, so the pause sound is searched
    // for among them and not expected at a fixed place.
    bool pause_sound = false;
    for (const json& s : paused["sounds"]) pause_sound = pause_sound || s["clip"] == "Sound_pause";
    EXPECT_TRUE(pause_sound);
    EXPECT_EQ(paused["prefs"]["ints"]["FixedJoystick"], 1);
    EXPECT_EQ(paused["prefs"]["strings"]["Mode"], "Endless");
    const json& resumed = dumpNamed(r, "resumed");
    EXPECT_EQ(resumed["time_scale"], 1.0);
    EXPECT_TRUE(resumed["sounds"].size() >= 1u) << "music again, and only what is new since the last dump";
    // The runner's own dump comes after those the script asked for.
    EXPECT_EQ(r.dumps.back().first, "final");
}

// Gives an empty folder to work in. The process id keeps test programs running side by side apart,
// and the name keeps the tests of one program apart. Anything left by an earlier process with the
// same id is removed first. The caller removes the folder at its end.
std::filesystem::path scratchDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("golazor_runner_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A script comes from someone else's bug report: all of it is checked before the first frame,
// so a wrong event late in it stops the run before any dump is written, and every refusal says
// which event it is about.
TEST(HeadlessRunnerTest, MalformedScriptsAreRefusedBeforeTheFirstFrame) {
    // One event as JSON, and a part of the message its refusal must hold.
    struct Case {
        const char* event;
        const char* says;
    };
    // Several values are chosen for what a careless conversion would make of them. 4294967301 is
    // 2^32 + 5 and would become an acceptable 5 if cut to 32 bits; 1e39 is beyond the largest
    // float; 1.5 and 0.5 would pass as whole numbers if truncated. "first" is taken by the event
    // put before each case, and "final" by the runner's own last dump.
    const Case cases[] = {
        {R"({"key": "Escape"})", "exactly one of \"frame\" and \"at\""},
        {R"({"frame": 1, "at": 1, "key": "Escape"})", "exactly one of"},
        {R"({"frame": 1, "key": "NoSuchKey"})", "no known key"},
        {R"({"frame": 1, "press": "A", "dump": "x"})", "both"},
        {R"({"frame": 1, "press": "A", "extra": 1})", "unknown key \"extra\""},
        {R"({"frame": 1})", "no known kind"},
        {R"(7)", "must be an object"},
        // Wrong value types.
        {R"({"frame": 5, "key": "Escape", "down": "yes"})", "\"down\" must be true or false"},
        {R"({"frame": 5, "axis": "Horizontal", "value": "1"})", "\"value\" must be null or a number"},
        {R"({"frame": 5, "axis": "Horizontal", "value": 3})", "from -1 to 1"},
        {R"({"frame": 5, "press": 3})", "\"press\" must be a string"},
        {R"({"frame": 5, "slider": "Paused/Info/Slider"})", "needs \"value\""},
        {R"({"frame": 5, "touch": 0, "phase": "down", "x": "a", "y": 1})", "\"x\" must be a number"},
        {R"({"frame": 5, "touch": 0.5, "phase": "down", "x": 1, "y": 1})",
         "\"touch\" must be a whole number"},
        {R"({"frame": 5, "touch": 0, "phase": "sideways", "x": 1, "y": 1})", "\"phase\""},
        {R"({"frame": 5, "call": "MenuController", "action": 5})", "\"action\" must be a string"},
        {R"({"frame": 5, "call": "MenuController", "action": "A", "arg": 1e39})", "\"arg\""},
        {R"({"frame": 5, "call": "MenuController", "action": "A", "arg": 4294967301})", "\"arg\""},
        {R"({"frame": 5, "text": ["a"]})", "\"text\" must be a string"},
        {R"({"frame": 5, "language": "spanish"})", "\"language\" must be a locale name"},
        {R"({"frame": 5, "language": 34})", "\"language\" must be a locale name"},
        {R"({"frame": 5, "language": ""})", "\"language\" must be a locale name"},
        // Frames and seconds out of range.
        {R"({"frame": 4294967301, "key": "Escape"})", "\"frame\" must be a whole number from 1"},
        {R"({"frame": 1.5, "key": "Escape"})", "\"frame\" must be a whole number"},
        {R"({"frame": 0, "key": "Escape"})", "\"frame\" must be a whole number"},
        {R"({"frame": -3, "key": "Escape"})", "\"frame\" must be a whole number"},
        {R"({"frame": "3", "key": "Escape"})", "\"frame\" must be a whole number"},
        {R"({"at": -0.5, "key": "Escape"})", "\"at\" must be a number of seconds"},
        {R"({"at": 1e300, "key": "Escape"})", "\"at\" must be a number of seconds"},
        // Dump names stay inside the dump folder.
        {R"({"frame": 5, "dump": "../x"})", "plain file name"},
        {R"({"frame": 5, "dump": "sub/x"})", "plain file name"},
        {R"({"frame": 5, "dump": "/tmp/x"})", "plain file name"},
        {R"({"frame": 5, "dump": "..\\x"})", "plain file name"},
        {R"({"frame": 5, "dump": ""})", "plain file name"},
        {R"({"frame": 5, "dump": 3})", "plain file name"},
        {R"({"frame": 5, "dump": "first"})", "already used"},
        {R"({"frame": 5, "dump": "final"})", "already used"},
    };
    const auto out = scratchDir("script");
    for (const Case& c : cases) {
        HeadlessOptions o;
        o.scene = "Menu";
        o.seconds = 0.2;
        // A folder inside the scratch folder that does not exist yet, so its mere presence
        // afterwards shows that a run got too far.
        o.out_dir = (out / "dumps").string();
        o.script =
            json::parse(std::string(R"({"events": [{"frame": 1, "dump": "first"}, )") + c.event + "]}");
        try {
            // Must throw. The next line is reached only if the script was accepted, and an
            // exception of another type than the one caught fails the test as well.
            runHeadless(o);
            ADD_FAILURE() << "ran: " << c.event;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("script events[1] "), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
        EXPECT_FALSE(std::filesystem::exists(out / "dumps"))
            << "nothing written before the refusal: " << c.event;
    }
    // Here the script as a whole has the wrong shape: no "events", "events" that is no array, a
    // script that is no object, and a key beside "events". No single event is to blame, so only
    // the refusal is checked.
    for (const char* script :
         {R"({"steps": []})", R"({"events": {}})", R"([])", R"({"events": [], "x": 1})"}) {
        HeadlessOptions o;
        o.scene = "Menu";
        o.script = json::parse(script);
        EXPECT_THROW(runHeadless(o), std::runtime_error) << script;
    }
    std::filesystem::remove_all(out);
}

// The dump folder is made before the first frame, or the run is refused, and a refused run
// leaves the player's store as it was: it is not even opened.
TEST(HeadlessRunnerTest, ARefusedRunLeavesTheStoreAlone) {
    const auto dir = scratchDir("outfile");
    // A plain file in the place of a folder: "file/dumps" cannot be created under it, whatever the
    // permissions are.
    std::ofstream(dir / "file") << "x";
    // Each name picks the one option that is wrong in that pass; the other two keep usable values,
    // so the refusal has a single cause.
    for (const char* bad : {"out", "bot", "script"}) {
        HeadlessOptions o;
        o.scene = "Menu";
        o.store_path = (dir / "prefs.db").string();
        // A preference to set gives the run something it would write, had it reached the store.
        o.prefs = json::parse(R"({"ints": {"RTX": 1}})");
        o.out_dir = std::string(bad) == "out" ? (dir / "file" / "dumps").string() : (dir / "dumps").string();
        if (std::string(bad) == "bot") o.bot = "nobody";
        // Frames count from 1, so frame 0 is refused.
        if (std::string(bad) == "script") o.script = json::parse(R"({"events": [{"frame": 0, "key": "Q"}]})");
        EXPECT_THROW(runHeadless(o), std::runtime_error) << bad;
        // The store file does not exist beforehand, so opening it at all would leave a trace here.
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db")) << bad;
    }
    std::filesystem::remove_all(dir);
}

// A dump every frame of a long run would fill the memory: each goes to its file as it is taken,
// with the sounds started since the one before, and the result holds none of them.
TEST(HeadlessRunnerTest, DumpsAreWrittenAsTakenAndNotKept) {
    const auto dir = scratchDir("stream");
    HeadlessOptions o;
    o.scene = "Endless";
    // 30 frames, enough for the 20 dumps below and the final one.
    o.seconds = 0.5;
    o.prefs = json::parse(R"({"ints": {"Tutorial_Endless": 1}, "strings": {"Mode": "Endless"}})");
    o.out_dir = dir.string();
    o.keep_dumps = false;
    json events = json::array();
    for (int frame = 1; frame <= 20; ++frame)
        events.push_back({{"frame", frame}, {"dump", "f" + std::to_string(frame)}});
    // Appended after the dumps although it belongs to frame 10: the frame decides when an event
    // comes, not its place in the list. The test does not rely on which dump holds the sound, only
    // on the total.
    events.push_back({{"frame", 10}, {"key", "Escape"}});
    o.script = {{"events", events}};
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.dumps.empty());
    int pause_sounds = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        std::ifstream in(dir / ("f" + std::to_string(frame) + ".json"));
        // Fatal, since parsing a file that was never written would throw and hide which frame was
        // missing.
        ASSERT_TRUE(in) << frame;
        const json dump = json::parse(in);
        EXPECT_EQ(dump["frame"], frame);
        // The comparison adds 1 for a match and 0 otherwise. A sound repeated in later dumps would
        // bring the total above 1.
        for (const json& s : dump["sounds"]) pause_sounds += s["clip"] == "Sound_pause";
    }
    EXPECT_EQ(pause_sounds, 1) << "each sound in the one dump after it started";
    EXPECT_TRUE(std::filesystem::exists(dir / "final.json"));
    std::filesystem::remove_all(dir);
}

// What the command line is given is checked at the edge: every refusal names the value and the
// option or file it came from, and nothing runs.
TEST(HeadlessRunnerTest, OutOfRangeArgumentsAreRefusedNamingTheValue) {
    const auto dir = scratchDir("args");
    // The stream is a temporary and closes at the end of its statement, so the text is complete on
    // disk before the tool reads it. The returned path goes straight into the command line.
    auto file = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::string headless = GOLAZOR_HEADLESS_BIN, shot = GOLAZOR_SCREENSHOT_BIN;
    struct Case {
        std::string bin, args, says;
    };
    // These go through the real programs, because reading numbers from text is part of what is
    // checked: "5s" has a valid beginning, "nan" and "inf" are read as numbers by the usual
    // functions, and 4294967296 is one more than a 32-bit seed can hold.
    const Case cases[] = {
        {headless, "--seconds 36000000", "--seconds \"36000000\": must be a number from 0 to 86400"},
        {headless, "--seconds 1e10", "--seconds \"1e10\""},
        {headless, "--seconds inf", "--seconds \"inf\""},
        {headless, "--seconds nan", "--seconds \"nan\""},
        {headless, "--seconds -5", "--seconds \"-5\""},
        {headless, "--seconds 5s", "--seconds \"5s\""},
        {headless, "--frame-time 1e-30", "--frame-time \"1e-30\": must be a number from 0.0001 to 1"},
        {headless, "--frame-time 0", "--frame-time \"0\""},
        {headless, "--seed -1", "--seed \"-1\": must be a whole number from 0 to 4294967295"},
        {headless, "--seed 4294967296", "--seed \"4294967296\""},
        {headless, "--seed 1.5", "--seed \"1.5\""},
        {headless, "--seed x", "--seed \"x\""},
        {headless, "--prefs " + file("list.json", "[]"), "list.json: preferences"},
        {headless, "--prefs " + file("null.json", "null"), "null.json: preferences"},
        {headless, "--prefs " + file("huge.json", R"({"floats": {"A": 1e999}})"),
         "--prefs " + (dir / "huge.json").string()},
        {headless, "--prefs " + file("type.json", R"({"ints": {"A": "x"}})"),
         "type.json: preferences: key \"A\""},
        {headless,
         "--script " +
             file("late.json",
                  R"({"events": [{"frame": 1, "dump": "a"}, {"frame": 2, "key": "Q", "down": 1}]})"),
         "late.json: script events[1] \"down\""},
        {shot, "--seconds inf", "--seconds \"inf\""},
        {shot, "--width 0", "--width \"0\""},
        {shot, "--height 99999999999", "--height \"99999999999\""},
        {shot, "--render-scale 2", "--render-scale \"2\""},
        {shot, "--seed abc", "--seed \"abc\""},
        {shot, "--prefs " + file("list2.json", "[1]"), "list2.json: preferences"},
    };
    for (const Case& c : cases) {
        // popen hands over standard output only; joining standard error to it lets the message be
        // found whichever of the two it is written to.
        const std::string command =
            c.bin + " --scene Menu --out " + (dir / "dumps").string() + " " + c.args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        const int status = ::pclose(pipe);
        // The code is compared with 2 and not merely with "not 0": a crash, or the shell's 127 for
        // a program it cannot find, must not pass for a refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args << "\n" << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.args << "\n" << output;
        EXPECT_FALSE(std::filesystem::exists(dir / "dumps")) << c.args;
    }
    std::filesystem::remove_all(dir);
}

// The same checks when a program hands the runner its options itself.
TEST(HeadlessRunnerTest, OutOfRangeOptionsAreRefused) {
    struct Case {
        double seconds;
        float frame_time;
        json prefs;
    };
    // Each row has one bad value among good ones. NaN is false in every ordered comparison, so a
    // range check that only asks whether a value is too small or too large would let it through.
    // The last row is a JSON null, which is different from the empty object the other rows use.
    const Case cases[] = {
        {36000000.0, 1.0f / 60.0f, json::object()},   {-5.0, 1.0f / 60.0f, json::object()},
        {std::nan(""), 1.0f / 60.0f, json::object()}, {1.0, 1e-30f, json::object()},
        {1.0, 1.0f / 60.0f, json::array()},           {1.0, 1.0f / 60.0f, json()},
    };
    for (const Case& c : cases) {
        HeadlessOptions o;
        o.scene = "Menu";
        o.seconds = c.seconds;
        o.frame_time = c.frame_time;
        o.prefs = c.prefs;
        EXPECT_THROW(runHeadless(o), std::runtime_error)
            << c.seconds << " " << c.frame_time << " " << c.prefs;
    }
}

// The first three events fail when they are due: no such object, no such action, and an argument
// of the wrong kind. The last two lie past the end. All five are well formed, so the check before
// the first frame lets them pass.
TEST(HeadlessRunnerTest, ScriptStepsOnMissingObjectsAndPastTheEndAreLoggedAndTheRunGoesOn) {
    HeadlessOptions o;
    o.scene = "Menu";
    o.seconds = 0.2;
    o.script = json::parse(R"({"events": [
        {"frame": 2, "press": "NoSuchButton"},
        {"frame": 3, "call": "MenuController", "action": "NoSuchAction"},
        {"frame": 4, "call": "MenuController", "action": "ButtonRTX", "arg": "text"},
        {"frame": 13, "press": "ButtonConfig"},
        {"at": 0.5, "dump": "late"}
    ]})");
    const HeadlessResult r = runHeadless(o);
    ASSERT_TRUE(r.ok);
    // 0.2 s at 60 frames a second. Event 13 is thus the first frame too late, and 0.5 s would be
    // frame 30.
    EXPECT_EQ(r.frames, 12);
    std::vector<std::string> script_lines;
    for (const std::string& line : r.log)
        if (line.rfind("Script:", 0) == 0) script_lines.push_back(line);
    ASSERT_EQ(script_lines.size(), 5u);
    EXPECT_EQ(script_lines[3], "Script: events[3] never came: the run ended after frame 12");
    EXPECT_EQ(script_lines[4], "Script: events[4] never came: the run ended after frame 12");
}

// The store outlives the program: a setting chosen in one run of the real binary is there in the next.
TEST(HeadlessRunnerTest, PreferencesSurviveARestartOfTheProgram) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("golazor_runner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "prefs.db").string();
    const std::string script = (dir / "press.json").string();
    // 0.1 s is 6 frames, so the press at frame 3 falls within the first run.
    std::ofstream(script) << R"({"events": [{"frame": 3, "press": "ButtonRTX1"}]})";
    const std::string bin = GOLAZOR_HEADLESS_BIN;
    const std::string first =
        bin + " --scene Config --seconds 0.1 --store " + store + " --script " + script + " >/dev/null";
    ASSERT_EQ(std::system(first.c_str()), 0);
    // The second run gets the same store but neither a script nor preferences, so the setting can
    // come from the store alone.
    const std::string second =
        bin + " --scene Config --seconds 0.05 --store " + store + " --out " + dir.string() + " >/dev/null";
    ASSERT_EQ(std::system(second.c_str()), 0);
    std::ifstream in(dir / "final.json");
    const json dump = json::parse(in);
    // The stored number shows that the preference was kept; the label on the next line shows that
    // the scene also read it and drew the button accordingly.
    EXPECT_EQ(dump["prefs"]["ints"]["RTX"], 1);
    EXPECT_EQ(objectAt(dump, "ButtonRTX1/Text")["label"], "\u2738ON\u2738");
    std::filesystem::remove_all(dir);
}

// Takes the events as the inside of a JSON array: separated by commas, without the brackets and
// without a comma at the end. The run has 12 frames, so events must come no later than frame 12.
HeadlessOptions dumpShowRun(const char* events) {
    HeadlessOptions o;
    o.scene = "DumpShow";
    o.scene_dir = GOLAZOR_TEST_FIXTURES "/scenes";
    o.seconds = 0.2;
    o.script = json::parse(std::string(R"({"events": [)") + events + "]}");
    return o;
}

// A bug report needs to see what the player saw and heard and what the game asked of the device:
// each part of a dump on a scene that has one of each, across three dumps.
TEST(HeadlessDumpTest, DumpsShowWhatABugReportNeeds) {
    // Events of one frame take effect in the order of the list. The calls of frame 2 stand before
    // its dump for that reason, and "first" already shows what they did.
    const HeadlessResult r = runHeadless(dumpShowRun(R"(
        {"frame": 2, "call": "Director", "action": "PlayMusic"},
        {"frame": 2, "call": "Director", "action": "Kick"},
        {"frame": 2, "call": "Director", "action": "Buzz"},
        {"frame": 2, "call": "Director", "action": "Buzz"},
        {"frame": 2, "call": "Director", "action": "Link"},
        {"frame": 2, "call": "Director", "action": "Share"},
        {"frame": 2, "call": "Director", "action": "Focus"},
        {"frame": 2, "call": "Director", "action": "Throw"},
        {"frame": 2, "dump": "first"},
        {"frame": 3, "call": "Director", "action": "PauseMusic"},
        {"frame": 3, "call": "Director", "action": "DropDoomed"},
        {"frame": 3, "call": "Director", "action": "PassOn"},
        {"frame": 4, "dump": "paused"},
        {"frame": 5, "call": "Director", "action": "PlayMusic"},
        {"frame": 9, "call": "Director", "action": "StopMusic"},
        {"frame": 9, "dump": "stopped"})"));
    ASSERT_TRUE(r.ok);
    const json& first = dumpNamed(r, "first");

    const json& director = objectAt(first, "Director")["controllers"][0];
    EXPECT_EQ(director["type"], "DumpShowController");
    EXPECT_EQ(director["enabled"], true);
    // A copy, because the dump is const and one number is rounded before the comparison.
    json values = director["values"];
    // The angle is worked out from a quaternion and may miss 45 by a last bit, while the JSON
    // comparison below is exact. Three decimals are enough to hide that.
    values["turn"][1] = std::round(values["turn"][1].get<double>() * 1000.0) / 1000.0;
    EXPECT_EQ(values, json::parse(R"({"count": 3, "speed": 0.5, "armed": true, "title": "Gol",
        "offset": [1.0, 2.0, 3.0], "turn": [0.0, 45.0, 0.0], "target": "Rig/Arm",
        "caption": "Panel/Hint/Cap", "doomed": "Panel/Doomed", "spare": null, "spots": ["Rig", "Panel/Go"],
        "piece": "DumpPiece", "on_go": "DriftTimeController.SetTimeScale on 'Clock'"})"));
    EXPECT_EQ(objectAt(first, "Panel/Hint")["controllers"][0]["values"]["keys_spanish"], "Espacio");
    EXPECT_FALSE(objectAt(first, "Panel/Badge").contains("controllers")) << "only objects with controllers";

    const json& arm = objectAt(first, "Rig/Arm");
    EXPECT_EQ(arm["local_position"], json::parse("[1.0, 0.0, 0.0]"));
    EXPECT_EQ(arm["local_scale"], json::parse("[0.5, 1.0, 1.0]"));
    // The arm is turned 10 degrees in its parent and 100 in the world, so the rig adds 90. A dump
    // that wrote the same rotation twice would fail one of the two lines.
    EXPECT_NEAR(arm["local_rotation"][1].get<double>(), 10.0, 1e-3);
    EXPECT_NEAR(arm["rotation"][1].get<double>(), 100.0, 1e-3);
    EXPECT_NEAR(arm["position"][1].get<double>(), 2.0, 1e-4);
    // The arm sits 1 unit along the rig's x and the rig's scale is 2, which makes 2 units. The
    // rig's quarter turn lays them along the world's z, so z is 3 plus or minus 2; the absolute
    // value leaves the side open.
    EXPECT_NEAR(std::abs(arm["position"][2].get<double>() - 3.0), 2.0, 1e-4) << "two units along the rig's x";
    // The local scale [0.5, 1, 1] times the rig's 2.
    EXPECT_EQ(arm["scale"], json::parse("[1.0, 2.0, 2.0]"));
    EXPECT_EQ(objectAt(first, "Panel/Badge")["sprite"], "heart_full");
    // A row that should be highlighted, a text too small, a ball that flies off too fast.
    const json& title = objectAt(first, "Panel/Title");
    EXPECT_EQ(title["label"], "Gol");
    EXPECT_EQ(title["label_color"], json::parse("[1.0, 0.5, 0.0, 1.0]"));
    EXPECT_EQ(title["font_size"], 48.0);
    EXPECT_EQ(objectAt(first, "Panel/Hint/Cap")["font_size"], 36.0)
        << "a label's own size when the scene gives none";
    EXPECT_EQ(
        objectAt(first, "Crate")["rigid_body"],
        json::parse(R"({"velocity": [1.0, 2.0, -3.0], "angular_velocity": [0.0, 4.0, 0.0], "mass": 2.5})"));
    EXPECT_FALSE(objectAt(first, "Rig").contains("rigid_body")) << "only objects with a body";

    EXPECT_EQ(first["focused"], "Panel/Go");
    EXPECT_EQ(first["language"], "en");
    EXPECT_EQ(first["camera"], json::parse(R"({"object": "Camera", "bloom": 2.0, "vignette": 0.25,
        "lens_distortion": null, "chromatic_aberration": null, "image_pass": false})"));
    EXPECT_EQ(
        objectAt(first, "Music")["sound"],
        json::parse(R"({"clip": "Music", "playing": true, "paused": false, "volume": 0.5, "pitch": 1.25})"));
    // The music and the kick, both started in frame 2 ahead of this dump.
    EXPECT_EQ(first["sounds"].size(), 2u);
    EXPECT_EQ(first["sound_stops"], json::array());
    EXPECT_EQ(first["vibrations"], 2);
    EXPECT_EQ(first["opened_urls"], json::parse(R"(["https://example.org/golazor"])"));
    EXPECT_EQ(first["shared_texts"], json::parse(R"(["Gol!"])"));

    // What the device was asked before the last dump is not written again; a destroyed reference is null.
    const json& paused = dumpNamed(r, "paused");
    // Both flags are needed: "playing" is false for a paused sound and for a stopped one, and
    // "paused" tells them apart. The "stopped" dump below has both false.
    EXPECT_EQ(objectAt(paused, "Music")["sound"]["playing"], false);
    EXPECT_EQ(objectAt(paused, "Music")["sound"]["paused"], true);
    EXPECT_EQ(paused["sound_stops"], json::array()) << "a pause is no stop";
    EXPECT_EQ(paused["vibrations"], 0);
    EXPECT_EQ(paused["opened_urls"], json::array());
    EXPECT_EQ(paused["shared_texts"], json::array());
    EXPECT_TRUE(objectAt(paused, "Director")["controllers"][0]["values"]["doomed"].is_null());
    EXPECT_EQ(paused["camera"]["image_pass"], true);

    // The stop is listed, and the short kick that ran out by itself is not.
    const json& stopped = dumpNamed(r, "stopped");
    // Fatal, since the first entry is read next. The kick of frame 2 is over by frame 9 and must
    // not appear as a second entry.
    ASSERT_EQ(stopped["sound_stops"].size(), 1u) << stopped["sound_stops"];
    EXPECT_EQ(stopped["sound_stops"][0]["object"], "Music");
    EXPECT_EQ(stopped["sound_stops"][0]["clip"], "Music");
    // The first frame stands at time 0, so a stop in frame 9 comes after 8 whole frames, at 8/60
    // s.
    EXPECT_NEAR(stopped["sound_stops"][0]["at"].get<double>(), 8.0 / 60.0, 1e-4);
    EXPECT_EQ(objectAt(stopped, "Music")["sound"]["playing"], false);
    EXPECT_EQ(objectAt(stopped, "Music")["sound"]["paused"], false);
    // The stop was reported in "stopped" and must not come back in the next dump.
    EXPECT_EQ(dumpNamed(r, "final")["sound_stops"], json::array());
}

// A report from a phone in another language: the script switches mid-run, and the next text the
// game writes is in that language.
TEST(HeadlessDumpTest, AScriptSwitchesTheLanguageMidRun) {
    // The language event and the dump share frame 4, so the caption has to be rewritten within
    // that frame. The region and encoding in "es_AR.UTF-8" are dropped: the dump gives plain "es".
    // Going back to "en" shows that the switch works both ways.
    const HeadlessResult r = runHeadless(dumpShowRun(R"(
        {"frame": 3, "dump": "english"},
        {"frame": 4, "language": "es_AR.UTF-8"},
        {"frame": 4, "dump": "spanish"},
        {"frame": 6, "language": "en"},
        {"frame": 6, "dump": "english_again"})"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(test::labelIn(dumpNamed(r, "english"), "Panel/Hint/Cap"), "Space");
    EXPECT_EQ(test::labelIn(dumpNamed(r, "spanish"), "Panel/Hint/Cap"), "Espacio");
    EXPECT_EQ(dumpNamed(r, "spanish")["language"], "es");
    EXPECT_EQ(test::labelIn(dumpNamed(r, "english_again"), "Panel/Hint/Cap"), "Space");
}

// A field a dump cannot show would hide part of a controller from every bug report.
TEST(HeadlessDumpTest, EveryControllerFieldIsWrittenInDumps) {
    int controllers = 0;
    // Goes through all registered types and not a list kept here, so a newly registered controller
    // is covered without touching this test.
    for (const auto& type : TypeRegistry::instance().types()) {
        // The instance is made only to learn whether the type is a controller. It is never put
        // into a scene and goes away at the end of the pass.
        const std::unique_ptr<Component> made = type->create();
        if (!dynamic_cast<Controller*>(made.get())) continue;
        ++controllers;
        // A field without a getter is one a dump could not write. The message names type and
        // field, and the loop goes on to report the others.
        for (const FieldInfo& f : type->fields) EXPECT_TRUE(f.get) << type->name << "." << f.name;
    }
    // Keeps the test from passing on an empty or nearly empty registry, where the loop would have
    // nothing to check. The three controllers registered above are part of the count.
    EXPECT_GT(controllers, 20);
}

}  // namespace
}  // namespace golazor::test
