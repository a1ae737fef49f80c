// The train: its doors switching floors, sky, music and motor and laying the items out along the
// car, the horn, the bomb yard's car that only a loose bomb shot knocks over, and a whole pass of
// the real train section with the scripted player.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/endless_bot.h"
#include "course/one_sound_controller.h"
#include "course/train_controller.h"
#include "course/train_door_controller.h"
#include "platform/audio/headless_audio.h"
#include "platform/frame/headless_platform.h"
#include "platform/render/camera.h"
#include "tests/player/player_fixture.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;
using player_scene::named;
using player_scene::v3;

constexpr float kStep = 0.02f;
constexpr float kPlayerX = 0.69f;

json trigger(float x, float z) {
    return {{"type", "Collider"},
            {"shape", "box"},
            {"size", v3(0.5f, 0.5f, 0.5f)},
            {"trigger", true},
            {"center", v3(x, 0.0f, z)}};
}

json body(int constraints) {
    return {{"type", "RigidBody"}, {"mass", 1.0f}, {"gravity", false}, {"constraints", constraints}};
}

// Off to the side of the lane, so nothing here touches the player's shapes or the ball by itself.
json trainSection() {
    json items = json::array();
    for (int i = 0; i < 4; ++i) {
        json item = named("Item" + std::to_string(i), {body(RigidBody::kFreezeNone)});
        item["position"] = v3(5.0f, 3.0f, 7.0f);
        items.push_back(item);
    }
    json floors = named("Floors", json::array(),
                        {named("Outdoor"), named("Inside", json::array(), json::array(), false)});
    json car =
        named("Train_bomb", {{{"type", "RigidBody"}, {"mass", 1.0f}, {"gravity", true}, {"constraints", 126}},
                             trigger(0.0f, 0.0f),
                             {{"type", "TrainController"}}});
    car["tag"] = "Obstacle";
    car["position"] = v3(30.0f, 0.7760974f, 30.0f);
    json children = json::array({floors, named("Items", json::array(), items)});
    for (const char* door : {"Door_start", "Door_end", "Door_side"})
        children.push_back(named(door, {trigger(20.0f, 0.0f), {{"type", "TrainDoorController"}}}));
    children.push_back(named("Horn", {trigger(-20.0f, 0.0f), {{"type", "OneSoundController"}}}));
    children.push_back(car);
    json section = named("Train", json::array(), children);
    section["position"] = v3(0.0f, 0.0f, 10.0f);
    return section;
}

struct TrainRig : EngineHarness {
    explicit TrainRig(bool with_items = true) {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, "Endless");
        prefs.setFloat("SliderSensitivity", 1.0f);
        json scene = player_scene::playerScene(PlayerSceneOptions{});
        json section = trainSection();
        if (!with_items) section["children"].erase(1);
        json& objects = scene["objects"];
        objects.insert(objects.begin(), section);
        // The only train sound the game's "Endless" does not hold at the top: its sections carry it.
        objects.push_back(player_scene::sound("Sound_train1"));
        start("Endless", scene);
        steps(1);
    }

    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("fixture has no object " + path);
        return *found;
    }
    SoundSource& sound(const std::string& name) { return object(name).get<SoundSource>(); }
    Camera& camera() { return object("Main Camera").get<Camera>(); }
    bool inside() { return !object("Floors/Outdoor").activeSelf() && object("Floors/Inside").activeSelf(); }
    bool outside() { return object("Floors/Outdoor").activeSelf() && !object("Floors/Inside").activeSelf(); }
    void steps(int n) { frames(n, kStep); }

    /// The contact of `shape` (a collider's object) with the trigger of `target`, as a step finds it.
    void touch(const std::string& target, const std::string& shape = "Player/Player_colliders/Player") {
        engine.deliverTriggerEntered(object(target), object(shape).get<Collider>());
    }
    /// The player, standing at world x `x`, passes the door.
    void pass(const std::string& door, float x = kPlayerX) {
        SceneObject& player = object("Player");
        player.setPosition({x, player.position().y, player.position().z});
        touch(door);
    }
    /// Lets the ball fly free carrying `powerup` and puts it onto the car; the next step finds it.
    void shootCar(const std::string& powerup, bool loose = true) {
        BallMoveController& ball = object("Player/Ball").get<BallMoveController>();
        ball.powerup = powerup;
        if (loose) {
            ball.free = true;
            ball.active = false;
            ball.speed = 0.0f;
            ball.object().setParent(nullptr);
            object("Player").get<PlayerController>().has_ball = false;
        }
        ball.object().setPosition(meetingPlace(ball.object(), object("Train_bomb")));
        ball.pos = ball.object().position();
        steps(1);
    }
};

struct LayoutCase {
    const char* name;
    float player_x;
    float x[4];
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardingLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The items zig-zag along the car starting on the side away from the player; a fourth and later
// item waits at the door. A player standing exactly at 0.5 counts as left of it.
TEST_P(BoardingLayoutTest, ItemsAreStoppedFrozenAndLaidOutAlongTheCar) {
    const LayoutCase& c = GetParam();
    TrainRig r;
    for (int i = 0; i < 4; ++i) {
        RigidBody& b = r.object("Items").child(i).get<RigidBody>();
        b.setVelocity({1.0f, 2.0f, 3.0f});
        b.setAngularVelocity({0.5f, 0.0f, 0.5f});
    }
    r.steps(1);
    r.pass("Door_start", c.player_x);
    const float z[4] = {26.3f, 61.29998f, 94.2f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        SceneObject& item = r.object("Items").child(i);
        EXPECT_EQ(item.localPosition(), glm::vec3(c.x[i], 0.4997f, z[i]));
        RigidBody& b = item.get<RigidBody>();
        EXPECT_EQ(b.constraints, RigidBody::kFreezeAll);
        EXPECT_EQ(b.velocity(), glm::vec3(0.0f));
        EXPECT_EQ(b.angularVelocity(), glm::vec3(0.0f));
    }
    // Held still, they stay where they were put while the car goes by.
    r.steps(5);
    EXPECT_EQ(r.object("Items").child(1).localPosition(), glm::vec3(c.x[1], 0.4997f, z[1]));
}

INSTANTIATE_TEST_SUITE_P(PlayerSides, BoardingLayoutTest,
                         ::testing::Values(LayoutCase{"Right", 0.6f, {1.869f, 0.569f, 1.869f, 1.869f}},
                                           LayoutCase{"Left", 0.4f, {0.569f, 1.869f, 0.569f, 0.569f}},
                                           LayoutCase{"Split", 0.5f, {0.569f, 1.869f, 0.569f, 0.569f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrainDoor, BoardingAndLeavingSwitchFloorsSkyMusicAndMotor) {
    TrainRig r;
    ASSERT_TRUE(r.outside());
    ASSERT_FALSE(r.camera().solidClear());
    r.pass("Door_start");
    EXPECT_TRUE(r.inside());
    EXPECT_TRUE(r.camera().solidClear());
    EXPECT_FLOAT_EQ(r.sound("Music").volume, 0.2f);
    EXPECT_TRUE(r.sound("Sound_train_motor").isPlaying());
    EXPECT_EQ(r.audio.count("Sound_train_motor"), 1);

    // The motor is a loop: it runs the whole length of the car.
    r.steps(100);
    EXPECT_TRUE(r.sound("Sound_train_motor").isPlaying());
    const glm::vec3 item = r.object("Items").child(0).localPosition();
    r.pass("Door_end");
    EXPECT_TRUE(r.outside());
    EXPECT_FALSE(r.camera().solidClear());
    EXPECT_FLOAT_EQ(r.sound("Music").volume, 0.4f);
    EXPECT_FALSE(r.sound("Sound_train_motor").isPlaying());
    EXPECT_EQ(r.object("Items").child(0).localPosition(), item) << "leaving moves no item";

    // The next train boards the same way.
    r.pass("Door_start");
    EXPECT_TRUE(r.inside());
    EXPECT_EQ(r.audio.count("Sound_train_motor"), 2);
}

// Only the player's shapes count, any of them, and only at the two doors of the car.
TEST(TrainDoor, OtherContactsAndOtherDoorsChangeNothing) {
    struct Case {
        const char* door;
        const char* shape;
    };
    const Case cases[] = {
        {"Door_start", "Player/Ball"},
        {"Door_start", "Pointer"},
        {"Door_side", "Player/Player_colliders/Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.door) + " " + c.shape);
        TrainRig r;
        r.touch(c.door, c.shape);
        EXPECT_TRUE(r.outside());
        EXPECT_FALSE(r.camera().solidClear());
        EXPECT_EQ(r.audio.count("Sound_train_motor"), 0);
        EXPECT_EQ(r.object("Items").child(0).localPosition(), glm::vec3(5.0f, 3.0f, 7.0f));
    }
    TrainRig r;
    r.touch("Door_start", "Player/Player_colliders/Player_Roll");
    EXPECT_TRUE(r.inside()) << "rolling aboard boards as well";
}

// The doors do everything else before the items, so a car without them is still boarded.
TEST(TrainDoor, ACarWithoutItemsIsBoardedAndTheLookUpLogged) {
    TrainRig r(false);
    r.pass("Door_start");
    EXPECT_TRUE(r.inside());
    EXPECT_TRUE(r.camera().solidClear());
    EXPECT_FLOAT_EQ(r.sound("Music").volume, 0.2f);
    EXPECT_EQ(r.logLines("Items").size(), 1u);
}

TEST(TrainHorn, SoundsForThePlayerFromTheStartEachTime) {
    TrainRig r;
    r.touch("Horn", "Player/Ball");
    EXPECT_EQ(r.audio.count("Sound_train1"), 0);
    r.touch("Horn");
    EXPECT_EQ(r.audio.count("Sound_train1"), 1);
    // Half-way through its second it is started again, so it sounds a whole second from here.
    r.steps(25);
    ASSERT_TRUE(r.sound("Sound_train1").isPlaying());
    r.touch("Horn", "Player/Player_colliders/Player_Roll");
    EXPECT_EQ(r.audio.count("Sound_train1"), 2);
    r.steps(45);
    EXPECT_TRUE(r.sound("Sound_train1").isPlaying());
    r.steps(10);
    EXPECT_FALSE(r.sound("Sound_train1").isPlaying());
}

TEST(TrainCar, OnlyALooseBombShotKnocksItOver) {
    struct Case {
        const char* name;
        const char* powerup;
        bool loose;
        bool knocked;
    };
    const Case cases[] = {
        {"plain shot", "", true, false},
        {"held bomb", "bomb", false, false},
        {"bomb shot", "bomb", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrainRig r;
        r.shootCar(c.powerup, c.loose);
        RigidBody& car = r.object("Train_bomb").get<RigidBody>();
        if (c.knocked) {
            EXPECT_EQ(car.constraints, RigidBody::kFreezeNone);
            // The impulse over a mass of 1; gravity acts from the next step.
            EXPECT_EQ(car.velocity(), glm::vec3(0.0f, 5.0f, 5.0f));
            r.steps(1);
            EXPECT_GT(car.object().position().z, 30.0f);
        } else {
            EXPECT_EQ(car.constraints, RigidBody::kFreezeAll);
            EXPECT_EQ(car.velocity(), glm::vec3(0.0f));
        }
    }
}

// The pause mutes the motor of a train under way and gives it back its volume on resuming; the
// motor keeps running meanwhile.
TEST(TrainDoor, ThePauseMutesTheRunningMotor) {
    TrainRig r;
    r.pass("Door_start");
    r.input.setKey(Key::Escape, true);
    r.steps(1);
    r.input.setKey(Key::Escape, false);
    ASSERT_TRUE(r.object("MenuController").get<MenuController>().paused);
    EXPECT_EQ(r.sound("Sound_train_motor").volume, 0.0f);
    r.input.setKey(Key::Escape, true);
    r.steps(1);
    r.input.setKey(Key::Escape, false);
    ASSERT_FALSE(r.object("MenuController").get<MenuController>().paused);
    EXPECT_FLOAT_EQ(r.sound("Sound_train_motor").volume, 0.8f);
    EXPECT_TRUE(r.sound("Sound_train_motor").isPlaying());
    EXPECT_TRUE(r.inside());
}

// The real train section under way from the second frame, as the runner's --section puts it, played
// by the scripted player until the next section comes.
class TrainSectionRun : public ::testing::Test, public HeadlessPlatform {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kTrain = 10;

    TrainSectionRun() : HeadlessPlatform(config()) {}
    static EngineConfig config() {
        EngineConfig c;
        c.seed = 3;
        return c;
    }
    void TearDown() override { expectNoLookupFailures(log.lines()); }

    Scene& scene() { return *engine.scene(); }
    SceneObject& train() { return scene().find("Obstacles").child(kTrain); }
    SceneObject& floor(int i) { return train().find("Floors").child(i); }
    SoundSource& sound(const char* name) { return scene().find(name).get<SoundSource>(); }
    Camera& camera() { return findMainCamera(scene()); }
    void frame() {
        bot.step(scene(), input, kFrame);
        HeadlessPlatform::frame(kFrame);
    }

    EndlessBot bot{3};
};

TEST_F(TrainSectionRun, ThePlayerRidesThroughTheCarAndComesOutIntoTheOpen) {
    prefs.setInt("Tutorial_Endless", 1);
    ASSERT_TRUE(engine.start("Endless"));
    frame();
    SceneObject& obstacles = scene().find("Obstacles");
    for (SceneObject* section : obstacles.children()) section->setActive(false);
    train().setActive(true);

    int frames_inside = 0;
    bool horn_before_boarding = false;
    for (int i = 0; i < 60 * 15 && train().activeSelf(); ++i) {
        frame();
        const bool inside = floor(1).activeSelf();
        ASSERT_NE(inside, floor(0).activeSelf()) << "one floor at a time";
        ASSERT_EQ(camera().solidClear(), inside);
        if (inside) {
            ++frames_inside;
            ASSERT_TRUE(sound("Sound_train_motor").isPlaying());
            ASSERT_FLOAT_EQ(sound("Music").volume, 0.2f);
        } else if (frames_inside == 0) {
            horn_before_boarding = horn_before_boarding || audio.count("Sound_train1") > 0;
        }
    }
    EXPECT_FALSE(train().activeSelf()) << "the train never went by";
    // Three cars at 10 units a second and a little more.
    EXPECT_GT(frames_inside, 60 * 7);
    EXPECT_TRUE(horn_before_boarding);
    EXPECT_EQ(audio.count("Sound_train1"), 1);
    EXPECT_EQ(audio.count("Sound_train_motor"), 1);
    EXPECT_FALSE(sound("Sound_train_motor").isPlaying());
    EXPECT_FALSE(camera().solidClear());
    EXPECT_TRUE(floor(0).activeSelf());
    EXPECT_FLOAT_EQ(sound("Music").volume, 0.4f);
    EXPECT_EQ(scene().find("Player").get<PlayerController>().life_total, 3) << "nothing aboard harms";
}

}  // namespace
}  // namespace golazor::test
