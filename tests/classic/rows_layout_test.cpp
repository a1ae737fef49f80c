// The defender row's layouts and slide, and the two reactive figures: the hittable enemy body and
// the referee. Small scenes without physics; contacts are handed over as the physics step would.

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "classic/arbitro_controller.h"
#include "classic/enemy_hit_controller.h"
#include "classic/enemy_row_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "tests/platform/engine_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// Builds little scenes from JSON and checks the row and the two figures by their effects:
// positions, active flags, tags, animator parameters and sound counts. `named`, `trigger` and
// `sound` make the objects, and `rowScene` and `figures` assemble them. `Bare` loads such a scene
// and runs one frame, so a test's own steps begin after the controllers have started. From there a
// test advances time, calls a controller directly or hands over a contact with `touch`. Every test
// builds its own rig, so no position, tag or sound count carries over.
constexpr float kStep = 0.02f;

// Components and children default to empty arrays, so each object has both keys and a scene can
// index into them afterwards, as `figures` does with the player's first child.
json named(const std::string& name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

json trigger(const std::string& name) {
    return named(name, json::array({{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}}}));
}

// One second is longer than the few 0.02 s steps a referee test runs, so a whistle does not run
// out by itself between two checks.
json sound(const std::string& name) {
    return named(name, json::array({{{"type", "SoundSource"}, {"length", 1.0f}}}));
}

struct Bare : EngineHarness {
    explicit Bare(json objects) {
        start("Classic", sceneOf(std::move(objects)));
        frames(1, kStep);
    }
    // Throws with the path in the message rather than dereferencing null, so a misspelt path fails
    // its own test and the rest of the run goes on.
    SceneObject& obj(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("no '" + path + "' in the test scene");
        return *found;
    }
    void steps(int n) { frames(n, kStep); }
    // Only the receiver is told, and the two objects need not overlap. The receiver needs no
    // collider ("Enem_row" has none), but the other object must have one, since it is what gets
    // handed over.
    void touch(const std::string& receiver, const std::string& other) {
        engine.deliverTriggerEntered(obj(receiver), obj(other).get<Collider>());
    }
};

// ---- The row ----

// Teammate's local x per layout, both ends included.
constexpr std::array<std::array<float, 2>, 4> kFriendRange{
    {{-0.51f, 0.0f}, {-0.28f, 0.38f}, {-0.38f, 1.29f}, {1.61f, 2.04f}}};

// The five corridors share one name, so the layout test reaches them by child index; a path such
// as "Pasillos/Pasillo" yields a single one. The order of both lists matters, because a layout
// number picks its place and its corridors by index.
json rowScene() {
    json places = json::array();
    json corridors = json::array();
    for (int i = 0; i < 5; ++i) {
        places.push_back(named("Enem" + std::to_string(i + 1)));
        corridors.push_back(trigger("Pasillo"));
    }
    json friend_hit = named("Friend_hit");
    // The y and z are what every layout has to keep. The scale starts at 2 so that its reset to 1
    // can be seen.
    friend_hit["position"] = {0.3, 0.25, 9.0};
    friend_hit["scale"] = {2.0, 2.0, 2.0};
    return json::array({named("Enem_row", {{{"type", "EnemyRowController"}, {"speed", 2.0f}}}, places),
                        named("Pasillos", json::array(), corridors), friend_hit, trigger("Cube_start"),
                        trigger("Cube_end")});
}

struct Row : Bare {
    Row() : Bare(rowScene()) {}
    EnemyRowController& row() { return obj("Enem_row").get<EnemyRowController>(); }
};

TEST(RowsLayout, NeverRepeatsAndDrawsTheOtherThreeEvenly) {
    Row r;
    int counts[4][4] = {};
    int previous = r.row().obstacle_index;
    constexpr int kDraws = 6000;
    for (int i = 0; i < kDraws; ++i) {
        r.row().Randomize();
        const int now = r.row().obstacle_index;
        ASSERT_NE(now, previous);
        ASSERT_GE(now, 0);
        ASSERT_LT(now, 4);
        // Counted per transition, from the layout left to the layout drawn: overall totals could
        // come out even while one layout still favoured a particular successor.
        ++counts[previous][now];
        previous = now;
    }
    for (int from = 0; from < 4; ++from) {
        const int total = counts[from][0] + counts[from][1] + counts[from][2] + counts[from][3];
        for (int to = 0; to < 4; ++to) {
            if (to == from) continue;
            // Of 6000 draws about 1500 leave each layout, so a share of 1/3 has a standard
            // deviation near 0.012 and the tolerance spans about four of them. The cast keeps this
            // from being an integer division.
            EXPECT_NEAR(static_cast<float>(counts[from][to]) / total, 1.0f / 3.0f, 0.05f)
                << from << "->" << to;
        }
    }
}

// Each layout leaves its own place empty and removes the two corridors at that gap; the
// teammate lands in the layout's range with its start y and z and its scale back to 1.
TEST(RowsLayout, FourDefendersThreeCorridorsAndTheTeammateInRange) {
    Row r;
    SceneObject& row = r.obj("Enem_row");
    SceneObject& corridors = r.obj("Pasillos");
    SceneObject& mate = r.obj("Friend_hit");
    bool seen[4] = {};
    for (int i = 0; i < 400; ++i) {
        // A defender switched off by the last layout must come back.
        r.row().Randomize();
        const int layout = r.row().obstacle_index;
        seen[layout] = true;
        // Layout 2, for example, empties place 3 and switches off corridors 2 and 3, leaving
        // corridors 0, 1 and 4. Place 0 is never the gap, as layouts 0 to 3 empty places 1 to 4.
        for (int place = 0; place < 5; ++place)
            ASSERT_EQ(row.child(place).activeSelf(), place != layout + 1)
                << "layout " << layout << " place " << place;
        for (int c = 0; c < 5; ++c)
            ASSERT_EQ(corridors.child(c).activeSelf(), c != layout && c != layout + 1) << "layout " << layout;
        const glm::vec3 at = mate.localPosition();
        ASSERT_GE(at.x, kFriendRange[layout][0]);
        ASSERT_LE(at.x, kFriendRange[layout][1]);
        ASSERT_FLOAT_EQ(at.y, 0.25f);
        ASSERT_FLOAT_EQ(at.z, 9.0f);
        ASSERT_EQ(mate.localScale(), glm::vec3(1.0f));
    }
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(RowsLayout, RandomizeStartsTheSlide) {
    Row r;
    // The row already slides after start-up, so the flag is cleared first; otherwise the check
    // would pass even if `Randomize` left it alone.
    r.row().active = false;
    r.row().Randomize();
    EXPECT_TRUE(r.row().active);
}

// Two units per second towards +x until "Cube_end", then back; a stopped row stays.
TEST(RowsSlide, SlidesAtItsSpeedAndTurnsOnlyAtTheMarkers) {
    Row r;
    SceneObject& row = r.obj("Enem_row");
    const float x0 = row.position().x;
    // 50 steps of 0.02 s make one second, hence 2 units; each run of 25 steps below is worth 1
    // unit.
    r.steps(50);
    EXPECT_NEAR(row.position().x, x0 + 2.0f, 1e-4f);
    // A corridor is a trigger too, but no marker: this contact must leave the direction alone, and
    // only the next one turns the row.
    r.touch("Enem_row", "Pasillos/Pasillo");
    r.touch("Enem_row", "Cube_end");
    r.steps(25);
    EXPECT_NEAR(row.position().x, x0 + 1.0f, 1e-4f);
    // The row is already heading back, so the same marker must not turn it again. If each contact
    // simply flipped the direction, it would end at x0 + 2 instead of x0.
    r.touch("Enem_row", "Cube_end");
    r.steps(25);
    EXPECT_NEAR(row.position().x, x0, 1e-4f);
    // Turned towards +x and then stopped: the direction has to survive the pause, which the last
    // check shows by ending at x0 + 1.
    r.touch("Enem_row", "Cube_start");
    r.row().active = false;
    r.steps(25);
    EXPECT_NEAR(row.position().x, x0, 1e-4f);
    r.row().active = true;
    r.steps(25);
    EXPECT_NEAR(row.position().x, x0 + 1.0f, 1e-4f);
}

// ---- The enemy body and the referee ----

json figures(bool follow) {
    json player = named("Player", json::array(), {trigger("Ball")});
    player["position"] = {1.5, 0.0, 0.0};
    player["children"][0]["name"] = "Ball";
    json arbitro =
        named("Arbitro", {{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}},
                          {{"type", "Animator"}},
                          {{"type", "ArbitroController"}, {"anim", "Arbitro"}, {"is_follow", follow}}});
    // An x away from the player's 1.5 makes following visible, and z = 10 keeps the referee out of
    // the whistle band until a test moves it there.
    arbitro["position"] = {-1.0, 0.0, 10.0};
    json enemy =
        named("Enem_hit", {{{"type", "Animator"}}, {{"type", "EnemyHitController"}, {"anim", "Enem_hit"}}});
    // It has the same name as the ball under "Player" and differs by its place in the hierarchy,
    // so a controller cannot tell the two apart by name.
    json loose = trigger("Ball");
    loose["position"] = {0.0, 0.0, 30.0};
    return json::array({player, arbitro, enemy, loose, trigger("Start"), sound("Sound_arbitro"),
                        sound("Sound_hit"), sound("Sound_death")});
}

struct Figures : Bare {
    explicit Figures(bool follow = true) : Bare(figures(follow)) {}
    SceneObject& referee() { return obj("Arbitro"); }
    Animator& refereeAnim() { return referee().get<Animator>(); }
    // The free ball hangs at the top of the scene; the other one is at the player's feet.
    void freeBall(const std::string& receiver) { touch(receiver, "/Ball"); }
    void footBall(const std::string& receiver) { touch(receiver, "Player/Ball"); }
};

TEST(RowsReferee, FollowsThePlayerAndWhistlesOnceInsideTheBand) {
    Figures f;
    SceneObject& ref = f.referee();
    // The rig's first frame has already moved the referee from -1 to the player's x.
    EXPECT_FLOAT_EQ(ref.position().x, 1.5f);
    // The band's ends do not count.
    for (float z : {4.0f, 3.0f}) {
        ref.setPosition({ref.position().x, 0.0f, z});
        f.steps(1);
        EXPECT_FALSE(f.refereeAnim().GetBool("Arbitro")) << z;
    }
    ref.setPosition({ref.position().x, 0.0f, 3.5f});
    f.steps(1);
    EXPECT_TRUE(f.refereeAnim().GetBool("Arbitro"));
    EXPECT_EQ(f.audio.count("Sound_arbitro"), 1);
    // Having whistled it stops following, and does not whistle again in this pass.
    f.obj("Player").setPosition({-2.0f, 0.0f, 0.0f});
    // Still inside the band, so a second whistle would show in the count.
    ref.setPosition({ref.position().x, 0.0f, 3.6f});
    f.steps(2);
    EXPECT_FLOAT_EQ(ref.position().x, 1.5f);
    EXPECT_EQ(f.audio.count("Sound_arbitro"), 1);
    // "Start" re-arms it.
    ref.setTag("Untagged");
    // The tag was changed just before, so finding "Obstacle" afterwards proves that the contact
    // put it back.
    f.touch("Arbitro", "Start");
    EXPECT_TRUE(ref.compareTag("Obstacle"));
    EXPECT_FALSE(f.refereeAnim().GetBool("Arbitro"));
    // A whistle that is still playing is not started again, so without this stop the count would
    // stay at 1. The single step that follows, at z = 3.6, then shows both the following and the
    // second whistle.
    f.obj("Sound_arbitro").get<SoundSource>().stop();
    f.steps(1);
    EXPECT_FLOAT_EQ(ref.position().x, -2.0f);
    EXPECT_EQ(f.audio.count("Sound_arbitro"), 2);
}

TEST(RowsReferee, StaysPutWithoutFollowAndDoesNotRestartAPlayingWhistle) {
    Figures f(false);
    SceneObject& ref = f.referee();
    EXPECT_FLOAT_EQ(ref.position().x, -1.0f);
    // This call accounts for the one whistle counted below; the animator's flag shows that the
    // band was noticed all the same.
    f.obj("Sound_arbitro").get<SoundSource>().play();
    ref.setPosition({-1.0f, 0.0f, 3.5f});
    f.steps(1);
    EXPECT_TRUE(f.refereeAnim().GetBool("Arbitro"));
    EXPECT_EQ(f.audio.count("Sound_arbitro"), 1);
}

TEST(RowsReferee, OnlyTheFreeBallKnocksItOver) {
    Figures f;
    f.referee().setPosition({1.5f, 0.0f, 3.5f});
    // One step inside the band starts the whistle and sets the flag, so the fall has something to
    // stop and to clear.
    f.steps(1);
    f.footBall("Arbitro");
    EXPECT_FALSE(f.refereeAnim().GetTrigger("Die"));
    EXPECT_TRUE(f.obj("Sound_arbitro").get<SoundSource>().isPlaying());
    f.freeBall("Arbitro");
    // No step runs between the contact and these checks: the whole reaction has to happen within
    // the contact itself.
    EXPECT_TRUE(f.refereeAnim().GetTrigger("Die"));
    EXPECT_FALSE(f.refereeAnim().GetBool("Arbitro"));
    EXPECT_FALSE(f.obj("Sound_arbitro").get<SoundSource>().isPlaying());
    EXPECT_EQ(f.audio.count("Sound_hit"), 1);
    EXPECT_EQ(f.audio.count("Sound_death"), 1);
}

TEST(RowsEnemyHit, ReArmsAtStartAndFallsOnlyToTheFreeBall) {
    Figures f;
    SceneObject& enemy = f.obj("Enem_hit");
    Animator& anim = enemy.get<Animator>();
    f.touch("Enem_hit", "Start");
    EXPECT_TRUE(enemy.compareTag("Obstacle"));
    f.footBall("Enem_hit");
    EXPECT_FALSE(anim.GetTrigger("Die"));
    // Zero here means that the one hit counted below belongs to the free ball alone.
    EXPECT_EQ(f.audio.count("Sound_hit"), 0);
    f.freeBall("Enem_hit");
    EXPECT_TRUE(anim.GetTrigger("Die"));
    EXPECT_EQ(f.audio.count("Sound_hit"), 1);
}

}  // namespace
}  // namespace golazor::test
