// The camera's image passes: planned before the scene is drawn, "Tint" passes folded into a
// multiply, the rest drawn into the passes' own pictures.

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/gl_parts.h"
#include "platform/render/material.h"

namespace golazor {
namespace {

// A "Tint" pass is a plain multiply of every pixel, which the composite can do on the way.
bool foldable(const Material* m) {
    return m && m->shader == "Tint";
}

glm::vec3 tintGain(const Material& m) {
    return glm::mix(glm::vec3(1.0f), glm::vec3(m.color), m.getFloat("_Amount", 1.0f));
}

int imageModeOf(const Material* m) {
    if (!m) return 0;
    if (m->shader == "Tint") return 1;
    if (m->shader == "Grayscale") return 2;
    if (m->shader == "Posterize") return 3;
    if (m->shader == "Scanlines") return 4;
    return 0;
}

}  // namespace

void makeTarget(Target& t, int width, int height, GlId depth, int filter) {
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
    }
    t.width = width;
    t.height = height;
    glBindTexture(GL_TEXTURE_2D, t.color);
    // Laid out as a desktop window's pixels are (blue first), the finished picture is copied to
    // the window without converting each pixel; OpenGL ES has only the one order.
    const GLenum order = glIsDesktop() ? GL_BGRA : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, order, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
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

ImagePasses::~ImagePasses() = default;

void ImagePasses::destroy() {
    destroyTarget(pass_a_);
    destroyTarget(pass_b_);
}

void ImagePasses::drawPass(const RenderImage& source, RenderImage& destination, const Material* material) {
    planned_.push_back({source.id(), destination.id(), material});
}

glm::vec3 ImagePasses::plan(Camera& camera, int width, int height) {
    width_ = width;
    height_ = height;
    planned_.clear();
    for (Pending& p : pending_) p = {};
    RenderImage first(width, height, kSceneImage, this), spare_a(width, height, 2, this),
        spare_b(width, height, 3, this);
    final_ = runImagePasses(camera, first, spare_a, spare_b);
    const bool tints_only =
        std::all_of(planned_.begin(), planned_.end(), [](const PassCall& c) { return foldable(c.material); });
    if (!tints_only) return glm::vec3(1.0f);
    for (const PassCall& c : planned_) pass(c.from, c.to, c.material);
    const glm::vec3 scene_grade = pending_[final_].from ? pending_[final_].gain : glm::vec3(1.0f);
    // All of it is in the scene's own colours now: nothing is left for the composite.
    planned_.clear();
    for (Pending& p : pending_) p = {};
    final_ = kSceneImage;
    return scene_grade;
}

void ImagePasses::draw() {
    for (const PassCall& c : planned_) pass(c.from, c.to, c.material);
    const Pending folded = pending_[final_];
    final_graded_ = folded.from != 0;
    if (final_graded_) final_ = folded.from;
    final_gain_ = folded.gain;
}

const Target& ImagePasses::targetOf(uint32_t id) const {
    return id == kSceneImage ? *context_.scene : id == 2 ? pass_a_ : pass_b_;
}

// The passes' own pictures are made when first drawn into, at the size of the frame.
Target& ImagePasses::ready(uint32_t id) {
    Target& t = id == 2 ? pass_a_ : pass_b_;
    if (!t.fbo || t.width != width_ || t.height != height_) makeTarget(t, width_, height_, 0, GL_LINEAR);
    return t;
}

void ImagePasses::pass(uint32_t from, uint32_t to, const Material* material) {
    if (foldable(material)) {
        Pending base = pending_[from].from ? pending_[from] : Pending{from, glm::vec3(1.0f)};
        // The image it would be read from is about to be overwritten: make the source real.
        if (base.from == to) {
            realise(from);
            base = {from, glm::vec3(1.0f)};
        }
        pending_[to] = {base.from, base.gain * tintGain(*material)};
        return;
    }
    realise(from);
    pending_[to] = {};
    imagePass(targetOf(from).color, ready(to), material);
}

// Draws a folded image's pixels into its own picture, for a pass that reads it.
void ImagePasses::realise(uint32_t id) {
    const Pending p = pending_[id];
    if (!p.from) return;
    pending_[id] = {};
    Material tint;
    tint.shader = "Tint";
    tint.color = glm::vec4(p.gain, 1.0f);
    imagePass(targetOf(p.from).color, ready(id), &tint);
}

void ImagePasses::imagePass(GlId source, const Target& to, const Material* material) {
    ShaderLibrary& shaders = *context_.shaders;
    glBindFramebuffer(GL_FRAMEBUFFER, to.fbo);
    glViewport(0, 0, to.width, to.height);
    glDisable(GL_DEPTH_TEST);
    if (!shaders.use(Program::Image)) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(shaders.uniform("u_source"), 0);
    glUniform1i(shaders.uniform("u_mode"), imageModeOf(material));
    const glm::vec4 color = material ? material->color : glm::vec4(1.0f);
    glUniform4fv(shaders.uniform("u_color"), 1, glm::value_ptr(color));
    glUniform1f(shaders.uniform("u_amount"), material ? material->getFloat("_Amount", 1.0f) : 0.0f);
    glUniform1f(shaders.uniform("u_levels"), material ? material->getFloat("_Levels", 5.0f) : 5.0f);
    glUniform2f(shaders.uniform("u_size"), static_cast<float>(to.width), static_cast<float>(to.height));
    context_.full_screen(context_.owner);
}

}  // namespace golazor
