#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>

#include "platform/build_config.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_parts.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_image.h"
#include "platform/ui/ui_draw_list.h"

namespace golazor {
namespace {

constexpr int kShadowSize = 1024;
// Round things up to this many shadow texels across throw their shadows from coarse shapes.
constexpr float kCoarseLargestTexels = 16.0f;
constexpr uint32_t kNoProgram = ~0u;
// The mesh program's fade for things that do not fade: it has faded in wholly behind the camera,
// so everything in view keeps its alpha exactly.
constexpr glm::vec2 kNoFade{-2.0f, -1.0f};
// The bloom's pictures are this many times smaller than the screen each way.
constexpr int kBloomDivisor = 8;
// Texels between the blur's taps: one pass of this spreads as far as passes of a half and one
// texel in a row (the variances add up).
constexpr float kBloomStep = 1.118f;
constexpr const char* kDesktopVersion = "#version 330 core";
constexpr const char* kEsVersion = "#version 300 es";
// The sky's grid: cells of 80 x 30 pixels at 1280 x 720.
constexpr int kSkyColumns = 16;
constexpr int kSkyRows = 24;

struct GpuMesh {
    GlId vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
};

int shadingOf(const Material& m) {
    if (m.shader == "Unlit") return 0;
    if (m.shader == "Standard") return 2;
    return 1;
}

// Closed shapes show only their outer side, so their far faces need not be drawn; thin ones
// (planes, rings, quads) are seen from both sides.
bool closedShape(Primitive p) {
    return p == Primitive::Box || p == Primitive::Sphere || p == Primitive::Cylinder ||
           p == Primitive::Capsule || p == Primitive::Cone;
}

// Effects that fade out approach a strength of 0 without reaching it. Below these strengths an
// effect moves no pixel by a twentieth of a pixel nor changes its colour by half a level, so it
// is left out, and with it the full-screen pass it would need.
constexpr float kLeastDistortion = 0.015f;
constexpr float kLeastAberration = 0.002f;
constexpr float kLeastBloom = 0.0025f;
constexpr float kLeastVignette = 1.0f / 512.0f;

bool effectOn(const EffectSetting& e, float least) {
    return e.present && std::abs(e.intensity) >= least;
}

bool aberrationOn(const Camera& camera) {
    return effectOn(camera.chromatic_aberration, kLeastAberration) &&
           camera.chromatic_aberration.intensity > 0.0f;
}

}  // namespace

struct GlRenderer::Impl {
    explicit Impl(std::string resources)
        : textures(resources + "/sprites"),
          passes(
              {&shaders, &scene_target, [](void* self) { static_cast<Impl*>(self)->fullScreen(); }, this}) {}

    ShaderLibrary shaders;
    TextureCache textures;
    UiPainter ui;
    FrameBuilder builder;
    RenderFrame frame;
    GpuMesh meshes[static_cast<size_t>(Primitive::Count)];
    // The same shapes with fewer corners, for round things small on screen or in the shadow map.
    GpuMesh coarse_meshes[static_cast<size_t>(Primitive::Count)];
    GlId instances = 0;
    size_t instance_capacity = 0;
    std::vector<glm::mat4> upload;
    GlId empty_vao = 0;
    GlId depth = 0;
    GlId shadow_fbo = 0, shadow_map = 0;
    Target scene_target, bloom_a, bloom_b;
    ImagePasses passes;
    // The window's stand-in when drawing offscreen, laid out as a window's pixels are.
    Target screen;
    bool offscreen = false;
    // The window's size, and the size the scene and its effects are drawn at: the window's times
    // the render scale; the composite brings the picture up to the window.
    int width = 0, height = 0;
    int scene_width = 0, scene_height = 0;
    float render_scale = 1.0f;
    bool flat_surfaces = false;
    int draw_calls = 0;

    void fullScreen() {
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++draw_calls;
    }

    void uploadMesh(GpuMesh& m, const MeshData& data);
    void uploadMeshes();
    void makeSceneTarget();
    void makeShadowMap();
    void resize(int w, int h);
    void sizePictures();
    void uploadInstances();
    void bindInstances(uint32_t first);
    enum class Shape { AsBatch, Fine, Coarse };
    void drawBatch(const DrawBatch& batch, uint32_t base, Shape shape = Shape::AsBatch);
    bool smallInShadow(const DrawBatch& batch, float texel) const;
    bool cullable(const DrawBatch& batch) const;
    // The shapes wind counter-clockwise seen from outside; the camera's and the light's
    // left-handed projections mirror that on screen, so outer faces come out clockwise.
    void cullFor(const DrawBatch& batch) {
        if (cullable(batch)) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    void shadowPass();
    void scenePass(GlId target);
    void drawSky(const Camera& camera);
    void fadeDepth();
    void drawSprites(bool overlay);
    void drawOverlay(GlId screen);
    void useMesh(uint32_t features);
    void drawMeshBatch(const DrawBatch& batch, uint32_t base, GlId texture);
    void outlineMask();
    void bloom(const Camera& camera, GlId source);
    void drawScene(const Camera& camera, GlId screen, RenderStats& stats);
    // With pass timing on, each part of the frame is waited for and its time since the last
    // mark kept in `slot`.
    void mark(double& slot) {
        if (!timed) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        slot = std::chrono::duration<double, std::milli>(now - last_mark).count();
        last_mark = now;
    }
    bool timed = false;
    std::chrono::steady_clock::time_point last_mark;
    void composite(const Camera& camera, const Target& picture, GlId screen, uint32_t features);
    void copyPicture(const Target& picture, GlId screen);
    bool findOutlineRects(const Camera& camera, uint32_t features);
    void drawComposite(const Camera& camera, uint32_t features, float vignette_strength);
    void drawVignette();
    // The widest outline of the frame in pixels, at least one.
    float outlineReach() const {
        float reach = 1.0f;
        for (const OutlineGroup& o : frame.outlines)
            reach = std::max(reach, o.width * static_cast<float>(height) / 720.0f);
        return reach;
    }

    uint32_t mesh_program = kNoProgram;
    // What the mesh program writes into alpha (its u_alpha): the highlight mask shares the
    // scene's picture, so while there is one, opaque surfaces and the sky leave its empty code.
    glm::vec2 mesh_alpha{0.0f, 1.0f};
    // The highlight groups' colours, as the mask's codes number them.
    std::vector<glm::vec3> outline_colors;
    // The colour multiply of the folded image passes, applied by the composite, or by the scene's
    // own shaders (`scene_grade`) when nothing else comes between.
    glm::vec3 grade{1.0f};
    glm::vec3 scene_grade{1.0f};
    // The vignette's strength this frame, 0 when off; whether bloom shows.
    float vignette = 0.0f;
    bool bloom_shown = false;
    // The effects' programs are compiled with the first scene whose camera has them (see
    // prepareEffects).
    bool effects_prepared = false;
    void prepareEffects(const Camera& camera);
    std::vector<glm::mat4> group_models;
    std::vector<PixelRect> outline_rects;

    // Still frames: the digests of last frame's scene and interface, and the scene's finished
    // picture kept for frames where only the interface changes (kept only when a still scene
    // meets a changing interface: a paused match, a game over, a menu over a standing scene).
    // It goes into the scene's own picture when that has the window's size, as nothing draws the
    // scene again until it moves: a window-sized picture less at every game over. A scene drawn
    // smaller than the window keeps it in `kept`.
    enum class Show { Nothing, Interface, Everything, EverythingAndKeep };
    Show decide(bool seen, uint64_t scene, uint64_t ui);
    void keepPicture(GlId screen);
    void showKept(GlId screen);
    void forgetKept();
    uint64_t sceneDigest(bool seen) const;
    bool keep_still = false;
    bool interface_every_frame = false;
    bool redraw = true;
    uint64_t last_scene = 0, last_ui = 0, kept_scene = 0;
    Target kept;
    // Which picture holds the kept one; none while nothing is kept.
    const Target* kept_in = nullptr;

    // Frames that show a part alone: the window keeps its back buffer's picture between them (no
    // swap). After a swap the back buffer holds nothing certain, so the first such frame draws
    // it whole and still shows only the part that changed.
    RenderStats::Part changedPart(const UiDrawList& ui, const std::vector<glm::vec4>& reach) const;
    bool partial_present = false;
    bool back_kept = false;
    UiDrawList last_list;
    std::vector<glm::vec4> last_reach;
    int last_width = 0, last_height = 0;
    // Whether the last frame drew a 3D scene: a screen of interface alone that follows one has
    // nothing of its picture in common with it.
    bool last_seen = false;
};

void GlRenderer::Impl::uploadMesh(GpuMesh& m, const MeshData& data) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.index_count = static_cast<GLsizei>(data.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribDivisor(3 + c, 1);
    }
}

void GlRenderer::Impl::uploadMeshes() {
    for (size_t i = 0; i < static_cast<size_t>(Primitive::Count); ++i) {
        const auto primitive = static_cast<Primitive>(i);
        uploadMesh(meshes[i], buildPrimitive(primitive));
        uploadMesh(coarse_meshes[i], buildCoarsePrimitive(primitive));
    }
    glBindVertexArray(0);
}

void GlRenderer::Impl::makeSceneTarget() {
    if (!depth) glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, scene_width, scene_height);
    makeTarget(scene_target, scene_width, scene_height, depth, GL_LINEAR);
}

void GlRenderer::Impl::makeShadowMap() {
    glGenFramebuffers(1, &shadow_fbo);
    glGenTextures(1, &shadow_map);
    glBindTexture(GL_TEXTURE_2D, shadow_map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map, 0);
}

// Pictures are made when a frame first needs them (a menu without a camera needs none of them)
// and remade here only once they exist.
void GlRenderer::Impl::sizePictures() {
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * render_scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * render_scale)));
    if (w == scene_width && h == scene_height) return;
    scene_width = w;
    scene_height = h;
    if (scene_target.fbo) makeSceneTarget();
    for (Target* t : {&bloom_a, &bloom_b})
        if (t->fbo)
            makeTarget(*t, std::max(1, w / kBloomDivisor), std::max(1, h / kBloomDivisor), 0, GL_LINEAR);
}

void GlRenderer::Impl::resize(int w, int h) {
    width = w;
    height = h;
    sizePictures();
    if (offscreen) makeTarget(screen, w, h, 0, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Every model matrix of the frame goes up in one buffer; batches point into it.
void GlRenderer::Impl::uploadInstances() {
    upload.clear();
    upload.insert(upload.end(), frame.models.begin(), frame.models.end());
    upload.insert(upload.end(), frame.outline_models.begin(), frame.outline_models.end());
    for (const SpriteDraw& s : frame.sprites) upload.push_back(s.model);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    const size_t bytes = upload.size() * sizeof(glm::mat4);
    if (bytes > instance_capacity) {
        instance_capacity = std::max(bytes, instance_capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphaning keeps the driver from waiting on last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload.data());
}

void GlRenderer::Impl::bindInstances(uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    const size_t base = static_cast<size_t>(first) * sizeof(glm::mat4);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
}

// True when the batch's far faces can be skipped: a closed shape none of whose instances is
// mirrored (a mirror turns its faces inside out).
bool GlRenderer::Impl::cullable(const DrawBatch& batch) const {
    if (!closedShape(batch.mesh)) return false;
    for (uint32_t i = batch.first; i < batch.first + batch.count; ++i)
        if (glm::determinant(glm::mat3(frame.models[i])) <= 0.0f) return false;
    return true;
}

// The fine or coarse shape as the batch says (by its size on screen), unless told otherwise (the
// shadow pass goes by the size in the shadow map).
void GlRenderer::Impl::drawBatch(const DrawBatch& batch, uint32_t base, Shape shape) {
    const bool coarse = shape == Shape::Coarse || (shape == Shape::AsBatch && batch.coarse);
    const GpuMesh& m = (coarse ? coarse_meshes : meshes)[static_cast<size_t>(batch.mesh)];
    glBindVertexArray(m.vao);
    bindInstances(base + batch.first);
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.count));
    ++draw_calls;
}

void GlRenderer::Impl::shadowPass() {
    if (!shadow_fbo) makeShadowMap();
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Each program the driver keeps costs memory: the mask's draws depth alone as well.
    if (shaders.use(Program::Mask)) {
        glUniformMatrix4fv(shaders.uniform("u_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(frame.light_view_projection));
        // The light's square is twice its extent across, in kShadowSize texels.
        const glm::mat4& light = frame.light_view_projection;
        const float across = glm::length(glm::vec3(light[0][0], light[1][0], light[2][0]));
        const float texel = across > 0.0f ? 2.0f / (across * static_cast<float>(kShadowSize)) : 1.0f;
        for (const DrawBatch& b : frame.opaque)
            if (b.cast_shadows) {
                cullFor(b);
                drawBatch(b, 0, smallInShadow(b, texel) ? Shape::Coarse : Shape::Fine);
            }
        glDisable(GL_CULL_FACE);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// A round thing a few texels across throws the same shadow from its coarse shape: its corners
// lie on the fine shape, and the faces between stray from it by under a fiftieth of its width,
// a third of a texel at kCoarseLargestTexels. Setting up triangles is much of what a software
// renderer's shadow pass costs, and the figures' heads and hands have a great many.
bool GlRenderer::Impl::smallInShadow(const DrawBatch& batch, float texel) const {
    const float largest = kCoarseLargestTexels * texel;
    for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
        const glm::mat4& m = frame.models[i];
        if (std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                      glm::length(glm::vec3(m[2]))}) > largest)
            return false;
    }
    return true;
}

// Switches to the mesh program with `features` and gives it the frame's light and camera.
void GlRenderer::Impl::useMesh(uint32_t features) {
    if (features == mesh_program) return;
    mesh_program = features;
    if (!shaders.use(Program::Mesh, features)) return;
    glUniformMatrix4fv(shaders.uniform("u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.view_projection));
    glUniformMatrix4fv(shaders.uniform("u_light_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.light_view_projection));
    glUniform3fv(shaders.uniform("u_light_dir"), 1, glm::value_ptr(frame.light_direction));
    const glm::vec3 light = frame.has_light ? frame.light_color : glm::vec3(0.75f);
    glUniform3fv(shaders.uniform("u_light_color"), 1, glm::value_ptr(light));
    glUniform3fv(shaders.uniform("u_ambient"), 1, glm::value_ptr(frame.ambient));
    glUniform3fv(shaders.uniform("u_camera_pos"), 1, glm::value_ptr(frame.camera_position));
    glUniform3fv(shaders.uniform("u_grade"), 1, glm::value_ptr(scene_grade));
    glUniform2fv(shaders.uniform("u_alpha"), 1, glm::value_ptr(mesh_alpha));
    glUniform1i(shaders.uniform("u_texture"), 0);
    glUniform1i(shaders.uniform("u_shadow"), 1);
    glUniform1f(shaders.uniform("u_shadow_texel"), 1.0f / static_cast<float>(kShadowSize));
    if (features & MeshFeature::kThin)
        glUniform2f(shaders.uniform("u_half_pixels"), 0.5f * static_cast<float>(scene_width),
                    0.5f * static_cast<float>(scene_height));
}

// One batch through the mesh program that does just what its material needs; `texture`, when
// not 0, stands in for the material's (sprites).
void GlRenderer::Impl::drawMeshBatch(const DrawBatch& batch, uint32_t base, GlId texture) {
    const Material& m = *batch.material;
    const bool stripes = !texture && m.texture == TextureCache::kStripes;
    const bool checker = !texture && m.texture == TextureCache::kChecker;
    if (!texture && !stripes && !checker) texture = textures.get(m.texture);
    const float arc = batch.mesh == Primitive::Ring ? m.getFloat("_Arc2", 360.0f) : 360.0f;
    uint32_t features = 0;
    const int shading = shadingOf(m);
    if (shading >= 1) features |= MeshFeature::kLit | (frame.shadows ? MeshFeature::kShadow : 0u);
    if (shading == 2) features |= MeshFeature::kStandard;
    if (texture) features |= MeshFeature::kTexture;
    if (stripes) features |= MeshFeature::kStripes;
    if (checker) features |= MeshFeature::kChecker;
    // Cutting pixels away keeps the driver from testing depth before shading, so only meshes
    // that can lose pixels do it.
    if (arc < 360.0f || m.color.a < 0.02f || (texture && textures.seeThrough(texture)))
        features |= MeshFeature::kClip;
    if (batch.thin) features |= MeshFeature::kThin;
    if (flat_surfaces) features &= MeshFeature::kClip | MeshFeature::kThin;
    useMesh(features);
    glUniform2fv(shaders.uniform("u_fade"), 1, glm::value_ptr(batch.fade ? frame.fade : kNoFade));
    glUniform4fv(shaders.uniform("u_color"), 1, glm::value_ptr(m.color));
    glUniform3fv(shaders.uniform("u_emission"), 1, glm::value_ptr(m.emission));
    glUniform4f(shaders.uniform("u_uv_transform"), m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
    glUniform1f(shaders.uniform("u_arc"), arc);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    drawBatch(batch, base);
}

void GlRenderer::Impl::scenePass(GlId target) {
    const Camera& camera = *frame.camera;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, scene_width, scene_height);
    glDepthMask(GL_TRUE);
    // The sky leaves the ground colour where its gradient has reached it (see the sky shader).
    const glm::vec3 clear = glm::vec3(camera.background) * scene_grade;
    const float opaque_alpha = frame.outlines.empty() ? 1.0f : 0.0f;
    glClearColor(clear.r, clear.g, clear.b, opaque_alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    mesh_program = kNoProgram;
    mesh_alpha = {0.0f, opaque_alpha};
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_map);
    for (const DrawBatch& b : frame.opaque)
        if (b.material) {
            cullFor(b);
            drawMeshBatch(b, 0, 0);
        }
    glDisable(GL_CULL_FACE);
    if (!camera.solidClear()) drawSky(camera);
    // See-through surfaces blend their colour and keep the picture's alpha.
    mesh_program = kNoProgram;
    mesh_alpha = {1.0f, 0.0f};
    fadeDepth();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    // Fading solids show only their outer side, as they do whole.
    for (const DrawBatch& b : frame.transparent) {
        if (b.material->on_top) continue;
        if (b.fade) cullFor(b);
        drawMeshBatch(b, 0, 0);
        glDisable(GL_CULL_FACE);
    }
    // Marks that must stay in sight come over everything drawn so far.
    glDisable(GL_DEPTH_TEST);
    for (const DrawBatch& b : frame.transparent)
        if (b.material->on_top) drawMeshBatch(b, 0, 0);
    glEnable(GL_DEPTH_TEST);
    drawSprites(false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Sprites: unlit, tinted, each its own draw as each may show another picture. The scene's own
// in the scene pass; the overlay ones over the finished picture.
void GlRenderer::Impl::drawSprites(bool overlay) {
    const uint32_t sprite_base = static_cast<uint32_t>(frame.models.size() + frame.outline_models.size());
    Material sprite_material;
    sprite_material.shader = "Unlit";
    for (size_t i = 0; i < frame.sprites.size(); ++i) {
        const SpriteDraw& s = frame.sprites[i];
        if (s.overlay != overlay) continue;
        sprite_material.color = s.color;
        const GlId texture = textures.sprite(*s.sprite);
        drawMeshBatch({Primitive::Quad, &sprite_material, static_cast<uint32_t>(i), 1, false}, sprite_base,
                      texture ? texture : textures.white());
    }
}

// The overlay sprites over the finished picture at the window's size: no depth, blended, the
// picture's alpha kept.
void GlRenderer::Impl::drawOverlay(GlId screen) {
    const auto over = [](const SpriteDraw& s) { return s.overlay; };
    if (std::none_of(frame.sprites.begin(), frame.sprites.end(), over)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    mesh_program = kNoProgram;
    mesh_alpha = {1.0f, 0.0f};
    drawSprites(true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Fading things first leave their depth alone, so that only the side of them nearest the camera
// blends in: a fading figure shows as one see-through shape, not its parts through each other.
void GlRenderer::Impl::fadeDepth() {
    const auto fading = [](const DrawBatch& b) { return b.fade; };
    if (std::none_of(frame.transparent.begin(), frame.transparent.end(), fading)) return;
    if (!shaders.use(Program::Mask)) return;
    mesh_program = kNoProgram;
    glUniformMatrix4fv(shaders.uniform("u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.view_projection));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const DrawBatch& b : frame.transparent)
        if (b.fade) {
            cullFor(b);
            drawBatch(b, 0);
        }
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The sky fills what the opaque meshes left, on the far plane behind them.
void GlRenderer::Impl::drawSky(const Camera& camera) {
    if (!shaders.use(Program::Sky)) return;
    mesh_program = kNoProgram;
    glDepthMask(GL_FALSE);
    const glm::mat4 inverse = glm::inverse(frame.view_projection);
    glUniformMatrix4fv(shaders.uniform("u_inverse_view_projection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(shaders.uniform("u_top"), 1, glm::value_ptr(glm::vec3(camera.sky_top)));
    glUniform3fv(shaders.uniform("u_horizon"), 1, glm::value_ptr(glm::vec3(camera.sky_horizon)));
    glUniform3fv(shaders.uniform("u_ground"), 1, glm::value_ptr(glm::vec3(camera.background)));
    glUniform2i(shaders.uniform("u_cells"), kSkyColumns, kSkyRows);
    glUniform3fv(shaders.uniform("u_grade"), 1, glm::value_ptr(scene_grade));
    glUniform1f(shaders.uniform("u_alpha"), mesh_alpha.y);
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    ++draw_calls;
    glDepthMask(GL_TRUE);
}

// The highlight mask goes into the alpha of the scene's picture, tested against its depth: one
// draw where the object shows, one through all. Each pixel gets its group and what the composite
// makes of it (see the mask shader); a group's number is the place of its colour in the table.
void GlRenderer::Impl::outlineMask() {
    glBindFramebuffer(GL_FRAMEBUFFER, scene_target.fbo);
    glViewport(0, 0, scene_width, scene_height);
    if (!shaders.use(Program::Mask)) return;
    glUniformMatrix4fv(shaders.uniform("u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.view_projection));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    outline_colors.clear();
    const auto base = static_cast<uint32_t>(frame.models.size());
    for (const OutlineGroup& group : frame.outlines) {
        const glm::vec3 color(group.color);
        auto known = std::find(outline_colors.begin(), outline_colors.end(), color);
        if (known == outline_colors.end() && outline_colors.size() < static_cast<size_t>(kOutlineColors))
            known = outline_colors.insert(outline_colors.end(), color);
        const int number = known == outline_colors.end() ? kOutlineColors - 1
                                                         : static_cast<int>(known - outline_colors.begin());
        const bool all = group.mode == Outline::Mode::OutlineAll;
        const bool silhouette = group.mode == Outline::Mode::SilhouetteOnly;
        const int hidden = all ? 3 : silhouette ? 2 : 1;
        const int shown = silhouette ? 1 : 3;
        glUniform1f(shaders.uniform("u_code"), static_cast<float>(number * 4 + hidden));
        glDepthFunc(GL_ALWAYS);
        for (const DrawBatch& b : group.batches) drawBatch(b, base);
        glUniform1f(shaders.uniform("u_code"), static_cast<float>(number * 4 + shown));
        glDepthFunc(GL_LEQUAL);
        for (const DrawBatch& b : group.batches) drawBatch(b, base);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

// Bloom works on an eighth-size copy, as its glow is soft anyway: the bright parts, blurred one
// way, then the other. Every pass waits for the one before on the software renderer, so one
// blur each way, its taps spread to give the glow the width of two.
void GlRenderer::Impl::bloom(const Camera& camera, GlId source) {
    const int w = std::max(1, scene_width / kBloomDivisor), h = std::max(1, scene_height / kBloomDivisor);
    for (Target* t : {&bloom_a, &bloom_b})
        if (!t->fbo || t->width != w || t->height != h) makeTarget(*t, w, h, 0, GL_LINEAR);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, bloom_a.fbo);
    if (!shaders.use(Program::Bright)) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(shaders.uniform("u_source"), 0);
    // Strong bloom reaches further down into the mid-tones.
    const float threshold = std::clamp(0.85f - camera.bloom.intensity * 0.03f, 0.2f, 0.85f);
    glUniform1f(shaders.uniform("u_threshold"), threshold);
    glUniform3fv(shaders.uniform("u_grade"), 1, glm::value_ptr(grade));
    glUniform2f(shaders.uniform("u_texel"), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    fullScreen();
    if (!shaders.use(Program::Blur)) return;
    glUniform1i(shaders.uniform("u_source"), 0);
    const Target* from = &bloom_a;
    const Target* to = &bloom_b;
    for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, to->fbo);
        glBindTexture(GL_TEXTURE_2D, from->color);
        const glm::vec2 step = pass == 0 ? glm::vec2(1.0f / static_cast<float>(from->width), 0.0f)
                                         : glm::vec2(0.0f, 1.0f / static_cast<float>(from->height));
        glUniform2fv(shaders.uniform("u_step"), 1, glm::value_ptr(step * kBloomStep));
        fullScreen();
        std::swap(from, to);
    }
}

// The camera's effects over the picture into `screen`, bringing it up to the window's size
// when it was drawn smaller. The outline search costs most, so it runs only over the pixels that
// the highlighted objects can reach.
void GlRenderer::Impl::composite(const Camera& camera, const Target& picture, GlId screen,
                                 uint32_t features) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom_a.color);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, scene_target.color);
    glActiveTexture(GL_TEXTURE0);
    // With nothing but highlights and the vignette to add (most frames of a match), the picture
    // is copied as it is, which costs the software renderer half what reading it in the
    // composite does (nothing at all between pictures of one layout); the highlights are shaded
    // over their rectangles and the vignette multiplied in over the whole.
    const bool copied = (features & ~PostFeature::kOutline) == 0;
    const bool outlined = (features & PostFeature::kOutline) != 0;
    if (outlined && !findOutlineRects(camera, features)) {
        drawComposite(camera, features, vignette);
        return;
    }
    if (copied)
        copyPicture(picture, screen);
    else
        drawComposite(camera, features & ~PostFeature::kOutline, vignette);
    if (outlined) {
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& rect : outline_rects) {
            glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
            drawComposite(camera, features, copied ? 0.0f : vignette);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    if (copied && vignette > 0.0f) drawVignette();
}

// One rectangle per highlighted object, as two of them may stand far apart. False when together
// they cover most of the screen, which is then better shaded whole.
bool GlRenderer::Impl::findOutlineRects(const Camera& camera, uint32_t features) {
    const float distortion = (features & PostFeature::kDistort) ? camera.lens_distortion.intensity : 0.0f;
    outline_rects.clear();
    long area = 0;
    for (const OutlineGroup& group : frame.outlines) {
        group_models.clear();
        for (const DrawBatch& b : group.batches)
            group_models.insert(group_models.end(), frame.outline_models.begin() + b.first,
                                frame.outline_models.begin() + b.first + b.count);
        const PixelRect rect =
            outlineScreenRect(group_models, frame.view_projection, width, height, outlineReach(), distortion);
        if (rect.empty()) continue;
        outline_rects.push_back(rect);
        area += rect.area();
    }
    return area * 2 <= static_cast<long>(width) * height;
}

// Multiplies the vignette into what the screen holds; the alpha stays.
void GlRenderer::Impl::drawVignette() {
    if (!shaders.use(Program::Vignette)) return;
    glUniform1f(shaders.uniform("u_vignette"), vignette);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
    fullScreen();
    glDisable(GL_BLEND);
}

// Copies the picture into `screen`, scaled up to the window's size when it was drawn smaller.
void GlRenderer::Impl::copyPicture(const Target& picture, GlId screen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen);
    const bool same = picture.width == width && picture.height == height;
    glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    ++draw_calls;
}

void GlRenderer::Impl::drawComposite(const Camera& camera, uint32_t features, float vignette_strength) {
    if (!shaders.use(Program::Composite, features)) return;
    glUniform1i(shaders.uniform("u_scene"), 0);
    glUniform1i(shaders.uniform("u_bloom"), 1);
    glUniform1i(shaders.uniform("u_mask"), 2);
    glUniform1f(shaders.uniform("u_bloom_amount"), bloom_shown ? camera.bloom.intensity * 0.35f : 0.0f);
    glUniform3fv(shaders.uniform("u_bloom_tint"), 1, glm::value_ptr(camera.bloom_tint));
    glUniform1f(shaders.uniform("u_vignette"), vignette_strength);
    // Either lens effect may be off in a program that has both (see drawScene): at zero it
    // changes no pixel.
    glUniform1f(shaders.uniform("u_distortion"),
                effectOn(camera.lens_distortion, kLeastDistortion) ? camera.lens_distortion.intensity : 0.0f);
    glUniform1f(shaders.uniform("u_aberration"),
                aberrationOn(camera) ? camera.chromatic_aberration.intensity : 0.0f);
    const glm::vec3 no_grade{1.0f};
    glUniform3fv(shaders.uniform("u_grade"), 1, glm::value_ptr(passes.graded() ? grade : no_grade));
    if (!outline_colors.empty())
        glUniform3fv(shaders.uniform("u_outline_colors"), static_cast<GLsizei>(outline_colors.size()),
                     glm::value_ptr(outline_colors.front()));
    const float reach = outlineReach();
    glUniform2f(shaders.uniform("u_outline_reach"), reach / static_cast<float>(width),
                reach / static_cast<float>(height));
    fullScreen();
}

// The scene through the camera, its image passes and effects, into `screen`.
void GlRenderer::Impl::drawScene(const Camera& camera, GlId screen, RenderStats& stats) {
    if (!scene_target.fbo) makeSceneTarget();
    uploadInstances();
    if (frame.shadows && !flat_surfaces) shadowPass();
    mark(stats.shadow_ms);
    scenePass(scene_target.fbo);
    mark(stats.scene_ms);
    if (!frame.outlines.empty()) outlineMask();
    mark(stats.outline_ms);
    passes.draw();
    mark(stats.image_ms);
    grade = passes.grade();
    const Target& picture = passes.finalImage();
    bloom_shown = effectOn(camera.bloom, kLeastBloom) && camera.bloom.intensity > 0.0f;
    if (bloom_shown) bloom(camera, picture.color);
    mark(stats.bloom_ms);
    // An effect at zero costs nothing: its part of the composite is not compiled in (the
    // vignette's, at no strength, changes no pixel), except in the few seconds of a goal, a hit
    // or a death, when one program has them all (PostFeature::kMoment).
    uint32_t features = 0;
    prepareEffects(camera);
    if (bloom_shown || effectOn(camera.lens_distortion, kLeastDistortion) || aberrationOn(camera))
        features |= PostFeature::kMoment;
    if (!frame.outlines.empty()) features |= PostFeature::kOutline;
    if (passes.graded()) features |= PostFeature::kGrade;
    vignette = effectOn(camera.vignette, kLeastVignette) ? std::max(0.0f, camera.vignette.intensity) : 0.0f;
    // A picture smaller than the window is brought up to it by the composite on the way.
    if (features || vignette > 0.0f)
        composite(camera, picture, screen, features);
    else
        copyPicture(picture, screen);
    drawOverlay(screen);
    mark(stats.composite_ms);
}

// Each program first compiled in the middle of play keeps most of a megabyte of the driver's
// memory from then on, and bloom and the lens effects first come with the first goal, hit or
// death: their programs are compiled with the first frame of a scene whose camera can show them
// instead, so a match holds as much at its start as at its end.
void GlRenderer::Impl::prepareEffects(const Camera& camera) {
    if (effects_prepared) return;
    const bool bloom_here = camera.bloom.present;
    if (!bloom_here && !camera.lens_distortion.present && !camera.chromatic_aberration.present) return;
    effects_prepared = true;
    if (bloom_here) {
        shaders.prepare(Program::Bright, 0);
        shaders.prepare(Program::Blur, 0);
    }
    for (const uint32_t outline : {0u, PostFeature::kOutline})
        shaders.prepare(Program::Composite, PostFeature::kMoment | outline);
}

uint64_t GlRenderer::Impl::sceneDigest(bool seen) const {
    FrameDigest d;
    d.add(seen);
    d.add(width);
    d.add(height);
    d.add(scene_width);
    d.add(scene_height);
    if (!seen) return d.value();
    digestScene(frame, d);
    d.add(scene_grade);
    passes.forEachPlanned([&d](uint32_t from, uint32_t to, const Material* material) {
        d.add(from);
        d.add(to);
        digestMaterial(material, d);
    });
    return d.value();
}

namespace {

uint64_t digestUi(const UiDrawList& list) {
    FrameDigest d;
    d.add(list.items.size());
    for (const UiDrawItem& item : list.items) {
        d.add(item.kind);
        d.add(item.rect);
        d.add(item.color);
        d.add(item.sprite);
        d.add(item.text);
        d.add(item.font_px);
        d.add(item.align);
        d.add(item.border_px);
    }
    return d.value();
}

}  // namespace

// A still scene is kept from its second still frame on: a scene that moves every frame (a match)
// never pays for the copy.
GlRenderer::Impl::Show GlRenderer::Impl::decide(bool seen, uint64_t scene, uint64_t ui) {
    const bool scene_still = scene == last_scene && !redraw;
    const bool ui_still = ui == last_ui && !interface_every_frame;
    last_scene = scene;
    last_ui = ui;
    redraw = false;
    if (scene_still && ui_still) return Show::Nothing;
    if (!seen) return Show::Everything;
    if (scene == kept_scene && kept_in) return Show::Interface;
    if (scene_still) return Show::EverythingAndKeep;
    forgetKept();
    return Show::Everything;
}

// The scene moves again: its old picture is of no more use and only holds memory.
void GlRenderer::Impl::forgetKept() {
    if (kept.fbo) destroyTarget(kept);
    kept_in = nullptr;
    kept_scene = 0;
}

void GlRenderer::Impl::keepPicture(GlId screen) {
    if (scene_target.fbo && scene_target.width == width && scene_target.height == height) {
        if (kept.fbo) destroyTarget(kept);
        kept_in = &scene_target;
    } else {
        if (!kept.fbo || kept.width != width || kept.height != height)
            makeTarget(kept, width, height, 0, GL_NEAREST);
        kept_in = &kept;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept_in->fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    kept_scene = last_scene;
    ++draw_calls;
}

void GlRenderer::Impl::showKept(GlId screen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_in->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    ++draw_calls;
}

// The changed area in whole window pixels, a pixel wider all round than what the changed items
// reach (their edges fall between pixels), from the bottom-left corner as the driver counts.
RenderStats::Part GlRenderer::Impl::changedPart(const UiDrawList& ui,
                                                const std::vector<glm::vec4>& reach) const {
    const glm::vec4 area = changedArea(last_list, last_reach, ui, reach);
    if (area.z <= area.x || area.w <= area.y) return {};
    const int x0 = std::max(0, static_cast<int>(std::floor(area.x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(area.y)) - 1);
    const int x1 = std::min(width, static_cast<int>(std::ceil(area.z)) + 1);
    const int y1 = std::min(height, static_cast<int>(std::ceil(area.w)) + 1);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, height - y1, x1 - x0, y1 - y0};
}

GlRenderer::GlRenderer(std::string resource_dir) : impl_(std::make_unique<Impl>(std::move(resource_dir))) {}

GlRenderer::~GlRenderer() {
    Impl& m = *impl_;
    if (!m.empty_vao) return;
    m.shaders.destroy();
    m.textures.destroy();
    m.ui.destroy();
    for (GpuMesh* set : {m.meshes, m.coarse_meshes})
        for (size_t i = 0; i < static_cast<size_t>(Primitive::Count); ++i) {
            glDeleteVertexArrays(1, &set[i].vao);
            glDeleteBuffers(1, &set[i].vbo);
            glDeleteBuffers(1, &set[i].ibo);
        }
    for (Target* t : {&m.scene_target, &m.bloom_a, &m.bloom_b, &m.screen, &m.kept}) destroyTarget(*t);
    m.passes.destroy();
    glDeleteBuffers(1, &m.instances);
    glDeleteVertexArrays(1, &m.empty_vao);
    if (m.shadow_fbo) glDeleteFramebuffers(1, &m.shadow_fbo);
    if (m.shadow_map) glDeleteTextures(1, &m.shadow_map);
    if (m.depth) glDeleteRenderbuffers(1, &m.depth);
}

bool GlRenderer::init() {
    Impl& m = *impl_;
    // Programs are compiled when a frame first needs them; the interface's now, as every frame
    // draws it and a driver that cannot build it cannot run the game.
    m.shaders.setVersion(glIsDesktop() ? kDesktopVersion : kEsVersion);
    if (!m.shaders.use(Program::Ui)) return false;
    glUseProgram(0);
    glGenVertexArrays(1, &m.empty_vao);
    glGenBuffers(1, &m.instances);
    m.uploadMeshes();
    if (!m.ui.init(m.shaders)) return false;
    m.resize(width_, height_);
    return true;
}

void GlRenderer::setViewport(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_ && impl_->width == width)) return;
    width_ = width;
    height_ = height;
    if (impl_->empty_vao) impl_->resize(width, height);
}

void GlRenderer::setRenderScale(float scale) {
    impl_->render_scale = std::clamp(scale, 0.25f, 1.0f);
    if (impl_->empty_vao) impl_->sizePictures();
}

float GlRenderer::renderScale() const {
    return impl_->render_scale;
}

void GlRenderer::setKeepStillFrames(bool on, bool interface_every_frame) {
    impl_->keep_still = on;
    impl_->interface_every_frame = interface_every_frame;
    impl_->redraw = true;
}

void GlRenderer::setFlatSurfaces(bool on) {
    impl_->flat_surfaces = on;
}

void GlRenderer::setPartialPresent(bool on) {
    impl_->partial_present = on;
    impl_->back_kept = false;
}

void GlRenderer::redrawNextFrame() {
    impl_->redraw = true;
}

void GlRenderer::setOffscreen(bool offscreen) {
    impl_->offscreen = offscreen;
    if (impl_->empty_vao) impl_->resize(width_, height_);
}

void GlRenderer::render(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    m.draw_calls = 0;
    // With pass timing on, each part is waited for and its time since the last mark kept.
    stats_ = {};
    m.timed = pass_timing_;
    m.last_mark = start;
    const GlId screen = m.offscreen ? m.screen.fbo : 0;
    const bool seen = m.builder.build(scene, width_, height_, m.frame);
    // The camera's controllers hear of their picture every frame, drawn or not.
    if (seen) m.scene_grade = m.passes.plan(*m.frame.camera, m.scene_width, m.scene_height);
    UiDrawList ui = buildUiDrawList(scene, width_, height_);
    const bool redraw = m.redraw;
    const Impl::Show show =
        m.keep_still ? m.decide(seen, m.sceneDigest(seen), digestUi(ui)) : Impl::Show::Everything;
    if (show == Impl::Show::Nothing) {
        stats_.drawn = stats_.scene_drawn = false;
        stats_.submit_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return;
    }
    stats_.scene_drawn = show != Impl::Show::Interface;
    const std::vector<glm::vec4>& reach = m.ui.layout(ui, width_, height_, m.textures);
    // Only the interface changed over a still scene (the kept one, or none in this frame and the
    // last): the part it changed is enough, when the window can show a part alone.
    const bool scene_still =
        show == Impl::Show::Interface || (!seen && !m.last_seen && show == Impl::Show::Everything);
    if (m.keep_still && m.partial_present && !m.offscreen && !redraw && scene_still &&
        m.last_width == width_ && m.last_height == height_)
        stats_.part = m.changedPart(ui, reach);
    const bool partial = stats_.part.width > 0;
    if (partial && m.back_kept) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(stats_.part.x, stats_.part.y, stats_.part.width, stats_.part.height);
    }
    m.back_kept = partial;
    if (show == Impl::Show::Interface) {
        m.showKept(screen);
    } else if (!seen) {
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glViewport(0, 0, width_, height_);
        // A screen whose interface paints every pixel (a menu's backdrop) needs no clear first.
        if (!opaqueQuadsCover(ui, width_, height_)) {
            glClearColor(0.06f, 0.08f, 0.1f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else {
        m.drawScene(*m.frame.camera, screen, stats_);
        if (show == Impl::Show::EverythingAndKeep) m.keepPicture(screen);
    }
    glViewport(0, 0, width_, height_);
    m.draw_calls += m.ui.submit(width_, height_);
    glDisable(GL_SCISSOR_TEST);
    m.mark(stats_.ui_ms);
    m.last_reach = reach;
    m.last_list = std::move(ui);
    m.last_width = width_;
    m.last_height = height_;
    m.last_seen = seen;
    stats_.draw_calls = m.draw_calls;
    stats_.scene_batches = static_cast<int>(m.frame.opaque.size() + m.frame.transparent.size());
    stats_.meshes = m.frame.meshes_seen;
    stats_.text_pictures = static_cast<int>(m.ui.textPictures());
    stats_.programs = static_cast<int>(m.shaders.count());
    stats_.submit_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<uint8_t> GlRenderer::readPixels() const {
    std::vector<uint8_t> pixels;
    if (!impl_->offscreen) return pixels;
    pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->screen.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows run bottom to top; pictures run top to bottom.
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<long>(y * row),
                         pixels.begin() + static_cast<long>((y + 1) * row),
                         pixels.begin() + static_cast<long>((height_ - 1 - y) * row));
    // The picture is opaque: its alpha carries the highlight mask, which is no part of it.
    for (size_t a = 3; a < pixels.size(); a += 4) pixels[a] = 255;
    return pixels;
}

std::string GlRenderer::checkEsShaders() {
    ShaderLibrary es;
    es.setVersion(kEsVersion);
    std::string log = es.checkAll();
    es.destroy();
    return log;
}

std::string defaultResourceDir() {
#ifdef GOLAZOR_RESOURCE_DIR
    return GOLAZOR_RESOURCE_DIR;
#else
    return (std::filesystem::path(GOLAZOR_SCENE_DIR).parent_path() / "resources").string();
#endif
}

}  // namespace golazor
