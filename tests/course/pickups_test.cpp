// The heart that flies to the player and gives a life, and the spinning item that only an object
// named exactly "Player" collects. Both with real physics: contacts come from the world's steps.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "course/heart_controller.h"
#include "course/item_controller.h"
#include "platform/frame/headless_platform.h"
#include "platform/physics/collider.h"
#include "player/player_controller.h"
#include "tests/player/player_fixture.h"

namespace golazor::test {
namespace {

using nlohmann::json;
using test::PlayerSceneOptions;
using test::player_scene::named;
using test::player_scene::v3;

constexpr float kStep = 0.02f;
const glm::vec3 kParked{0.0f, -10.0f, 0.0f};

// The Inferno player scene with the heart parked out of sight. Its sphere reaches the player's
// shapes from its flying height only when `radius` is large enough (0.6 does, 0.2 does not).
struct HeartRig : test::EngineHarness {
    HeartRig(float speed, float radius) {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, "Inferno");
        prefs.setFloat("SliderSensitivity", 1.0f);
        PlayerSceneOptions o;
        o.mode = "Inferno";
        json scene = test::player_scene::playerScene(o);
        json& heart = test::player_scene::topLevel(scene, "Heart");
        test::player_scene::setValues(heart, "Collider", {{"radius", radius}});
        test::player_scene::setValues(heart, "HeartController", {{"speed", speed}});
        start("Inferno", scene);
        frames(1, kStep);
    }
    SceneObject& object(const std::string& path) { return *scene().tryFindAny(path); }
    SceneObject& heartObject() { return object("Heart"); }
    HeartController& heart() { return heartObject().get<HeartController>(); }
    PlayerController& player() { return object("/Player").get<PlayerController>(); }
    glm::vec3 feet() { return object("/Player").position(); }
    // Releases the heart `ahead` units in front of the player, as the heart asteroid does.
    void release(float ahead) {
        heartObject().setPosition(feet() + glm::vec3(0.0f, 1.2f, ahead));
        heart().Activate();
    }
};

TEST(Heart, FliesAtHalfAUnitTowardsThePlayerWhereverItGoes) {
    HeartRig r(1.0f, 0.2f);
    r.release(6.0f);
    r.input.setAxisOverride("Horizontal", 1.0f);
    const float first_x = r.feet().x;
    for (int i = 0; i < 40; ++i) {
        // The heart steps before the world moves the player in the same physics step.
        const glm::vec3 feet = r.feet();
        const glm::vec3 from = r.heartObject().position();
        r.frames(1, kStep);
        const glm::vec3 expected = moveTowards(from, {feet.x, 0.5f, feet.z}, 1.0f * kStep);
        ASSERT_NEAR(glm::distance(r.heartObject().position(), expected), 0.0f, 1e-5f) << "step " << i;
    }
    EXPECT_GT(r.feet().x, first_x + 0.5f) << "the player really moved";
    EXPECT_TRUE(r.heart().active);

    // Within one step of the target it lands on it exactly. It flies at the height of the
    // player's running shape, which would collect it on arrival; that shape steps aside here.
    r.object("Player_colliders/Player").setActive(false);
    r.input.setAxisOverride("Horizontal", std::nullopt);
    r.frames(30, kStep);
    r.heart().speed = 1000.0f;
    const glm::vec3 feet = r.feet();
    r.frames(1, kStep);
    EXPECT_EQ(r.heartObject().position(), glm::vec3(feet.x, 0.5f, feet.z));
}

TEST(Heart, ReachingThePlayerGivesALifeUpToTheMaximumAndParksIt) {
    for (int lives : {2, 3}) {
        HeartRig r(5.0f, 0.6f);
        r.player().life_total = lives;
        r.release(2.0f);
        for (int i = 0; i < 100 && r.heart().active; ++i) r.frames(1, kStep);
        EXPECT_FALSE(r.heart().active) << lives << " lives";
        EXPECT_EQ(r.heartObject().position(), kParked);
        EXPECT_EQ(r.player().life_total, 3);
        // At full life the sound plays all the same.
        EXPECT_EQ(r.audio.count("Sound_heart"), 1) << lives << " lives";
        r.frames(20, kStep);
        EXPECT_EQ(r.heartObject().position(), kParked) << "it waits for the next release";
    }
}

TEST(Heart, OnlyTheShapesNamedPlayerCollectIt) {
    HeartRig r(5.0f, 0.2f);
    r.player().life_total = 2;
    r.release(3.0f);
    r.engine.deliverTriggerEntered(r.heartObject(), r.object("Player/Ball").get<Collider>());
    r.engine.deliverTriggerEntered(r.heartObject(), r.object("Rock").get<Collider>());
    EXPECT_TRUE(r.heart().active);
    EXPECT_EQ(r.player().life_total, 2);
    r.engine.deliverTriggerEntered(r.heartObject(),
                                   r.object("Player/Player_colliders/Player_Roll").get<Collider>());
    EXPECT_FALSE(r.heart().active);
    EXPECT_EQ(r.player().life_total, 3);
}

// An item at the origin, tilted so that spinning about its own axis would differ from spinning
// about the world's; three touchers far off to the side.
struct ItemRig : test::EngineHarness {
    ItemRig() {
        json item = named(
            "Item",
            {{{"type", "Collider"}, {"shape", "box"}, {"size", v3(0.5f, 0.5f, 0.5f)}, {"trigger", true}},
             {{"type", "ItemController"}, {"speed", 90.0f}}});
        item["position"] = v3(1.0f, 0.5f, 2.0f);
        item["rotation"] = v3(90.0f, 0.0f, 0.0f);
        json objects = json::array({item});
        float x = 10.0f;
        for (const char* name : {"Player", "Player_Roll", "Player_Jump"}) {
            json toucher = named(name, {{{"type", "Collider"}, {"shape", "box"}, {"trigger", true}}});
            toucher["position"] = v3(x += 10.0f, 0.0f, 0.0f);
            objects.push_back(toucher);
        }
        start("Endless", test::sceneOf(objects));
        frames(1, kStep);
    }
    SceneObject* item() { return scene().tryFindAny("Item"); }
};

TEST(Item, SpinsAboutTheWorldsDownAxisOnTheSpot) {
    ItemRig r;
    const glm::quat before = r.item()->rotation();
    r.frames(10, kStep);
    // 10 frames of 0.02 s at 90 degrees per second.
    const glm::quat expected = glm::angleAxis(glm::radians(18.0f), glm::vec3(0, -1, 0)) * before;
    EXPECT_NEAR(std::abs(glm::dot(r.item()->rotation(), expected)), 1.0f, 1e-5f);
    EXPECT_EQ(r.item()->position(), glm::vec3(1.0f, 0.5f, 2.0f));
}

TEST(Item, OnlyAnObjectNamedExactlyPlayerTakesIt) {
    for (const char* name : {"Player_Roll", "Player_Jump", "Player"}) {
        ItemRig r;
        r.scene().tryFindAny(name)->setPosition(glm::vec3(1.0f, 0.5f, 2.0f));
        r.frames(2, kStep);
        EXPECT_EQ(r.item() == nullptr, std::string(name) == "Player") << name;
    }
}

// In the real course the player's running shape is the one named "Player", so running into an
// item takes it; rolling, the shape is "Player_Roll" and the item stays.
TEST(Item, TheRealPlayerTakesItRunningButNotRolling) {
    for (bool rolling : {false, true}) {
        HeadlessPlatform p;
        p.prefs.setInt("Tutorial_Endless", 1);
        ASSERT_TRUE(p.engine.start("Endless"));
        p.frame(kStep);
        Scene& scene = *p.engine.scene();
        for (SceneObject* section : scene.find("Obstacles").children()) section->setActive(false);
        SceneObject& section = scene.find("Obstacles").child(4);
        section.setActive(true);
        const std::vector<ItemController*> items = section.getInChildren<ItemController>();
        ASSERT_FALSE(items.empty()) << "section 4 lays out items";
        SceneObject& player = scene.find("Player");
        if (rolling) player.get<PlayerController>().SetPlayerCollider("roll");
        SceneObject& item = items.front()->object();
        item.setName("Taken");
        item.setPosition(player.position() + glm::vec3(0.0f, 0.5f, 0.0f));
        p.frame(kStep);
        p.frame(kStep);
        EXPECT_EQ(scene.tryFindAny("Taken") == nullptr, !rolling) << (rolling ? "rolling" : "running");
    }
}

}  // namespace
}  // namespace golazor::test
