// The synthesised sounds, the mixer that plays them at any pitch, and the recorder tests rely on.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/sound_source.h"
#include "platform/audio/synth.h"
#include "platform/data/scene_library.h"
#include "tests/support/test_engine.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// One 16-bit step of a stored clip.
constexpr float kStep = 1.0f / 32767.0f;

float peak(const std::vector<float>& samples) {
    float p = 0.0f;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
}

float peak(const Clip& clip) {
    float p = 0.0f;
    for (size_t i = 0; i < clip.samples.size(); ++i) p = std::max(p, std::abs(clip.sample(i)));
    return p;
}

TEST(AudioTest, RecipesGiveTheirLengthAndTheSameSamplesEveryTime) {
    SoundRecipe r =
        soundRecipeFromJson(json{{"wave", "noise"}, {"attack", 0.1}, {"sustain", 0.2}, {"decay", 0.3}});
    const std::vector<float> a = synthesize(r, 1000);
    EXPECT_EQ(a.size(), 600u);
    EXPECT_EQ(a, synthesize(r, 1000));
    EXPECT_LE(peak(a), 1.0f);
    EXPECT_GT(peak(a), 0.1f);

    // A falling pitch stops at its floor.
    r = soundRecipeFromJson(
        json{{"frequency", 400}, {"slide", -1.0}, {"min_frequency", 200}, {"sustain", 5.0}, {"decay", 0}});
    EXPECT_NEAR(static_cast<float>(synthesize(r, 1000).size()), 1000.0f, 2.0f);

    EXPECT_THROW(soundRecipeFromJson(json{{"wave", "organ"}}), std::runtime_error);
    EXPECT_THROW(soundRecipeFromJson(json{{"volume", "loud"}}), std::runtime_error);
}

TEST(AudioTest, TunesLastTheirStepsAndNotesHaveTheirPitch) {
    EXPECT_FLOAT_EQ(noteFrequency("A4"), 440.0f);
    EXPECT_NEAR(noteFrequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(noteFrequency("F#3"), 185.0f, 0.01f);
    EXPECT_NEAR(noteFrequency("Bb2"), 116.54f, 0.01f);
    EXPECT_EQ(noteFrequency("."), 0.0f);
    EXPECT_EQ(noteFrequency("H2"), 0.0f);

    const MusicRecipe m =
        musicRecipeFromJson(json{{"tempo", 120}, {"tracks", {{{"notes", "C4 - . E4"}}, {{"notes", "C2"}}}}});
    EXPECT_EQ(synthesize(m, 1000).size(), 2000u) << "four steps of half a second";
}

// The ends and the middle of the range come back exactly; beyond the range clamps, NaN is silence,
// and everything else rounds to the nearest step, halves away from zero.
TEST(AudioTest, ClipSamplesRoundToTheNearestStepAndClampAtTheEnds) {
    struct Case {
        float value;
        int16_t step;
    };
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 32767},
        {-1.0f, -32767},
        {1.5f, 32767},
        {-7.0f, -32767},
        {INFINITY, 32767},
        {-INFINITY, -32767},
        {NAN, 0},
        {0.5f, 16384},
        {-0.5f, -16384},
        {0.49f * kStep, 0},
        {0.51f * kStep, 1},
        {-0.51f * kStep, -1},
        {1.0f - 0.4f * kStep, 32767},
        {1.0f - 0.6f * kStep, 32766},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toPcm16(c.value), c.step) << c.value;
        if (std::isfinite(c.value) && std::abs(c.value) <= 1.0f) {
            EXPECT_NEAR(fromPcm16(toPcm16(c.value)), c.value, 0.5f * kStep) << c.value;
        }
    }
    EXPECT_EQ(fromPcm16(32767), 1.0f);
    EXPECT_EQ(fromPcm16(-32767), -1.0f);

    Clip clip;
    clip.store({0.25f, -2.0f, 1.0f});
    EXPECT_EQ(clip.samples, (std::vector<int16_t>{8192, -32767, 32767}));
    EXPECT_NEAR(clip.sample(0), 0.25f, 0.5f * kStep);
}

TEST(AudioTest, MixerPlaysPitchAsRateAtItsVolume) {
    auto clip = std::make_shared<Clip>();
    clip->sample_rate = 100;
    clip->store(std::vector<float>(100, 0.5f));
    SoftMixer mixer(100);
    const int a = 0, b = 0;
    mixer.play(&a, clip, 1.0f, 2.0f, false);
    mixer.play(&b, clip, 0.5f, 1.0f, true);

    // At double speed the one-second clip ends after half a second.
    std::vector<float> out(2 * 60, 0.0f);
    mixer.mix(out.data(), 45);
    EXPECT_NEAR(out[0], 0.75f, kStep);
    EXPECT_TRUE(mixer.playing(&a));
    mixer.mix(out.data(), 10);
    EXPECT_FALSE(mixer.playing(&a));

    // A loop goes on for ever; pitch and volume change while it plays.
    mixer.set(&b, 0.0f, 0.7f);
    std::vector<float> silent(2 * 500, 0.0f);
    mixer.mix(silent.data(), 500);
    EXPECT_TRUE(mixer.playing(&b));
    EXPECT_EQ(peak(silent), 0.0f);
    mixer.stop(&b);
    EXPECT_EQ(mixer.voiceCount(), 0);
}

// At half rate every other output frame falls halfway between two samples. The last one leans
// towards silence, or towards the first sample when the clip loops round.
TEST(AudioTest, MixerInterpolatesBetweenSamplesAndAcrossTheLoop) {
    auto clip = std::make_shared<Clip>();
    clip->sample_rate = 4;
    clip->store({0.25f, 1.0f, -1.0f, 0.5f});
    const struct {
        bool loop;
        std::vector<float> frames;
    } cases[] = {
        {false, {0.25f, 0.625f, 1.0f, 0.0f, -1.0f, -0.25f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {true, {0.25f, 0.625f, 1.0f, 0.0f, -1.0f, -0.25f, 0.5f, 0.375f, 0.25f, 0.625f}},
    };
    for (const auto& c : cases) {
        SoftMixer mixer(8);
        const int key = 0;
        mixer.play(&key, clip, 1.0f, 1.0f, c.loop);
        std::vector<float> out(2 * c.frames.size(), 0.0f);
        mixer.mix(out.data(), static_cast<int>(c.frames.size()));
        for (size_t f = 0; f < c.frames.size(); ++f) {
            EXPECT_NEAR(out[2 * f], c.frames[f], kStep) << "loop " << c.loop << ", frame " << f;
            EXPECT_EQ(out[2 * f + 1], out[2 * f]);
        }
        EXPECT_EQ(mixer.playing(&key), c.loop);
    }
}

// Every sound object of the game's scenes has a recipe of its own, and each one sounds.
TEST(AudioTest, EverySoundOfTheScenesHasARecipeThatSounds) {
    SoundBank bank(SoundBank::defaultPath(), 8000);
    TestEngine t;
    std::set<std::string> names = {"Music_Classic", "Music_Endless", "Music_Inferno"};
    for (const char* scene : {"Menu", "Config", "Classic", "Endless", "Inferno", "Stats", "Ranking"}) {
        std::unique_ptr<Scene> s = t.engine.library().loadOrThrow(scene);
        for (const auto& object : s->objects())
            if (auto* source = object->tryGet<SoundSource>()) names.insert(source->clipName());
    }
    for (int i = 1; i <= 6; ++i) names.insert("Sound_ok" + std::to_string(i));
    for (const char* n :
         {"Sound_goal", "Sound_kick1", "Sound_kick2", "Sound_kick3", "Sound_hurt1", "Sound_hurt2",
          "Sound_explode1", "Sound_heart", "Sound_click", "Sound_error", "Sound_arbitro"})
        names.insert(n);
    for (const std::string& name : names) {
        EXPECT_TRUE(bank.has(name)) << name;
        EXPECT_GT(peak(*bank.clip(name)), 0.05f) << name;
    }
    EXPECT_EQ(bank.clipFor("Music", "Inferno")->name, "Music_Inferno");
    EXPECT_EQ(bank.clipFor("Sound_goal", "Classic")->name, "Sound_goal");
    EXPECT_EQ(bank.clip("Sound_goal"), bank.clip("Sound_goal")) << "made once, then kept";
}

// A scene whose tune is the menu's, written again under its own name, plays the menu's clip; a
// recipe that differs in one value is a sound of its own.
TEST(AudioTest, NamesWithTheSameRecipeShareOneClip) {
    const json tune = {{"tempo", 240}, {"tracks", {{{"wave", "square"}, {"notes", "C4 - E4"}}}}};
    json slower = tune;
    slower["tempo"] = 120;
    SoundBank bank(json{{"Music", tune}, {"Music_Classic", tune}, {"Music_Endless", slower}}, 8000);
    const std::shared_ptr<const Clip> menu = bank.clip("Music");
    EXPECT_EQ(bank.clipFor("Music", "Classic"), menu);
    EXPECT_NE(bank.clipFor("Music", "Endless"), menu);
    EXPECT_EQ(bank.clipFor("Music", "Endless")->samples.size(), 2 * menu->samples.size());
}

TEST(AudioTest, HeadlessBackendRecordsPlaysAndEndsClipsByTheirLengthAndPitch) {
    TestEngine t;
    t.engine.library().addScene(
        "Sounds",
        json{{"objects",
              {{{"name", "Sound_goal"}, {"components", {{{"type", "SoundSource"}, {"length", 1.0}}}}},
               {{"name", "Music"},
                {"components", {{{"type", "SoundSource"}, {"loop", true}, {"play_on_start", true}}}}}}}});
    ASSERT_TRUE(t.engine.start("Sounds"));
    SoundSource& goal = t.scene().find("Sound_goal").get<SoundSource>();
    SoundSource& music = t.scene().find("Music").get<SoundSource>();
    EXPECT_TRUE(music.isPlaying());

    goal.setPitch(2.0f);
    goal.play();
    EXPECT_EQ(t.audio.count("Sound_goal"), 1);
    t.frames(25);
    EXPECT_TRUE(goal.isPlaying());
    t.frames(6);
    EXPECT_FALSE(goal.isPlaying()) << "a one-second clip at pitch 2 lasts half a second";

    music.pause();
    EXPECT_FALSE(music.isPlaying());
    music.play();
    EXPECT_EQ(t.audio.count("Music"), 2);
    t.frames(600);
    EXPECT_TRUE(music.isPlaying());
}

}  // namespace
}  // namespace golazor::test
