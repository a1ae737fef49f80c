#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/scene.h"
#include "platform/loop/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_parts.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_image.h"
#include "platform/ui/ui_draw_list.h"

namespace golazor {
namespace {

constexpr int kShadowSize = 1024;
constexpr const char* kDesktopVersion = "#version 330 core";
constexpr const char* kEsVersion = "#version 300 es";
// Image ids handed to the game's image passes.
constexpr uint32_t kSceneImage = 1;

struct GpuMesh {
    GlId vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
};

// A colour picture to draw into, with the depth buffer of the scene where it needs one.
struct Target {
    GlId fbo = 0, color = 0;
    int width = 0, height = 0;
};

int shadingOf(const Material& m) {
    if (m.shader == "Unlit") return 0;
    if (m.shader == "Standard") return 2;
    return 1;
}

int imageModeOf(const Material* m) {
    if (!m) return 0;
    if (m->shader == "Tint") return 1;
    if (m->shader == "Grayscale") return 2;
    if (m->shader == "Posterize") return 3;
    if (m->shader == "Scanlines") return 4;
    return 0;
}

void makeTarget(Target& t, int width, int height, GlId depth) {
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
    }
    t.width = width;
    t.height = height;
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void destroyTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    t = {};
}

bool effectOn(const EffectSetting& e) {
    return e.present && e.intensity != 0.0f;
}

}  // namespace

struct GlRenderer::Impl : ImagePassSink {
    explicit Impl(std::string resources) : textures(resources + "/sprites") {}

    ShaderLibrary shaders;
    TextureCache textures;
    UiPainter ui;
    FrameBuilder builder;
    RenderFrame frame;
    GpuMesh meshes[static_cast<size_t>(Primitive::Count)];
    GlId instances = 0;
    size_t instance_capacity = 0;
    std::vector<glm::mat4> upload;
    GlId empty_vao = 0;
    GlId depth = 0;
    GlId shadow_fbo = 0, shadow_map = 0;
    Target scene_target, pass_a, pass_b, mask, bloom_a, bloom_b;
    GlId screen_fbo = 0, screen_color = 0;
    bool offscreen = false;
    int width = 0, height = 0;
    int draw_calls = 0;

    Target& targetOf(uint32_t id) { return id == kSceneImage ? scene_target : id == 2 ? pass_a : pass_b; }

    void drawPass(const RenderImage& source, RenderImage& destination, const Material* material) override {
        Target& to = targetOf(destination.id());
        glBindFramebuffer(GL_FRAMEBUFFER, to.fbo);
        glViewport(0, 0, to.width, to.height);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(shaders.id(Program::Image));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, targetOf(source.id()).color);
        glUniform1i(shaders.uniform(Program::Image, "u_source"), 0);
        glUniform1i(shaders.uniform(Program::Image, "u_mode"), imageModeOf(material));
        const glm::vec4 color = material ? material->color : glm::vec4(1.0f);
        glUniform4fv(shaders.uniform(Program::Image, "u_color"), 1, glm::value_ptr(color));
        glUniform1f(shaders.uniform(Program::Image, "u_amount"),
                    material ? material->getFloat("_Amount", 1.0f) : 0.0f);
        glUniform1f(shaders.uniform(Program::Image, "u_levels"),
                    material ? material->getFloat("_Levels", 5.0f) : 5.0f);
        glUniform2f(shaders.uniform(Program::Image, "u_size"), static_cast<float>(to.width),
                    static_cast<float>(to.height));
        fullScreen();
    }

    void fullScreen() {
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++draw_calls;
    }

    void uploadMeshes();
    void resize(int w, int h);
    void uploadInstances();
    void bindInstances(uint32_t first);
    void drawBatch(const DrawBatch& batch, uint32_t base);
    void shadowPass();
    void scenePass(Scene& scene, GlId target);
    void outlineMask();
    void setMaterial(const Material& m, Primitive mesh);
    void bloom(const Camera& camera, GlId source);
    void composite(const Camera& camera, GlId source, bool bloom_on);
};

void GlRenderer::Impl::uploadMeshes() {
    for (size_t i = 0; i < static_cast<size_t>(Primitive::Count); ++i) {
        const MeshData data = buildPrimitive(static_cast<Primitive>(i));
        GpuMesh& m = meshes[i];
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
    glBindVertexArray(0);
}

void GlRenderer::Impl::resize(int w, int h) {
    width = w;
    height = h;
    if (!depth) glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    makeTarget(scene_target, w, h, depth);
    makeTarget(pass_a, w, h, 0);
    makeTarget(pass_b, w, h, 0);
    makeTarget(mask, w, h, depth);
    makeTarget(bloom_a, std::max(1, w / 4), std::max(1, h / 4), 0);
    makeTarget(bloom_b, std::max(1, w / 4), std::max(1, h / 4), 0);
    if (offscreen) {
        if (!screen_fbo) {
            glGenFramebuffers(1, &screen_fbo);
            glGenRenderbuffers(1, &screen_color);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, screen_color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, screen_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screen_color);
    }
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

void GlRenderer::Impl::drawBatch(const DrawBatch& batch, uint32_t base) {
    const GpuMesh& m = meshes[static_cast<size_t>(batch.mesh)];
    glBindVertexArray(m.vao);
    bindInstances(base + batch.first);
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.count));
    ++draw_calls;
}

void GlRenderer::Impl::shadowPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(shaders.id(Program::Depth));
    glUniformMatrix4fv(shaders.uniform(Program::Depth, "u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.light_view_projection));
    for (const DrawBatch& b : frame.opaque)
        if (b.cast_shadows) drawBatch(b, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlRenderer::Impl::setMaterial(const Material& m, Primitive mesh) {
    const Program p = Program::Mesh;
    glUniform4fv(shaders.uniform(p, "u_color"), 1, glm::value_ptr(m.color));
    glUniform3fv(shaders.uniform(p, "u_emission"), 1, glm::value_ptr(m.emission));
    glUniform4f(shaders.uniform(p, "u_uv_transform"), m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
    glUniform1i(shaders.uniform(p, "u_shading"), shadingOf(m));
    glUniform1f(shaders.uniform(p, "u_arc"), mesh == Primitive::Ring ? m.getFloat("_Arc2", 360.0f) : 360.0f);
    const GlId texture = textures.get(m.texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1f(shaders.uniform(p, "u_has_texture"), texture ? 1.0f : 0.0f);
}

void GlRenderer::Impl::scenePass(Scene&, GlId target) {
    const Camera& camera = *frame.camera;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    const glm::vec4 clear = camera.solidClear() ? camera.background : camera.sky_horizon;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!camera.solidClear()) {
        glDisable(GL_DEPTH_TEST);
        glUseProgram(shaders.id(Program::Sky));
        const glm::mat4 inverse = glm::inverse(frame.view_projection);
        glUniformMatrix4fv(shaders.uniform(Program::Sky, "u_inverse_view_projection"), 1, GL_FALSE,
                           glm::value_ptr(inverse));
        glUniform3fv(shaders.uniform(Program::Sky, "u_top"), 1, glm::value_ptr(glm::vec3(camera.sky_top)));
        glUniform3fv(shaders.uniform(Program::Sky, "u_horizon"), 1,
                     glm::value_ptr(glm::vec3(camera.sky_horizon)));
        glUniform3fv(shaders.uniform(Program::Sky, "u_ground"), 1,
                     glm::value_ptr(glm::vec3(camera.background)));
        fullScreen();
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const Program p = Program::Mesh;
    glUseProgram(shaders.id(p));
    glUniformMatrix4fv(shaders.uniform(p, "u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.view_projection));
    glUniformMatrix4fv(shaders.uniform(p, "u_light_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.light_view_projection));
    glUniform3fv(shaders.uniform(p, "u_light_dir"), 1, glm::value_ptr(frame.light_direction));
    const glm::vec3 light = frame.has_light ? frame.light_color : glm::vec3(0.75f);
    glUniform3fv(shaders.uniform(p, "u_light_color"), 1, glm::value_ptr(light));
    glUniform3fv(shaders.uniform(p, "u_ambient"), 1, glm::value_ptr(frame.ambient));
    glUniform3fv(shaders.uniform(p, "u_camera_pos"), 1, glm::value_ptr(frame.camera_position));
    glUniform1i(shaders.uniform(p, "u_texture"), 0);
    glUniform1i(shaders.uniform(p, "u_shadow"), 1);
    glUniform1f(shaders.uniform(p, "u_shadow_on"), frame.shadows ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_map);
    for (const DrawBatch& b : frame.opaque) {
        if (!b.material) continue;
        setMaterial(*b.material, b.mesh);
        drawBatch(b, 0);
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawBatch& b : frame.transparent) {
        setMaterial(*b.material, b.mesh);
        drawBatch(b, 0);
    }
    // Sprites: unlit, tinted, each its own draw as each may show another picture.
    const uint32_t sprite_base = static_cast<uint32_t>(frame.models.size() + frame.outline_models.size());
    Material sprite_material;
    sprite_material.shader = "Unlit";
    for (size_t i = 0; i < frame.sprites.size(); ++i) {
        const SpriteDraw& s = frame.sprites[i];
        sprite_material.color = s.color;
        setMaterial(sprite_material, Primitive::Quad);
        const GlId texture = textures.sprite(*s.sprite);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture ? texture : textures.white());
        glUniform1f(shaders.uniform(p, "u_has_texture"), 1.0f);
        drawBatch({Primitive::Quad, nullptr, static_cast<uint32_t>(i), 1, false}, sprite_base);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// The highlight mask shares the scene's depth: one draw where the object shows, one through all.
void GlRenderer::Impl::outlineMask() {
    glBindFramebuffer(GL_FRAMEBUFFER, mask.fbo);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(shaders.id(Program::Mask));
    glUniformMatrix4fv(shaders.uniform(Program::Mask, "u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame.view_projection));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const auto base = static_cast<uint32_t>(frame.models.size());
    for (size_t g = 0; g < frame.outlines.size() && g < 4; ++g) {
        glUniform1f(shaders.uniform(Program::Mask, "u_group"), static_cast<float>(g + 1) / 8.0f);
        glDepthFunc(GL_ALWAYS);
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
        for (const DrawBatch& b : frame.outlines[g].batches) drawBatch(b, base);
        glDepthFunc(GL_LEQUAL);
        glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
        for (const DrawBatch& b : frame.outlines[g].batches) drawBatch(b, base);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

// Bloom works on a quarter-size copy: the bright parts, blurred one way, then the other.
void GlRenderer::Impl::bloom(const Camera& camera, GlId source) {
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, bloom_a.width, bloom_a.height);
    glBindFramebuffer(GL_FRAMEBUFFER, bloom_a.fbo);
    glUseProgram(shaders.id(Program::Bright));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(shaders.uniform(Program::Bright, "u_source"), 0);
    // Strong bloom reaches further down into the mid-tones.
    const float threshold = std::clamp(0.85f - camera.bloom.intensity * 0.03f, 0.2f, 0.85f);
    glUniform1f(shaders.uniform(Program::Bright, "u_threshold"), threshold);
    fullScreen();
    glUseProgram(shaders.id(Program::Blur));
    glUniform1i(shaders.uniform(Program::Blur, "u_source"), 0);
    const Target* from = &bloom_a;
    const Target* to = &bloom_b;
    for (int pass = 0; pass < 4; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, to->fbo);
        glBindTexture(GL_TEXTURE_2D, from->color);
        const glm::vec2 step = pass % 2 == 0 ? glm::vec2(1.0f / static_cast<float>(from->width), 0.0f)
                                             : glm::vec2(0.0f, 1.0f / static_cast<float>(from->height));
        glUniform2fv(shaders.uniform(Program::Blur, "u_step"), 1,
                     glm::value_ptr(step * (1.0f + static_cast<float>(pass / 2))));
        fullScreen();
        std::swap(from, to);
    }
}

void GlRenderer::Impl::composite(const Camera& camera, GlId source, bool bloom_on) {
    const Program p = Program::Composite;
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    glUseProgram(shaders.id(p));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom_a.color);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, mask.color);
    glUniform1i(shaders.uniform(p, "u_scene"), 0);
    glUniform1i(shaders.uniform(p, "u_bloom"), 1);
    glUniform1i(shaders.uniform(p, "u_mask"), 2);
    glUniform2f(shaders.uniform(p, "u_texel"), 1.0f / static_cast<float>(width),
                1.0f / static_cast<float>(height));
    glUniform1f(shaders.uniform(p, "u_bloom_amount"), bloom_on ? camera.bloom.intensity * 0.35f : 0.0f);
    glUniform3fv(shaders.uniform(p, "u_bloom_tint"), 1, glm::value_ptr(camera.bloom_tint));
    glUniform1f(shaders.uniform(p, "u_vignette"),
                camera.vignette.present ? std::max(camera.vignette.intensity, 0.0f) : 0.0f);
    glUniform1f(shaders.uniform(p, "u_distortion"),
                camera.lens_distortion.present ? camera.lens_distortion.intensity : 0.0f);
    glUniform1f(
        shaders.uniform(p, "u_aberration"),
        camera.chromatic_aberration.present ? std::max(camera.chromatic_aberration.intensity, 0.0f) : 0.0f);
    const int groups = static_cast<int>(std::min<size_t>(frame.outlines.size(), 4));
    glUniform1i(shaders.uniform(p, "u_outline_count"), groups);
    glm::vec4 colors[4];
    glm::vec2 shapes[4];
    float reach = 1.0f;
    for (int g = 0; g < groups; ++g) {
        const OutlineGroup& o = frame.outlines[static_cast<size_t>(g)];
        colors[g] = o.color;
        const float mode = o.mode == Outline::Mode::OutlineAll       ? 0.0f
                           : o.mode == Outline::Mode::OutlineVisible ? 1.0f
                                                                     : 2.0f;
        shapes[g] = {o.width, mode};
        reach = std::max(reach, o.width * static_cast<float>(height) / 720.0f);
    }
    if (groups) {
        glUniform4fv(shaders.uniform(p, "u_outline_color"), groups, glm::value_ptr(colors[0]));
        glUniform2fv(shaders.uniform(p, "u_outline_shape"), groups, glm::value_ptr(shapes[0]));
    }
    glUniform1f(shaders.uniform(p, "u_outline_reach"), reach);
    fullScreen();
    glActiveTexture(GL_TEXTURE0);
}

GlRenderer::GlRenderer(std::string resource_dir) : impl_(std::make_unique<Impl>(std::move(resource_dir))) {}

GlRenderer::~GlRenderer() {
    Impl& m = *impl_;
    if (!m.empty_vao) return;
    m.shaders.destroy();
    m.textures.destroy();
    m.ui.destroy();
    for (GpuMesh& g : m.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (Target* t : {&m.scene_target, &m.pass_a, &m.pass_b, &m.mask, &m.bloom_a, &m.bloom_b})
        destroyTarget(*t);
    glDeleteBuffers(1, &m.instances);
    glDeleteVertexArrays(1, &m.empty_vao);
    glDeleteRenderbuffers(1, &m.depth);
    glDeleteFramebuffers(1, &m.shadow_fbo);
    glDeleteTextures(1, &m.shadow_map);
    if (m.screen_fbo) glDeleteFramebuffers(1, &m.screen_fbo);
    if (m.screen_color) glDeleteRenderbuffers(1, &m.screen_color);
}

bool GlRenderer::init() {
    Impl& m = *impl_;
    std::string log;
    const bool es = !epoxy_is_desktop_gl();
    if (!m.shaders.build(es ? kEsVersion : kDesktopVersion, log)) {
        Log::write("Render: shaders failed:\n" + log);
        return false;
    }
    glGenVertexArrays(1, &m.empty_vao);
    glGenBuffers(1, &m.instances);
    m.uploadMeshes();
    glGenFramebuffers(1, &m.shadow_fbo);
    glGenTextures(1, &m.shadow_map);
    glBindTexture(GL_TEXTURE_2D, m.shadow_map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.shadow_map, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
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

void GlRenderer::setOffscreen(bool offscreen) {
    impl_->offscreen = offscreen;
    if (impl_->empty_vao) impl_->resize(width_, height_);
}

void GlRenderer::render(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    m.draw_calls = 0;
    const GlId screen = m.offscreen ? m.screen_fbo : 0;
    const bool seen = m.builder.build(scene, width_, height_, m.frame);
    if (!seen) {
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glViewport(0, 0, width_, height_);
        glClearColor(0.06f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        Camera& camera = *m.frame.camera;
        m.uploadInstances();
        if (m.frame.shadows) m.shadowPass();
        m.scenePass(scene, m.scene_target.fbo);
        if (!m.frame.outlines.empty()) m.outlineMask();
        RenderImage first(width_, height_, kSceneImage, &m), spare_a(width_, height_, 2, &m),
            spare_b(width_, height_, 3, &m);
        const uint32_t final_image = runImagePasses(camera, first, spare_a, spare_b);
        const GlId source = m.targetOf(final_image).color;
        const bool bloom_on = effectOn(camera.bloom) && camera.bloom.intensity > 0.0f;
        if (bloom_on) m.bloom(camera, source);
        const bool effects = bloom_on || effectOn(camera.vignette) || effectOn(camera.lens_distortion) ||
                             effectOn(camera.chromatic_aberration) || !m.frame.outlines.empty();
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        if (effects) {
            m.composite(camera, source, bloom_on);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m.targetOf(final_image).fbo);
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, screen);
            ++m.draw_calls;
        }
    }
    glViewport(0, 0, width_, height_);
    m.draw_calls += m.ui.draw(buildUiDrawList(scene, width_, height_), width_, height_, m.textures);
    stats_.draw_calls = m.draw_calls;
    stats_.scene_batches = static_cast<int>(m.frame.opaque.size() + m.frame.transparent.size());
    stats_.meshes = m.frame.meshes_seen;
    stats_.submit_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<uint8_t> GlRenderer::readPixels() const {
    std::vector<uint8_t> pixels;
    if (!impl_->offscreen) return pixels;
    pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->screen_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows run bottom to top; pictures run top to bottom.
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<long>(y * row),
                         pixels.begin() + static_cast<long>((y + 1) * row),
                         pixels.begin() + static_cast<long>((height_ - 1 - y) * row));
    return pixels;
}

std::string GlRenderer::checkEsShaders() {
    ShaderLibrary es;
    std::string log;
    es.build(kEsVersion, log);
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
