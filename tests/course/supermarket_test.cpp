// The supermarket: its sliding doors, the shelf rows the entrance fills and the exit empties, the
// music turned down inside, the falling shelves, the runaway cart's crash through the display and
// the jingle; then the whole shop played through in the real Endless scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/endless_bot.h"
#include "course/door_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/rigid_body.h"
#include "player/ball_move_controller.h"
#include "player/player_controller.h"
#include "tests/player/player_fixture.h"
#include "tests/support/log_check.h"

namespace golazor::test {
namespace {

using nlohmann::json;
using player_scene::named;
using player_scene::v3;

constexpr float kStep = 0.02f;
constexpr float kBallY = 0.7760974f;
constexpr float kDoorSpeed = 5.0f;
constexpr float kCartSpeed = 3.0f;

json at(json object, float x, float y, float z) {
    object["position"] = v3(x, y, z);
    return object;
}

json trigger(float size) {
    return {{"type", "Collider"}, {"shape", "box"}, {"size", v3(size, size, size)}, {"trigger", true}};
}

// A body frozen in every axis, as the shop's things rest until they fall.
json resting(float mass) {
    return {{"type", "RigidBody"}, {"mass", mass}, {"gravity", true}, {"constraints", 126}};
}

json bodies(const std::string& parent, const std::string& child, int count, float mass) {
    json children = json::array();
    for (int i = 0; i < count; ++i) children.push_back(named(child + std::to_string(i), {resting(mass)}));
    return named(parent, json::array(), children);
}

json door(const std::string& name, float x) {
    json leaves = {at(named("Door1"), -0.7f, 1.0f, 0.2f), at(named("Door2"), 0.7f, 1.0f, 0.2f)};
    return at(named(name,
                    {trigger(0.6f),
                     {{"type", "DoorController"}, {"speed", kDoorSpeed}, {"shelfTemplate", "Shelf"}}},
                    leaves),
              x, kBallY, 30.0f);
}

// The shop stands in a section, as in the course: the doors under "Shop", so the rows are found
// below the doors' grandparent. The middle row is turned a quarter about the vertical axis.
json shop() {
    json row1 = at(named("Row1"), 60.0f, 0.0f, 40.0f);
    row1["rotation"] = v3(0.0f, 90.0f, 0.0f);
    json rows = named("Estanterias_rows", json::array(),
                      {at(named("Row0"), 60.0f, 0.0f, 30.0f), row1, at(named("Row2"), 60.0f, 0.0f, 50.0f)});
    json shelf = named("Estanteria", {resting(2.0f), trigger(0.5f), {{"type", "EstanteriaController"}}},
                       {bodies("Productos", "Product", 2, 0.5f)});
    shelf["tag"] = "Obstacle";
    json cart = named("Cart", {trigger(0.5f), {{"type", "CartController"}, {"speed", kCartSpeed}}});
    json display = named(
        "Display", json::array(),
        {bodies("Estructura", "Box", 2, 1.0f), bodies("Balls_other", "Beach", 4, 0.5f), named("Vallas")});
    return named(
        "Section", json::array(),
        {named("Shop", json::array(), {door("Door_entrada", 40.0f), door("Door_salida", 50.0f)}), rows,
         at(shelf, 70.0f, kBallY, 30.0f), at(cart, 80.0f, kBallY, 30.0f), at(display, 0.0f, -20.0f, 0.0f),
         at(named("Tendalia", {trigger(0.5f), {{"type", "TendaliaController"}}}), 90.0f, kBallY, 30.0f)});
}

json shopScene() {
    json scene = player_scene::playerScene({});
    // The shop's sounds come with the game's "Endless"; a loose thing whose name only contains
    // "Ball".
    player_scene::insertBeforePlayer(
        scene, json::array({at(named("Ballon", {trigger(0.2f)}), -20.0f, 0.0f, -60.0f)}));
    json& objects = scene["objects"];
    objects.insert(objects.begin(), shop());
    return scene;
}

struct ShopRig : EngineHarness {
    explicit ShopRig(uint32_t seed = 1) : EngineHarness(config(seed)) {
        prefs.setInt("cam", 1);
        tutorialRead(prefs, "Endless");
        engine.library().addTemplate("Shelf", named("Shelf"));
        start("Endless", shopScene());
        steps(1);
    }
    static EngineConfig config(uint32_t seed) {
        EngineConfig c;
        c.seed = seed;
        return c;
    }

    SceneObject& object(const std::string& path) {
        SceneObject* found = scene().tryFindAny(path);
        if (!found) throw std::runtime_error("fixture has no object " + path);
        return *found;
    }
    RigidBody& body(const std::string& path) { return object(path).get<RigidBody>(); }
    float music() { return object("Music").get<SoundSource>().volume; }
    int played(const std::string& name) { return audio.count(name); }
    void steps(int n) { frames(n, kStep); }

    /// The shape of the object at `mover` onto the shape of `target`; the next step finds the
    /// contact.
    void meet(const std::string& mover, const std::string& target) {
        const glm::vec3 at = meetingPlace(object(mover), object(target));
        object(mover).setPosition(at);
        if (mover == "Ball") object("Ball").get<BallMoveController>().pos = at;
        steps(1);
    }
    /// The trigger at `target` touches the ball at the player's feet. The held ball's sphere lies
    /// inside the player's running shape, so no place touches it alone: the contact is handed
    /// over as the physics step would.
    void meetHeldBall(const std::string& target) { handOver(target, "Ball"); }
    /// The trigger at `target` touches the player's running shape alone, handed over for the
    /// same reason.
    void meetPlayerAlone(const std::string& target) { handOver(target, "Player_colliders/Player"); }
    /// The contact of the shape at `shape` with `target`, and the end of its frame, which takes
    /// away what the contact destroyed.
    void handOver(const std::string& target, const std::string& shape) {
        engine.deliverTriggerEntered(object(target), object(shape).get<Collider>());
        scene().flushDestroyed();
    }
    /// Out of the trigger it touched again, far to the side.
    void leave(const std::string& mover) {
        object(mover).setPosition(object(mover).position() + glm::vec3(0.0f, 0.0f, -30.0f));
        steps(1);
    }
    /// The ball sent away as a shot does and held still far ahead.
    void looseBall() {
        BallMoveController& b = object("Ball").get<BallMoveController>();
        b.free = true;
        b.active = false;
        b.speed = 0.0f;
        b.pos = {0.69f, kBallY, 60.0f};
        b.object().setParent(nullptr);
        b.object().setPosition(b.pos);
        object("Player").get<PlayerController>().has_ball = false;
        steps(1);
    }
    /// The player stood at world x, on its own height and depth.
    void playerAtX(float x) {
        SceneObject& p = object("Player");
        p.setPosition({x, p.position().y, p.position().z});
        steps(1);
    }

    std::vector<int> rowSizes() {
        std::vector<int> sizes;
        for (SceneObject* row : object("Estanterias_rows").children()) sizes.push_back(row->childCount());
        return sizes;
    }
    /// The player walks through `door`: in, then out again.
    void walkThrough(const std::string& door) {
        meet(door, "Player");
        leave(door);
    }
};

void expectVec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Three shelves, then two, row after row; the count goes on at the next visit, so three rows
// filled twice give 3 2 3, then 2 3 2.
TEST(SupermarketDoorTest, TheEntranceFillsTheRowsAlternatelyAndTheExitEmptiesThem) {
    ShopRig r;
    const float music_before = r.music();
    r.meet("Door_entrada", "Player");
    EXPECT_EQ(r.played("Sound_sliding_door"), 1);
    EXPECT_FLOAT_EQ(r.music(), 0.2f);
    EXPECT_EQ(r.rowSizes(), (std::vector<int>{3, 2, 3}));
    std::set<float> xs;
    for (SceneObject* shelf : r.object("Row0").children()) {
        EXPECT_EQ(shelf->name(), "Shelf");
        xs.insert(shelf->localPosition().x);
        EXPECT_FLOAT_EQ(shelf->localPosition().y, 0.041f);
    }
    EXPECT_EQ(xs, (std::set<float>{-2.0f, 0.0f, 2.0f}));
    // The turned row lines its shelves up along world z, each shelf itself unturned.
    for (SceneObject* shelf : r.object("Row1").children()) {
        EXPECT_NEAR(std::abs(shelf->position().z - 40.0f), 1.0f, 1e-4f);
        EXPECT_NEAR(shelf->position().x, 60.0f, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(shelf->rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f))), 1.0f, 1e-5f);
    }

    r.leave("Door_entrada");
    EXPECT_EQ(r.rowSizes(), (std::vector<int>{3, 2, 3})) << "the entrance leaves the shop as it is";
    r.steps(60);
    r.walkThrough("Door_salida");
    EXPECT_EQ(r.played("Sound_sliding_door"), 2);
    EXPECT_FLOAT_EQ(r.music(), 0.4f);
    EXPECT_NE(music_before, 0.4f);
    r.steps(1);
    EXPECT_EQ(r.rowSizes(), (std::vector<int>{0, 0, 0}));

    r.steps(60);
    r.meet("Door_entrada", "Player");
    EXPECT_EQ(r.rowSizes(), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(r.played("Sound_sliding_door"), 3);
}

TEST(SupermarketDoorTest, WhileAnotherDoorSlidesTheEntranceOpensButFillsNothing) {
    ShopRig r;
    const float music_before = r.music();
    // The exit door's own sound is still playing as the player reaches the entrance.
    r.meet("Door_salida", "Player");
    r.meet("Door_entrada", "Player");
    EXPECT_EQ(r.played("Sound_sliding_door"), 1);
    EXPECT_EQ(r.rowSizes(), (std::vector<int>{0, 0, 0}));
    EXPECT_FLOAT_EQ(r.music(), music_before);
    r.steps(1);
    EXPECT_LT(r.object("Door_entrada/Door1").localPosition().x, -0.7f) << "the door opens all the same";
}

// The loose ball opens a door as the player does, but only the player's going closes it: the
// leaves slide at the door's speed to x -8 and 10, then snap back at once.
TEST(SupermarketDoorTest, TheLeavesSlideOpenAtTheirSpeedAndSnapShutBehindThePlayer) {
    ShopRig r;
    SceneObject& leaf1 = r.object("Door_salida/Door1");
    SceneObject& leaf2 = r.object("Door_salida/Door2");
    r.looseBall();
    r.meet("Door_salida", "Ball");
    expectVec(leaf1.localPosition(), {-0.7f - kDoorSpeed * kStep, 1.0f, 0.2f});
    expectVec(leaf2.localPosition(), {0.7f + kDoorSpeed * kStep, 1.0f, 0.2f});
    r.leave("Door_salida");
    r.steps(150);
    expectVec(leaf1.localPosition(), {-8.0f, 1.0f, 0.2f});
    expectVec(leaf2.localPosition(), {10.0f, 1.0f, 0.2f});

    r.walkThrough("Door_salida");
    expectVec(leaf1.localPosition(), {-0.7f, 1.0f, 0.2f});
    expectVec(leaf2.localPosition(), {0.7f, 1.0f, 0.2f});
}

struct ShelfCase {
    const char* name;
    float player_x;
    float side;
};

void PrintTo(const ShelfCase& c, std::ostream* os) {
    *os << c.name;
}

class ShelfShotTest : public ::testing::TestWithParam<ShelfCase> {};

// A shot pushes the shelf away from the player's side of the lane and sends the goods straight on.
TEST_P(ShelfShotTest, TheShelfFallsAwayFromThePlayerAndItsGoodsStraightOn) {
    const ShelfCase& c = GetParam();
    ShopRig r;
    r.playerAtX(c.player_x);
    r.looseBall();
    r.meet("Ball", "Estanteria");
    EXPECT_EQ(r.played("Sound_break"), 1);
    RigidBody& shelf = r.body("Estanteria");
    EXPECT_EQ(shelf.constraints, RigidBody::kFreezeNone);
    expectVec(shelf.velocity(), glm::vec3(c.side, 1.0f, 2.0f) / 2.0f);
    for (const char* product : {"Productos/Product0", "Productos/Product1"}) {
        EXPECT_EQ(r.body(product).constraints, RigidBody::kFreezeNone);
        expectVec(r.body(product).velocity(), glm::vec3(0.0f, 1.0f, 2.0f) / 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerSides, ShelfShotTest,
                         ::testing::Values(ShelfCase{"Left", 0.3f, 2.0f}, ShelfCase{"Right", 0.5f, -2.0f},
                                           ShelfCase{"Middle", 0.4f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Barged into, the shelf falls somewhere between -2 and 1 sideways and its goods scatter, each
// its own way, -1 or 0.
TEST(SupermarketShelfTest, ThePlayerKnocksItOverAndScattersTheGoods) {
    std::set<float> sides;
    std::set<float> product_sides;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        ShopRig r(seed);
        r.meet("Estanteria", "Player");
        const glm::vec3 v = r.body("Estanteria").velocity() * 2.0f;
        EXPECT_FLOAT_EQ(v.y, 1.0f);
        EXPECT_FLOAT_EQ(v.z, 2.0f);
        sides.insert(v.x);
        for (const char* product : {"Productos/Product0", "Productos/Product1"})
            product_sides.insert(r.body(product).velocity().x * 0.5f);
    }
    EXPECT_EQ(sides, (std::set<float>{-2.0f, -1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(product_sides, (std::set<float>{-1.0f, 0.0f}));
}

// The ball at the player's feet, or a loose thing only named like it, is not the loose ball;
// and a shelf touched while another crash still sounds stays up for good.
TEST(SupermarketShelfTest, OnlyTheLooseBallOrThePlayerAndOnlyOnce) {
    ShopRig r;
    r.meetHeldBall("Estanteria");
    r.leave("Estanteria");
    r.meet("Ballon", "Estanteria");
    EXPECT_EQ(r.played("Sound_break"), 0);
    EXPECT_EQ(r.body("Estanteria").constraints, RigidBody::kFreezeAll);

    r.object("Sound_break").get<SoundSource>().play();
    r.meet("Estanteria", "Player");
    r.leave("Estanteria");
    r.steps(60);
    r.meet("Estanteria", "Player");
    EXPECT_EQ(r.played("Sound_break"), 1);
    EXPECT_EQ(r.body("Estanteria").constraints, RigidBody::kFreezeAll);
}

struct CartCase {
    const char* name;
    const char* toucher;
    bool held_ball;
    bool loose_ball;
    bool crashes;
};

void PrintTo(const CartCase& c, std::ostream* os) {
    *os << c.name;
}

class CartTest : public ::testing::TestWithParam<CartCase> {};

// The ball by its exact name, held or loose, crashes the display once: the barrier goes, the
// boxes jump straight up and each ball flies its own way, as far forward as sideways.
TEST_P(CartTest, OnlyTheBallCrashesItThroughTheDisplayOnce) {
    const CartCase& c = GetParam();
    ShopRig r;
    auto touch = [&] {
        if (c.held_ball)
            r.meetHeldBall("Cart");
        else if (std::string(c.toucher) == "Player")
            r.meetPlayerAlone("Cart");
        else
            r.meet("Cart", c.toucher);
    };
    if (c.loose_ball) r.looseBall();
    touch();
    EXPECT_EQ(r.played("Sound_break"), c.crashes ? 1 : 0);
    EXPECT_EQ(r.scene().tryFind("Vallas") == nullptr, c.crashes);
    for (const char* box : {"Estructura/Box0", "Estructura/Box1"}) {
        EXPECT_EQ(r.body(box).constraints, c.crashes ? RigidBody::kFreezeNone : RigidBody::kFreezeAll);
        expectVec(r.body(box).velocity(), glm::vec3(0.0f, c.crashes ? 5.0f : 0.0f, 0.0f));
    }
    if (!c.crashes) return;
    std::set<float> ls;
    for (SceneObject* ball : r.object("Balls_other").children()) {
        const glm::vec3 v = ball->get<RigidBody>().velocity() * 0.5f;
        EXPECT_FLOAT_EQ(v.x, v.z);
        EXPECT_GE(v.x, -5.0f);
        EXPECT_LE(v.x, 4.0f);
        EXPECT_GE(v.y, 1.0f);
        EXPECT_LE(v.y, 7.0f);
        ls.insert(v.x);
    }
    EXPECT_GT(ls.size(), 1u) << "the balls draw their own ways";

    r.leave("Cart");
    r.steps(60);
    touch();
    EXPECT_EQ(r.played("Sound_break"), 1) << "the cart crashes once";
}

INSTANTIATE_TEST_SUITE_P(Touchers, CartTest,
                         ::testing::Values(CartCase{"HeldBall", "Ball", true, false, true},
                                           CartCase{"LooseBall", "Ball", false, true, true},
                                           CartCase{"Player", "Player", false, false, false},
                                           CartCase{"NamedLikeTheBall", "Ballon", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cart runs along -z at its own speed, whatever the course's factor.
TEST(SupermarketCartTest, RunsDownTheAisleAtItsOwnSpeed) {
    ShopRig r;
    const glm::vec3 before = r.object("Cart").position();
    r.steps(10);
    expectVec(r.object("Cart").position(), before - glm::vec3(0.0f, 0.0f, 10 * kStep * kCartSpeed));
}

TEST(SupermarketJingleTest, PlaysForThePlayerWalkingInAndNotForTheBall) {
    ShopRig r;
    r.meetHeldBall("Tendalia");
    EXPECT_EQ(r.played("Sound_tendalia"), 0);
    r.leave("Tendalia");
    r.meet("Tendalia", "Player");
    EXPECT_EQ(r.played("Sound_tendalia"), 1);
}

struct RunCase {
    const char* name;
    bool bot;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class SupermarketRunTest : public ::testing::TestWithParam<RunCase>, public HeadlessPlatform {
  protected:
    static constexpr int kShop = 6;
    static EngineConfig config() {
        EngineConfig c;
        c.seed = 5;
        return c;
    }
    SupermarketRunTest() : HeadlessPlatform(config()) {}
    void TearDown() override { expectNoLookupFailures(log.lines()); }

    Scene& scene() { return *engine.scene(); }
    int passes() const {
        int n = 0;
        for (const std::string& line : log.lines()) n += line.rfind("NEXT OBSTACLE ", 0) == 0 ? 1 : 0;
        return n;
    }
    int shelvesInRows() {
        int n = 0;
        for (SceneObject* row : scene().tryFindAny("Section6_supermarket/Estanterias_rows")->children())
            n += row->childCount();
        return n;
    }
    float music() { return scene().find("Music").get<SoundSource>().volume; }

    EndlessBot bot{5};
};

// The shop in the real Endless scene, put under way as the runner's section option does, once
// with the scripted player dodging through it and once with a player who stands in the middle
// of the lane and meets the runaway cart: the rows fill at the entrance and empty at the exit,
// the music goes down and up, and the cart's crash finds its display.
TEST_P(SupermarketRunTest, ThePlayerWalksThroughTheShopFromDoorToDoor) {
    const RunCase& c = GetParam();
    prefs.setInt("Tutorial_Endless", 1);
    ASSERT_TRUE(engine.start("Endless"));
    HeadlessPlatform::frame(kFrame);
    SceneObject& obstacles = scene().find("Obstacles");
    for (SceneObject* section : obstacles.children()) section->setActive(false);
    obstacles.child(kShop).setActive(true);

    int most_shelves = 0;
    float quietest = 1.0f;
    for (int i = 0; i < 60 * 20 && passes() < 2; ++i) {
        if (c.bot) bot.step(scene(), input, kFrame);
        HeadlessPlatform::frame(kFrame);
        if (obstacles.child(kShop).activeSelf()) most_shelves = std::max(most_shelves, shelvesInRows());
        quietest = std::min(quietest, music());
    }
    ASSERT_EQ(passes(), 2) << "the shop never went by";
    // Eight rows, three shelves and two in turn.
    EXPECT_EQ(most_shelves, 20);
    EXPECT_EQ(shelvesInRows(), 0);
    EXPECT_FLOAT_EQ(quietest, 0.2f);
    EXPECT_FLOAT_EQ(music(), 0.4f);
    EXPECT_EQ(audio.count("Sound_sliding_door"), 2);
    EXPECT_EQ(audio.count("Sound_tendalia"), 1);
    if (!c.bot) {
        EXPECT_EQ(scene().tryFindAny("Section6_supermarket/Display/Vallas"), nullptr);
        for (SceneObject* box : scene().tryFindAny("Section6_supermarket/Display/Estructura")->children())
            EXPECT_EQ(box->get<RigidBody>().constraints, RigidBody::kFreezeNone);
        EXPECT_EQ(scene().find("Player").get<PlayerController>().life_total, 2) << "the cart hurts";
    }
}

INSTANTIATE_TEST_SUITE_P(Players, SupermarketRunTest,
                         ::testing::Values(RunCase{"Bot", true}, RunCase{"StandingStill", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace golazor::test
