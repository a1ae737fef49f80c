// The course enemies: the kicker's and the dasher's bands of world z, the kicker who keeps to the
// player's lane until he kicks, a knock-out by the ball in the middle of a kick and the reset at
// "Start", the pacer's turns and its idle state, the group that changes from pass to pass; then
// each section that holds enemies, played through in the real Endless scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/endless_bot.h"
#include "course/enemy_bounce_controller.h"
#include "course/enemy_controller.h"
#include "course/enemy_dash_controller.h"
#include "course/enemy_endless_controller.h"
#include "course/one_obstacle_controller.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "player/player_controller.h"
#include "tests/platform/engine_fixture.h"
#include "tests/player/player_fixture.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;
using player_scene::named;
using player_scene::v3;

json box(float size) {
    return {{"type", "Collider"}, {"shape", "box"}, {"size", v3(size, size, size)}, {"trigger", true}};
}

json at(json object, float x, float z) {
    object["position"] = v3(x, 0.0f, z);
    return object;
}

json tagged(json object) {
    object["tag"] = "Obstacle";
    return object;
}

// A kicker or a dasher as the course templates build them: a kinematic body, so the contacts of
// the hit volume below it reach the enemy's controller too.
json enemy(const std::string& name, const std::string& type, bool is_follow, bool volume_shown) {
    json volume = tagged(named("Volume", {box(0.8f)}, json::array(), volume_shown));
    return tagged(
        named(name,
              {{{"type", "RigidBody"}, {"kinematic", true}, {"gravity", false}},
               box(0.4f),
               {{"type", type}, {"anim", name + "/Model"}, {"is_follow", is_follow}}},
              {named("Model", {{{"type", "Animator"}}}), named("Collider", json::array(), {volume})}));
}

json pacer(const std::string& name, bool active) {
    return tagged(
        named(name, {box(0.4f), {{"type", "EnemyBounceController"}, {"speed", 2.0f}, {"active", active}}}));
}

json group() {
    json items = json::array();
    for (int i = 0; i < 5; ++i) items.push_back(named("Item" + std::to_string(i)));
    return named("Group", {box(0.4f), {{"type", "EnemyEndlessController"}}},
                 {named("Items", json::array(), items)});
}

// Everything stands far apart; a test brings two objects together to make them meet.
json enemyScene() {
    json objects = json::array(
        {at(named("Player"), 0.5f, -5.0f), at(named("Start", {box(1.0f)}), 0.0f, -30.0f),
         at(named("Ball", {{{"type", "Collider"}, {"shape", "sphere"}, {"radius", 0.2f}, {"trigger", true}}}),
            60.0f, 0.0f),
         at(named("Cube_start", {box(0.2f)}), -60.0f, 0.0f), at(named("Cube_end", {box(0.2f)}), -70.0f, 0.0f),
         at(enemy("Kicker", "EnemyController", false, false), -10.0f, 20.0f),
         at(enemy("Follower", "EnemyController", true, false), 0.5f, 40.0f),
         at(enemy("Dasher", "EnemyDashController", false, true), -20.0f, 20.0f),
         at(pacer("Pacer", true), 10.0f, 60.0f), at(pacer("Idle_pacer", false), 20.0f, 60.0f),
         at(group(), 30.0f, 60.0f)});
    for (const char* sound : {"Sound_hurricane_kick", "Sound_dash_enemy", "Sound_hit"})
        objects.push_back(player_scene::sound(sound));
    return sceneOf(objects);
}

// The scene above in frames of 0.02 s, one physics step each.
struct EnemyRig : EngineHarness {
    static constexpr float kStep = 0.02f;

    explicit EnemyRig(uint32_t seed = 3) : EngineHarness(config(seed)) {
        start("Enemies", enemyScene());
        steps(1);
    }
    static EngineConfig config(uint32_t seed) {
        EngineConfig c;
        c.seed = seed;
        return c;
    }

    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    void steps(int n) { frames(n, kStep); }
    // Puts the object on world z `z` (x and y kept); the next step sees it there.
    void placeZ(const std::string& path, float z) {
        glm::vec3 p = object(path).position();
        p.z = z;
        object(path).setPosition(p);
    }
    // Brings `mover` onto `target` for one step, then takes it back where it was.
    void meet(const std::string& mover, const std::string& target) {
        SceneObject& m = object(mover);
        const glm::vec3 home = m.position();
        m.setPosition(object(target).position());
        steps(1);
        m.setPosition(home);
        steps(1);
    }
    bool acted(const std::string& enemy) { return object(enemy).compareTag("Untagged"); }
    Animator& anim(const std::string& enemy) { return object(enemy + "/Model").get<Animator>(); }
    bool colliderOn(const std::string& path) { return object(path).get<Collider>().enabled; }
    int played(const std::string& sound) { return audio.count(sound); }
};

struct BandCase {
    const char* name;
    const char* enemy;
    float z;
    bool untagged_before;
    bool acts;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

class EnemyBand : public ::testing::TestWithParam<BandCase> {};

// The bands are open at both ends, and an enemy whose tag the ball has cleared waits.
TEST_P(EnemyBand, ActsOnlyStrictlyInsideItsBandWhileAnObstacle) {
    const BandCase& c = GetParam();
    EnemyRig r;
    if (c.untagged_before) r.object(c.enemy).setTag("Untagged");
    r.placeZ(c.enemy, c.z);
    r.steps(1);
    EXPECT_EQ(r.acted(c.enemy), c.acts || c.untagged_before);
    const bool kicker = std::string(c.enemy) == "Kicker";
    EXPECT_EQ(r.played(kicker ? "Sound_hurricane_kick" : "Sound_dash_enemy"), c.acts ? 1 : 0);
    if (kicker) {
        EXPECT_EQ(r.anim("Kicker").GetBool("Kick"), c.acts);
    } else {
        EXPECT_EQ(r.anim("Dasher").GetTrigger("Dash"), c.acts);
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, EnemyBand,
                         ::testing::Values(BandCase{"KickerAt2", "Kicker", 2.0f, false, false},
                                           BandCase{"KickerAt3", "Kicker", 3.0f, false, false},
                                           BandCase{"KickerInside", "Kicker", 2.5f, false, true},
                                           BandCase{"KickerInDasherBand", "Kicker", 4.5f, false, false},
                                           BandCase{"KickerUntagged", "Kicker", 2.5f, true, false},
                                           BandCase{"DasherAt4", "Dasher", 4.0f, false, false},
                                           BandCase{"DasherAt5", "Dasher", 5.0f, false, false},
                                           BandCase{"DasherInside", "Dasher", 4.5f, false, true},
                                           BandCase{"DasherInKickerBand", "Dasher", 2.5f, false, false},
                                           BandCase{"DasherUntagged", "Dasher", 4.5f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Kicker, KeepsToThePlayersLaneUntilTheKickThenHoldsItsLine) {
    EnemyRig r;
    SceneObject& follower = r.object("Follower");
    SceneObject& player = r.object("Player");
    player.setPosition({1.2f, 0.0f, -5.0f});
    // Ridden in towards the player, a little each step, as its section brings it.
    for (float z = 6.0f; z > 3.0f; z -= 0.2f) {
        r.placeZ("Follower", z);
        r.steps(1);
        player.setPosition(player.position() + glm::vec3(-0.05f, 0.0f, 0.0f));
    }
    const float lane = player.position().x;
    r.placeZ("Follower", 2.9f);
    r.steps(1);
    ASSERT_TRUE(r.acted("Follower"));
    EXPECT_FLOAT_EQ(follower.position().x, lane);
    EXPECT_FLOAT_EQ(follower.position().y, 0.0f);
    EXPECT_FLOAT_EQ(follower.position().z, 2.9f);
    player.setPosition({-0.4f, 0.0f, -5.0f});
    r.steps(5);
    EXPECT_FLOAT_EQ(follower.position().x, lane);
    // The next pass it follows again.
    r.meet("Start", "Follower");
    EXPECT_FLOAT_EQ(follower.position().x, -0.4f);
}

TEST(Kicker, TheKickSwapsTheBodyForTheWiderVolume) {
    EnemyRig r;
    r.placeZ("Kicker", 2.5f);
    r.steps(1);
    EXPECT_FALSE(r.colliderOn("Kicker"));
    SceneObject& volume = r.object("Kicker/Collider/Volume");
    EXPECT_TRUE(volume.activeSelf());
    EXPECT_TRUE(volume.compareTag("Obstacle"));
    // Once kicked, the band is passed without a second kick or sound.
    r.placeZ("Kicker", 2.3f);
    r.steps(3);
    EXPECT_EQ(r.played("Sound_hurricane_kick"), 1);
}

// The body is off during the kick: the ball meets the kick's volume, which belongs to the body.
TEST(Kicker, TheBallKnocksItOutMidKickAndStartSetsItUp) {
    EnemyRig r;
    r.placeZ("Kicker", 2.5f);
    r.steps(1);
    ASSERT_TRUE(r.acted("Kicker"));
    r.meet("Ball", "Kicker");
    EXPECT_TRUE(r.anim("Kicker").GetTrigger("Die"));
    EXPECT_FALSE(r.anim("Kicker").GetBool("Kick"));
    EXPECT_TRUE(r.colliderOn("Kicker"));
    EXPECT_FALSE(r.colliderOn("Kicker/Collider/Volume"));
    EXPECT_EQ(r.played("Sound_hit"), 1);

    // Ridden on past the player to the pass marker.
    r.placeZ("Kicker", -1.0f);
    r.meet("Start", "Kicker");
    EXPECT_TRUE(r.object("Kicker").compareTag("Obstacle"));
    EXPECT_TRUE(r.colliderOn("Kicker/Collider/Volume"));
    EXPECT_FALSE(r.object("Kicker/Collider/Volume").activeSelf());
    EXPECT_TRUE(r.colliderOn("Kicker"));
    // Ready for the next pass: it kicks again.
    r.placeZ("Kicker", 2.5f);
    r.steps(1);
    EXPECT_TRUE(r.acted("Kicker"));
    EXPECT_TRUE(r.anim("Kicker").GetBool("Kick"));
}

TEST(Kicker, TheBallAtThePlayersFeetKnocksNobodyOut) {
    EnemyRig r;
    r.object("Ball").setParent(&r.object("Player"));
    r.meet("Ball", "Kicker");
    r.meet("Ball", "Dasher");
    EXPECT_FALSE(r.anim("Kicker").GetTrigger("Die"));
    EXPECT_FALSE(r.anim("Dasher").GetTrigger("Die"));
    EXPECT_EQ(r.played("Sound_hit"), 0);
}

TEST(Dasher, DashesWithItsVolumeInPlaceLosesItToTheBallAndGetsItBackAtStart) {
    EnemyRig r;
    SceneObject& volume = r.object("Dasher/Collider/Volume");
    r.placeZ("Dasher", 4.5f);
    r.steps(1);
    ASSERT_TRUE(r.acted("Dasher"));
    EXPECT_TRUE(r.colliderOn("Dasher"));
    EXPECT_TRUE(volume.activeSelf());
    r.meet("Ball", "Dasher");
    EXPECT_TRUE(r.anim("Dasher").GetTrigger("Die"));
    EXPECT_FALSE(volume.activeSelf());
    // The ball meets the body and the volume at once.
    EXPECT_GE(r.played("Sound_hit"), 1);
    r.placeZ("Dasher", -1.0f);
    r.meet("Start", "Dasher");
    EXPECT_TRUE(volume.activeSelf());
    EXPECT_TRUE(r.object("Dasher").compareTag("Obstacle"));
}

// x of the pacer after `n` more steps.
float walk(EnemyRig& r, const std::string& pacer, int n) {
    r.steps(n);
    return r.object(pacer).position().x;
}

TEST(Pacer, TurnsAtItsMarkersAndWalksAtItsSpeed) {
    EnemyRig r;
    r.meet("Cube_end", "Pacer");
    float x = walk(r, "Pacer", 0);
    EXPECT_NEAR(walk(r, "Pacer", 10), x - 10 * 0.02f * 2.0f, 1e-4f);
    r.meet("Cube_start", "Pacer");
    x = walk(r, "Pacer", 0);
    EXPECT_NEAR(walk(r, "Pacer", 10), x + 10 * 0.02f * 2.0f, 1e-4f);
}

TEST(Pacer, AnIdlePacerStandsAndOnlyItsMarkersTurnIt) {
    EnemyRig r;
    EnemyBounceController& pacer = r.object("Idle_pacer").get<EnemyBounceController>();
    const float x = walk(r, "Idle_pacer", 0);
    EXPECT_EQ(walk(r, "Idle_pacer", 20), x);
    // "Start" draws no new direction while it stands: each time it sets off the way its last
    // marker sent it.
    for (int pass = 0; pass < 10; ++pass) {
        const bool right = pass % 2 == 0;
        r.meet(right ? "Cube_start" : "Cube_end", "Idle_pacer");
        r.meet("Start", "Idle_pacer");
        pacer.active = true;
        const float from = walk(r, "Idle_pacer", 0);
        EXPECT_EQ(walk(r, "Idle_pacer", 1) > from, right) << "pass " << pass;
        pacer.active = false;
    }
}

TEST(Pacer, StartSendsAnActivePacerEitherWay) {
    EnemyRig r;
    std::set<bool> ways;
    for (int pass = 0; pass < 20; ++pass) {
        r.meet("Start", "Pacer");
        const float x = walk(r, "Pacer", 0);
        ways.insert(walk(r, "Pacer", 1) > x);
    }
    EXPECT_EQ(ways.size(), 2u);
}

// Which of the group's members stay away this pass, as a set of child indices.
std::set<int> away(EnemyRig& r) {
    std::set<int> out;
    SceneObject& items = r.object("Group/Items");
    for (int i = 0; i < items.childCount(); ++i)
        if (!items.child(i).activeSelf()) out.insert(i);
    return out;
}

TEST(Shuffler, HidesOneOfFourChoicesAtEvenChanceAndAlwaysKeepsMembersZeroAndFour) {
    EnemyRig r(21);
    // "Start" brings back even members that something else hid.
    for (SceneObject* item : r.object("Group/Items").children()) item->setActive(false);
    r.meet("Start", "Group");
    std::map<std::set<int>, int> seen{{away(r), 1}};
    constexpr int kPasses = 4000;
    EnemyEndlessController& shuffler = r.object("Group").get<EnemyEndlessController>();
    for (int pass = 1; pass < kPasses; ++pass) {
        shuffler.Restart();
        ++seen[away(r)];
    }
    // So member 1 is away in half the passes, member 2 in a quarter, member 3 in half.
    const std::vector<std::set<int>> choices = {{1}, {2}, {3}, {1, 3}};
    ASSERT_EQ(seen.size(), choices.size());
    for (const std::set<int>& choice : choices)
        EXPECT_NEAR(seen[choice], kPasses / 4, kPasses / 40) << "away: " << ::testing::PrintToString(choice);
}

// Each section that holds enemies, put under way in the real scene as the runner's --section does
// and played by the scripted player until the pass marker sends the next section.
class EnemySection : public ::testing::TestWithParam<int>, public HeadlessPlatform {
  protected:
    EnemySection() : HeadlessPlatform(config()) {}
    static EngineConfig config() {
        EngineConfig c;
        c.seed = 5;
        return c;
    }
    // A frame of the scripted player's; when the hearts have run out, one heart back, as the
    // rewarded advertisement gives, so the section plays on.
    void frame() {
        Scene& scene = *engine.scene();
        if (scene.tryFind("Shell/Gameover/Info") && engine.time().timeScale() == 0.0f)
            scene.find("Player").get<PlayerController>().Revive(1);
        bot.step(scene, input, kFrame);
        HeadlessPlatform::frame(kFrame);
    }
    int picks() const {
        int n = 0;
        for (const std::string& line : log.lines()) n += line.rfind("NEXT OBSTACLE ", 0) == 0;
        return n;
    }
    EndlessBot bot{5};
};

template <class T>
std::vector<T*> controllersBelow(SceneObject& root) {
    std::vector<T*> out;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (T* c = o.tryGet<T>()) out.push_back(c);
        for (SceneObject* child : o.children()) walk(*child);
    };
    walk(root);
    return out;
}

TEST_P(EnemySection, PlaysThroughAndEveryEnemyIsReadyForTheNextPass) {
    const int index = GetParam();
    prefs.setInt("Tutorial_Endless", 1);
    ASSERT_TRUE(engine.start("Endless"));
    frame();
    Scene& scene = *engine.scene();
    SceneObject& obstacles = scene.find("Obstacles");
    for (SceneObject* s : obstacles.children()) s->setActive(false);
    SceneObject& section = obstacles.child(index);
    const glm::vec3 section_start = section.position();
    section.setActive(true);
    const SceneObject& player = scene.find("Player");

    const auto kickers = controllersBelow<EnemyController>(section);
    const auto dashers = controllersBelow<EnemyDashController>(section);
    const auto pacers = controllersBelow<EnemyBounceController>(section);
    // Those who keep to the lane stand at the player's x until they act, beyond their band.
    auto expectInLane = [&](const SceneObject& enemy, bool is_follow, float band_far) {
        if (is_follow && enemy.compareTag("Obstacle") && enemy.position().z > band_far) {
            EXPECT_NEAR(enemy.position().x, player.position().x, 0.15f) << enemy.path();
        }
    };
    std::map<const SceneObject*, float> pacer_from;
    for (const auto* p : pacers) pacer_from[&p->object()] = p->object().position().x;
    const int picked = picks();
    frame();
    // The group has chosen its members for this pass.
    auto shown = [](const auto& enemies) {
        return std::any_of(enemies.begin(), enemies.end(),
                           [](auto* e) { return e->object().activeInHierarchy(); });
    };
    const bool kicker_shown = shown(kickers);
    const bool dasher_shown = shown(dashers);
    for (int i = 0; i < 60 * 20 && picks() == picked; ++i) {
        frame();
        for (const auto* k : kickers) expectInLane(k->object(), k->is_follow, 3.0f);
        for (const auto* d : dashers) expectInLane(d->object(), d->is_follow, 5.0f);
        for (const auto* p : pacers) {
            const SceneObject& lane = *p->object().parent();
            const float x = p->object().position().x;
            EXPECT_GT(x, lane.find("Cube_start").position().x - 0.1f);
            EXPECT_LT(x, lane.find("Cube_end").position().x + 0.1f);
        }
    }
    ASSERT_GT(picks(), picked) << "the section never ended its pass";
    EXPECT_EQ(section.position(), section_start);
    EXPECT_EQ(kicker_shown, audio.count("Sound_hurricane_kick") > 0);
    EXPECT_EQ(dasher_shown, audio.count("Sound_dash_enemy") > 0);
    for (const auto* k : kickers) {
        if (!k->object().activeInHierarchy()) continue;
        EXPECT_TRUE(k->object().compareTag("Obstacle")) << k->object().path();
        EXPECT_FALSE(k->object().find("Collider").child(0).activeSelf()) << k->object().path();
    }
    for (const auto* d : dashers) {
        if (d->object().activeInHierarchy()) {
            EXPECT_TRUE(d->object().compareTag("Obstacle")) << d->object().path();
        }
    }
    for (const auto* p : pacers)
        EXPECT_NE(p->object().position().x, pacer_from[&p->object()]) << "a pacer stood";
    expectNoLookupFailures(log.lines());
}

INSTANTIATE_TEST_SUITE_P(Sections, EnemySection, ::testing::Values(3, 5, 7, 8, 12),
                         [](const auto& info) { return "Section" + std::to_string(info.param); });

}  // namespace
}  // namespace golazor::test
