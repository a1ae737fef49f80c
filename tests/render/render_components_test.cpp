// The renderer's data side, without any graphics: shared and own materials, the camera's view
// and effects, the frame list and its batches, image passes, primitives and the animator.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/gtc/constants.hpp>
#include <utility>

#include "platform/build_config.h"
#include "platform/core/lookup_error.h"
#include "platform/core/registry.h"
#include "platform/data/scene_library.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_image.h"
#include "platform/render/renderers.h"
#include "tests/support/test_engine.h"

namespace golazor::test {

// Draws the camera's picture through its material, as the full-screen effect of the game does.
class TestImagePass : public Controller {
  public:
    MaterialRef material;
    void onImageRendered(RenderImage& source, RenderImage& destination) override {
        blit(source, destination, material.resolve(scene()).get());
    }
};
GOLAZOR_REGISTER(TestImagePass) {
    type.field("material", &TestImagePass::material);
}

namespace {

using nlohmann::json;

json meshObject(const std::string& name, json material, glm::vec3 at = {0.0f, 0.0f, 5.0f},
                std::string mesh = "Box") {
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components", {{{"type", "MeshRenderer"}, {"mesh", mesh}, {"material", std::move(material)}}}}};
}

json cameraObject(json camera = json::object()) {
    camera["type"] = "Camera";
    return {{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {camera}}};
}

struct RenderFixture : ::testing::Test {
    TestEngine t;
    void start(json objects) {
        t.engine.library().addScene("R", {{"objects", std::move(objects)}});
        ASSERT_TRUE(t.engine.start("R")) << ::testing::PrintToString(t.log.lines());
    }
    MeshRenderer& renderer(const std::string& path) {
        return t.scene().tryFindAny(path)->get<MeshRenderer>();
    }
};

// Giving one object its own copy (the enhanced-materials upgrade) leaves the others that share
// the material as they are; changing the shared one reaches every user.
TEST_F(RenderFixture, OwnCopyOfASharedMaterialChangesAlone) {
    start({cameraObject(), meshObject("A", {{"name", "Kit"}, {"color", {1, 0, 0}}}), meshObject("B", "Kit"),
           meshObject("C", "Kit")});
    MeshRenderer& a = renderer("A");
    MeshRenderer& b = renderer("B");
    MeshRenderer& c = renderer("C");
    EXPECT_EQ(&a.sharedMaterial(), &b.sharedMaterial());
    a.material().shader = "Standard";
    a.material().color = {0, 1, 0, 1};
    EXPECT_TRUE(a.ownsMaterial());
    EXPECT_EQ(b.sharedMaterial().shader, "Mobile");
    EXPECT_EQ(b.sharedMaterial().color, glm::vec4(1, 0, 0, 1));
    b.sharedMaterial().setFloat("_Arc2", 90.0f);
    EXPECT_FLOAT_EQ(c.drawMaterial().getFloat("_Arc2"), 90.0f);
    EXPECT_FALSE(a.drawMaterial().hasFloat("_Arc2"));
    // A second call keeps the same copy, so the scroller's offset accumulates on one material.
    Material* first = &a.material();
    EXPECT_EQ(first, &a.material());
}

TEST_F(RenderFixture, PaletteMaterialsComeFromTheSceneFolder) {
    start({cameraObject(), meshObject("Pitch", "Grass"), meshObject("Odd", "NoSuchMaterial"),
           meshObject("Tinted", {{"base", "Grass"}, {"offset", {0, 0.5}}})});
    EXPECT_EQ(renderer("Pitch").drawMaterial().texture, "stripes");
    EXPECT_EQ(renderer("Tinted").drawMaterial().texture, "stripes");
    EXPECT_EQ(renderer("Tinted").drawMaterial().offset, glm::vec2(0, 0.5f));
    EXPECT_NE(&renderer("Tinted").drawMaterial(), &renderer("Pitch").drawMaterial());
    EXPECT_EQ(renderer("Odd").drawMaterial().color, glm::vec4(1, 0, 1, 1));
    EXPECT_TRUE(t.log.contains("NoSuchMaterial"));
}

TEST_F(RenderFixture, BadRenderDataFailsTheLoadNamingTheObject) {
    const json cases[] = {
        meshObject("Broken", {{"colour", {1, 0, 0}}}),
        {{"name", "Broken"}, {"components", {{{"type", "Camera"}, {"bloom", "strong"}}}}},
        {{"name", "Broken"}, {"components", {{{"type", "Animator"}, {"clips", {{{"name", "X"}}}}}}}},
        {{"name", "Broken"},
         {"components",
          {{{"type", "Animator"},
            {"clips", {{{"name", "X"}, {"idle", true}, {"tracks", {{"A", {{"spin", {}}}}}}}}}}}}},
    };
    for (const json& c : cases) {
        TestEngine fresh;
        fresh.engine.library().addScene("Bad", {{"objects", {c}}});
        EXPECT_FALSE(fresh.engine.start("Bad")) << c.dump();
        EXPECT_TRUE(fresh.log.contains("Broken")) << c.dump();
    }
}

// A profile lacks what its scene file leaves out; the game then finds no setting.
TEST_F(RenderFixture, EffectSettingsExistOnlyWhereTheProfileHasThem) {
    start({cameraObject({{"bloom", 0.0}, {"vignette", 0.2}})});
    Camera* camera = mainCamera(t.scene());
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->bloomSetting(), nullptr);
    EXPECT_FLOAT_EQ(camera->vignetteSetting()->intensity, 0.2f);
    EXPECT_EQ(camera->lensDistortionSetting(), nullptr);
    EXPECT_EQ(camera->chromaticAberrationSetting(), nullptr);
    camera->bloomSetting()->intensity = 20.0f;
    EXPECT_FLOAT_EQ(camera->bloom.intensity, 20.0f);
}

TEST_F(RenderFixture, MainCameraPrefersTheTagAndSkipsInactiveOnes) {
    start(
        {{{"name", "Other"}, {"components", {{{"type", "Camera"}}}}},
         {{"name", "Off"}, {"tag", "MainCamera"}, {"active", false}, {"components", {{{"type", "Camera"}}}}},
         cameraObject()});
    EXPECT_EQ(mainCamera(t.scene())->object().name(), "Main Camera");
    t.scene().tryFindAny("Main Camera")->setActive(false);
    EXPECT_EQ(mainCamera(t.scene())->object().name(), "Other");
    // With no camera left the look-up that ends a step fails with a "not found" line.
    t.scene().tryFindAny("Other")->setActive(false);
    EXPECT_EQ(mainCamera(t.scene()), nullptr);
    try {
        findMainCamera(t.scene());
        ADD_FAILURE() << "no LookupError";
    } catch (const LookupError& e) {
        EXPECT_NE(std::string(e.what()).find("Main camera not found in scene"), std::string::npos)
            << e.what();
    }
}

// The camera looks along its forward axis: x to the right, y up, on a picture with its origin top-left.
TEST_F(RenderFixture, WorldPointsLandWhereTheCameraLooks) {
    start({cameraObject()});
    const Camera& camera = *mainCamera(t.scene());
    const struct {
        glm::vec3 world;
        glm::vec2 expected;
    } cases[] = {{{0, 0, 10}, {640, 360}}, {{0, 0, 100}, {640, 360}}};
    for (const auto& c : cases) {
        const auto at = camera.worldToScreen(c.world, 1280, 720);
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(at->x, c.expected.x, 0.5f);
        EXPECT_NEAR(at->y, c.expected.y, 0.5f);
    }
    EXPECT_GT(camera.worldToScreen({2, 0, 10}, 1280, 720)->x, 640.0f);
    EXPECT_LT(camera.worldToScreen({0, 2, 10}, 1280, 720)->y, 360.0f);
    EXPECT_FALSE(camera.worldToScreen({0, 0, -5}, 1280, 720).has_value());
}

TEST_F(RenderFixture, FrameGroupsSameMaterialAndMeshIntoOneBatch) {
    json objects = {cameraObject()};
    for (int i = 0; i < 12; ++i)
        objects.push_back(meshObject("Box" + std::to_string(i), "Kit_home", {i - 6.0f, 0, 10}));
    for (int i = 0; i < 3; ++i)
        objects.push_back(meshObject("Ball" + std::to_string(i), "Kit_home", {i, 1, 10}, "Sphere"));
    objects.push_back(meshObject("Hidden", "Kit_home", {0, 0, 10}));
    objects.back()["active"] = false;
    objects.push_back(meshObject("Behind", {{"color", {1, 1, 1}}}, {0, 0, -50}));
    objects.back()["components"][0]["cast_shadows"] = false;
    start(objects);
    renderer("Box3").material().color = {0, 0, 1, 1};
    FrameBuilder builder;
    RenderFrame frame;
    ASSERT_TRUE(builder.build(t.scene(), 1280, 720, frame));
    ASSERT_EQ(frame.opaque.size(), 3u);
    std::vector<uint32_t> counts;
    for (const DrawBatch& b : frame.opaque) counts.push_back(b.count);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<uint32_t>{1, 3, 11}));
    EXPECT_EQ(frame.meshes_seen, 16);
    EXPECT_EQ(frame.meshes_culled, 1);
    EXPECT_EQ(frame.models.size(), 15u);
    // The same list again allocates nothing new and gives the same batches.
    builder.build(t.scene(), 1280, 720, frame);
    EXPECT_EQ(frame.opaque.size(), 3u);
}

// Round things a few pixels across are drawn from the coarse shape, in batches of their own, and
// so is their highlight's mask, which must match the picture; boxes have no coarse shape.
TEST_F(RenderFixture, RoundThingsSmallOnScreenAreDrawnCoarseAndSoIsTheirHighlight) {
    json far_marked = meshObject("FarMarked", "Kit_away", {3, 0, 80}, "Sphere");
    far_marked["components"].push_back({{"type", "Outline"}});
    start({cameraObject(), meshObject("Near", "Kit_home", {0, 0, 10}, "Sphere"),
           meshObject("Far", "Kit_home", {-3, 0, 80}, "Sphere"), meshObject("FarBox", "Kit_home", {0, 0, 80}),
           far_marked});
    FrameBuilder builder;
    RenderFrame frame;
    ASSERT_TRUE(builder.build(t.scene(), 1280, 720, frame));
    const Material* home = &renderer("Near").drawMaterial();
    int fine_spheres = 0, coarse_spheres = 0;
    for (const DrawBatch& b : frame.opaque) {
        if (b.mesh == Primitive::Box) {
            EXPECT_FALSE(b.coarse);
        }
        if (b.mesh != Primitive::Sphere || b.material != home) continue;
        EXPECT_EQ(b.count, 1u) << "a near and a far sphere never share a batch";
        if (b.coarse) {
            ++coarse_spheres;
        } else {
            ++fine_spheres;
        }
    }
    EXPECT_EQ(fine_spheres, 1);
    EXPECT_EQ(coarse_spheres, 1);
    ASSERT_EQ(frame.outlines.size(), 1u);
    ASSERT_EQ(frame.outlines[0].batches.size(), 1u);
    EXPECT_TRUE(frame.outlines[0].batches[0].coarse);
}

// Opaque batches go near to far by how far they reach, so the pitch under everyone is drawn last
// and only where nothing covers it; see-through ones keep their own list.
TEST_F(RenderFixture, OpaqueBatchesRunFromNearToFarWithThePitchLast) {
    json pitch = meshObject("Pitch", "Grass", {0, -1, 30}, "Plane");
    pitch["scale"] = {40, 1, 70};
    start({cameraObject(), pitch, meshObject("Far", "Kit_away", {0, 0, 40}),
           meshObject("Near", "Kit_home", {0, 0, 4}),
           meshObject("Glass", {{"color", {1, 1, 1, 0.5}}}, {0, 0, 2})});
    FrameBuilder builder;
    RenderFrame frame;
    ASSERT_TRUE(builder.build(t.scene(), 1280, 720, frame));
    ASSERT_EQ(frame.opaque.size(), 3u);
    EXPECT_EQ(frame.opaque[0].material, &renderer("Near").drawMaterial());
    EXPECT_EQ(frame.opaque[1].material, &renderer("Far").drawMaterial());
    EXPECT_EQ(frame.opaque[2].material, &renderer("Pitch").drawMaterial());
    EXPECT_LT(frame.opaque[0].reach, frame.opaque[1].reach);
    EXPECT_EQ(frame.transparent.size(), 1u);
}

// What the camera glides through fades out towards the near clip instead of being cut open by
// it; the ground, a highlighted object (the ball, the teammate) and whatever stands further off
// are drawn whole. A fading solid still throws its shadow.
TEST_F(RenderFixture, SmallThingsNearTheCameraFadeAndKeepTheirShadow) {
    json pitch = meshObject("Pitch", "Grass", {0, -0.5f, 0}, "Plane");
    pitch["scale"] = {40, 1, 70};
    json ball = meshObject("Ball", "Kit_home", {0.5f, 0, 0.9f});
    ball["components"].push_back({{"type", "Outline"}});
    ball["components"][1]["enabled"] = false;
    start({cameraObject({{"near_clip", 0.3}, {"fade_distance", 1.0}}), pitch, ball,
           meshObject("Near", "Kit_away", {-0.5f, 0, 1.0f}), meshObject("Far", "Kit_away", {0, 0, 4})});
    FrameBuilder builder;
    RenderFrame frame;
    ASSERT_TRUE(builder.build(t.scene(), 1280, 720, frame));
    EXPECT_FLOAT_EQ(frame.fade.x, 0.3f);
    EXPECT_FLOAT_EQ(frame.fade.y, 1.3f);
    const Material* away = &renderer("Near").drawMaterial();
    ASSERT_EQ(frame.transparent.size(), 1u);
    EXPECT_TRUE(frame.transparent[0].fade);
    EXPECT_EQ(frame.transparent[0].material, away);
    EXPECT_EQ(frame.transparent[0].count, 1u);
    int shadow_only = 0, drawn_away = 0;
    for (const DrawBatch& b : frame.opaque) {
        EXPECT_FALSE(b.fade);
        shadow_only += b.material == nullptr && b.cast_shadows;
        if (b.material == away) drawn_away += static_cast<int>(b.count);
    }
    EXPECT_EQ(shadow_only, 1) << "the fading box's shadow";
    EXPECT_EQ(drawn_away, 1) << "the far box is drawn whole";
    EXPECT_EQ(frame.opaque.size(), 4u) << "the pitch, the ball, the far box and the shadow";

    // With no fade distance the near box is drawn whole and cut by the near clip.
    mainCamera(t.scene())->fade_distance = 0.0f;
    ASSERT_TRUE(builder.build(t.scene(), 1280, 720, frame));
    EXPECT_TRUE(frame.transparent.empty());
}

// Lines painted on the pitch (planes far longer than wide) are drawn see-through, kept a pixel
// and a half wide and blended at their edges, before anything else see-through; the pitch
// itself stays solid, and a line still throws the shadow it would.
TEST_F(RenderFixture, PitchLinesAreDrawnAsBlendedStripsUnderOtherSeeThroughThings) {
    json pitch = meshObject("Pitch", "Grass", {0, -1, 30}, "Plane");
    pitch["scale"] = {40, 1, 70};
    json line = meshObject("Line", "Line", {0, -0.99f, 30}, "Plane");
    line["scale"] = {0.05, 1, 40};
    json across = meshObject("Across", "Line", {0, -0.99f, 20}, "Plane");
    across["scale"] = {14, 1, 0.06};
    start({cameraObject(), meshObject("Glass", {{"color", {1, 1, 1, 0.5}}}, {0, 0, 6}), pitch, line, across});
    FrameBuilder builder;
    RenderFrame frame;
    ASSERT_TRUE(builder.build(t.scene(), 1280, 720, frame));
    ASSERT_EQ(frame.transparent.size(), 2u);
    EXPECT_TRUE(frame.transparent[0].thin);
    EXPECT_EQ(frame.transparent[0].count, 2u) << "both lines in one batch";
    EXPECT_FALSE(frame.transparent[1].thin) << "the glass comes after the lines";
    bool pitch_solid = false;
    int shadow_only = 0;
    for (const DrawBatch& b : frame.opaque) {
        EXPECT_FALSE(b.thin);
        pitch_solid |= b.material == &renderer("Pitch").drawMaterial();
        shadow_only += b.material == nullptr ? static_cast<int>(b.count) : 0;
    }
    EXPECT_TRUE(pitch_solid);
    EXPECT_EQ(shadow_only, 2) << "the lines' shadows";
}

// The child of `object` named `name`, or null.
const json* childNamed(const json& object, const std::string& name) {
    const auto children = object.find("children");
    if (children == object.end()) return nullptr;
    for (const json& c : *children)
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

float heightOf(const json& object) {
    return object.contains("position") ? object["position"][1].get<float>() : 0.0f;
}

// Every figure built as a player has a neck that closes the gap between the top of its shirt
// and the bottom of its face, so no head floats over its body when seen close up.
TEST(CharacterTemplates, EveryPlayerFigureHasANeck) {
    int figures = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(GOLAZOR_SCENE_DIR) + "/templates")) {
        if (entry.path().filename().string().rfind("Character_", 0) != 0) continue;
        std::ifstream in(entry.path());
        const json root = json::parse(in);
        const json* model = childNamed(root, "Model");
        const json* torso = model ? childNamed(*model, "Torso") : nullptr;
        const json* head = model ? childNamed(*model, "Head") : nullptr;
        const json* shirt = torso ? childNamed(*torso, "Shirt") : nullptr;
        const json* face = head ? childNamed(*head, "Face") : nullptr;
        if (!shirt || !face) continue;
        ++figures;
        const std::string name = entry.path().stem().string();
        const json* neck = childNamed(*head, "Neck");
        ASSERT_NE(neck, nullptr) << name;
        const float shirt_top =
            heightOf(*torso) + heightOf(*shirt) + (*shirt)["scale"][1].get<float>() * 0.5f;
        const float face_bottom = heightOf(*head) + heightOf(*face) - (*face)["scale"][1].get<float>() * 0.5f;
        const float neck_y = heightOf(*head) + heightOf(*neck);
        const float neck_half = (*neck)["scale"][1].get<float>() * 0.5f;
        EXPECT_LE(neck_y - neck_half, shirt_top) << name << ": the neck reaches into the shirt";
        EXPECT_GE(neck_y + neck_half, face_bottom) << name << ": the neck reaches into the face";
        EXPECT_LT((*neck)["scale"][0].get<float>(), (*face)["scale"][0].get<float>()) << name;
    }
    EXPECT_GT(figures, 0) << "no player figure found";
}

TEST_F(RenderFixture, OutlineCoversTheMeshesBelowItAndNoFrameWithoutCamera) {
    json figure = meshObject("Figure", "Skin");
    figure["children"] = {meshObject("Arm", "Skin", {1, 0, 0}), meshObject("Leg", "Boot", {0, -1, 0})};
    figure["components"].push_back({{"type", "Outline"}, {"mode", "SilhouetteOnly"}});
    start({cameraObject(), figure, meshObject("Alone", "Skin", {3, 0, 5})});
    FrameBuilder builder;
    RenderFrame frame;
    ASSERT_TRUE(builder.build(t.scene(), 640, 360, frame));
    ASSERT_EQ(frame.outlines.size(), 1u);
    EXPECT_EQ(frame.outlines[0].mode, Outline::Mode::SilhouetteOnly);
    uint32_t outlined = 0;
    for (const DrawBatch& b : frame.outlines[0].batches) outlined += b.count;
    EXPECT_EQ(outlined, 3u);
    t.scene().tryFindAny("Figure")->get<Outline>().enabled = false;
    builder.build(t.scene(), 640, 360, frame);
    EXPECT_TRUE(frame.outlines.empty());
    t.scene().tryFindAny("Main Camera")->setActive(false);
    EXPECT_FALSE(builder.build(t.scene(), 640, 360, frame));
}

TEST_F(RenderFixture, ImagePassDrawsThroughItsMaterialOnlyWhileEnabled) {
    json camera = cameraObject();
    camera["components"].push_back({{"type", "TestImagePass"}, {"material", {{"shader", "Grayscale"}}}});
    start({camera});
    Camera& cam = *mainCamera(t.scene());
    auto& pass = cam.object().get<TestImagePass>();
    RenderImage first(64, 32, 1), a(64, 32, 2), b(64, 32, 3);
    EXPECT_EQ(runImagePasses(cam, first, a, b), 2u);
    EXPECT_EQ(a.writtenFrom(), 1u);
    ASSERT_NE(a.writtenThrough(), nullptr);
    EXPECT_EQ(a.writtenThrough()->shader, "Grayscale");
    pass.enabled = false;
    EXPECT_EQ(runImagePasses(cam, first, a, b), 1u);
}

TEST(Primitives, EveryShapeIsClosedAndFitsItsUnitBox) {
    for (int i = 0; i < static_cast<int>(Primitive::Count); ++i) {
        const auto p = static_cast<Primitive>(i);
        EXPECT_EQ(primitiveFromName(primitiveName(p)), p);
        const MeshData m = buildPrimitive(p);
        ASSERT_FALSE(m.indices.empty()) << primitiveName(p);
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (uint32_t index : m.indices) ASSERT_LT(index, m.vertices.size()) << primitiveName(p);
        for (const MeshVertex& v : m.vertices) {
            EXPECT_LE(glm::length(glm::max(glm::abs(v.position) - 0.5001f, 0.0f)), 0.0f) << primitiveName(p);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << primitiveName(p);
        }
    }
    EXPECT_FALSE(primitiveFromName("Teapot").has_value());
}

// The shadow pass draws round shapes coarse: as far as the fine shape each way, every corner on
// its surface (a sphere's at its radius), far fewer triangles; flat shapes stay as they are.
TEST(Primitives, CoarseShapesReachAsFarWithFewerCorners) {
    const auto bounds = [](const MeshData& m) {
        glm::vec3 low(1.0f), high(-1.0f);
        for (const MeshVertex& v : m.vertices) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
        }
        return std::pair{low, high};
    };
    for (int i = 0; i < static_cast<int>(Primitive::Count); ++i) {
        const auto p = static_cast<Primitive>(i);
        const MeshData fine = buildPrimitive(p), coarse = buildCoarsePrimitive(p);
        ASSERT_FALSE(coarse.indices.empty()) << primitiveName(p);
        for (uint32_t index : coarse.indices) ASSERT_LT(index, coarse.vertices.size()) << primitiveName(p);
        const auto [fine_low, fine_high] = bounds(fine);
        const auto [low, high] = bounds(coarse);
        EXPECT_LT(glm::length(low - fine_low) + glm::length(high - fine_high), 1e-4f) << primitiveName(p);
        const bool round = p == Primitive::Sphere || p == Primitive::Cylinder || p == Primitive::Capsule ||
                           p == Primitive::Cone;
        if (round)
            EXPECT_LE(coarse.indices.size() * 2, fine.indices.size()) << primitiveName(p);
        else
            EXPECT_EQ(coarse.indices.size(), fine.indices.size()) << primitiveName(p);
    }
    const MeshData sphere = buildCoarsePrimitive(Primitive::Sphere);
    EXPECT_LE(sphere.indices.size() * 4, buildPrimitive(Primitive::Sphere).indices.size());
    for (const MeshVertex& v : sphere.vertices) EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-5f);
}

// The ring's u runs once round, so cutting at "_Arc2" degrees keeps that share of the circle.
TEST(Primitives, RingAroundCoordinateFollowsTheAngle) {
    const MeshData ring = buildPrimitive(Primitive::Ring);
    for (const MeshVertex& v : ring.vertices) {
        float angle = std::atan2(v.position.x, v.position.z) / glm::two_pi<float>();
        if (angle < 0.0f) angle += 1.0f;
        if (v.uv.x > 0.999f) angle = angle < 0.5f ? angle + 1.0f : angle;
        EXPECT_NEAR(angle, v.uv.x, 1e-3f);
    }
}

json animatedFigure() {
    const json clips = {
        {{"name", "Die"},
         {"bool", "Die"},
         {"tracks", {{".", {{"rotation", {{0, 0, 0, 0}, {0.5, -90, 0, 0}}}}}}}},
        {{"name", "Jump"},
         {"trigger", "Jump"},
         {"tracks", {{"Body", {{"position", {{0, 0, 0, 0}, {0.25, 0, 1, 0}, {0.5, 0, 0, 0}}}}}}}},
        {{"name", "Run"},
         {"idle", true},
         {"loop", true},
         {"tracks", {{"Leg", {{"rotation", {{0, 30, 0, 0}, {0.5, -30, 0, 0}, {1.0, 30, 0, 0}}}}}}}},
    };
    return {{"name", "Figure"},
            {"components", {{{"type", "Animator"}, {"blend", 0.0}, {"clips", clips}}}},
            {"children", {{{"name", "Body"}, {"position", {0, 1, 0}}}, {{"name", "Leg"}}}}};
}

TEST_F(RenderFixture, TriggerPlaysItsClipOnceThenIdleResumes) {
    start({animatedFigure()});
    auto& anim = t.scene().tryFindAny("Figure")->get<Animator>();
    SceneObject& body = *t.scene().tryFindAny("Figure/Body");
    t.frames(3);
    EXPECT_EQ(anim.currentClip(), "Run");
    anim.SetTrigger("Jump");
    t.frames(15);  // a quarter second: the top of the jump
    EXPECT_EQ(anim.currentClip(), "Jump");
    EXPECT_NEAR(body.localPosition().y, 2.0f, 0.1f);
    t.frames(20);
    EXPECT_EQ(anim.currentClip(), "Run");
    EXPECT_NEAR(body.localPosition().y, 1.0f, 1e-4f);
    EXPECT_FALSE(anim.GetTrigger("Jump"));
}

// A fall holds its last pose while the bool holds, even past the clip's end, and wins over a jump.
TEST_F(RenderFixture, BoolClipHoldsItsLastPoseAndPauseFreezesIt) {
    start({animatedFigure()});
    auto& anim = t.scene().tryFindAny("Figure")->get<Animator>();
    SceneObject& figure = *t.scene().tryFindAny("Figure");
    anim.SetBool("Die", true);
    anim.SetTrigger("Jump");
    t.frames(60);
    EXPECT_EQ(anim.currentClip(), "Die");
    EXPECT_NEAR(figure.eulerAngles().x, 270.0f, 0.1f);
    anim.SetBool("Die", false);
    t.engine.time().setTimeScale(0.0f);
    const glm::quat before = figure.localRotation();
    t.frames(10);
    EXPECT_EQ(anim.currentClip(), "Die");
    EXPECT_NEAR(glm::dot(before, figure.localRotation()), 1.0f, 1e-5f);
    // The jump asked for during the fall was kept and plays once time runs again.
    t.engine.time().setTimeScale(1.0f);
    t.frames(1);
    EXPECT_EQ(anim.currentClip(), "Jump");
}

// A fall in the middle of a jump ends the jump: when the figure gets up it stands, rather than
// leaping again from the start of the jump (a revived player hung in the air, arms spread).
TEST_F(RenderFixture, AJumpCutShortByAFallIsNotReplayedAfterIt) {
    start({animatedFigure()});
    auto& anim = t.scene().tryFindAny("Figure")->get<Animator>();
    SceneObject& body = *t.scene().tryFindAny("Figure/Body");
    anim.SetTrigger("Jump");
    t.frames(10);
    ASSERT_EQ(anim.currentClip(), "Jump");
    anim.SetBool("Die", true);
    t.frames(30);
    EXPECT_EQ(anim.currentClip(), "Die");
    anim.SetBool("Die", false);
    for (int frame = 0; frame < 20; ++frame) {
        t.frames(1);
        EXPECT_EQ(anim.currentClip(), "Run") << "frame " << frame << " after getting up";
        EXPECT_NEAR(body.localPosition().y, 1.0f, 1e-4f) << "frame " << frame << " after getting up";
    }
}

// Every scene file and template the project ships loads with its render data.
TEST(RenderScenes, DemoAndCharacterTemplatesLoadCleanly) {
    TestEngine t;
    ASSERT_TRUE(t.engine.start("Demo")) << ::testing::PrintToString(t.log.lines());
    t.frames(30);
    for (const auto& line : t.log.lines()) EXPECT_EQ(line.find("Render"), std::string::npos) << line;
    for (const auto& line : t.log.lines()) EXPECT_EQ(line.find("Animator"), std::string::npos) << line;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(GOLAZOR_SCENE_DIR) + "/templates")) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("Character_", 0) != 0 && name.rfind("Prop_", 0) != 0) continue;
        EXPECT_NO_THROW(t.scene().instantiate(name)) << name;
    }
    FrameBuilder builder;
    RenderFrame frame;
    ASSERT_TRUE(builder.build(t.scene(), 1280, 720, frame));
    // Round things far off are batched apart from the same shapes near by (drawn coarse): each
    // such batch may add its draw and its shadow's.
    int coarse = 0;
    for (const DrawBatch& b : frame.opaque) coarse += b.coarse;
    EXPECT_GT(coarse, 0);
    EXPECT_LE(frame.sceneDrawCalls(), 150 + 2 * coarse);
}

}  // namespace
}  // namespace golazor::test
