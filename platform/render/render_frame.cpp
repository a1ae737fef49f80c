#include "platform/render/render_frame.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"

namespace golazor {
namespace {

// The six planes of the view volume, each (normal, distance) with the inside positive.
void frustumPlanes(const glm::mat4& m, glm::vec4 planes[6]) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (int i = 0; i < 6; ++i) planes[i] /= glm::length(glm::vec3(planes[i]));
}

// Things wider than this (the pitch, walls, stands) are never faded: the camera sees them from
// close by all the time.
constexpr float kFadeLargest = 2.5f;
constexpr uint64_t kTransparentKey = 1ull << 63;
constexpr uint64_t kShadowOnlyKey = 1ull << 62;
constexpr uint64_t kFadeKey = 1ull << 60;
constexpr uint64_t kThinKey = 1ull << 61;
constexpr uint64_t kCoarseKey = 1ull << 59;
// Round things less than this many pixels across are drawn coarse: their faces stray from the
// round shape by under a fiftieth of that, a third of a pixel.
constexpr float kCoarseLargestPixels = 16.0f;

bool isRound(Primitive mesh) {
    return mesh == Primitive::Sphere || mesh == Primitive::Capsule || mesh == Primitive::Cylinder ||
           mesh == Primitive::Cone;
}

// A plane this many times longer than wide is a strip.
constexpr float kStripRatio = 20.0f;

bool isStrip(Primitive mesh, const glm::mat4& world) {
    if (mesh != Primitive::Plane) return false;
    const float x = glm::length(glm::vec3(world[0])), z = glm::length(glm::vec3(world[2]));
    return std::min(x, z) * kStripRatio < std::max(x, z);
}

bool sphereVisible(const glm::vec4 planes[6], const glm::vec3& centre, float radius) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(glm::vec3(planes[i]), centre) + planes[i].w < -radius) return false;
    return true;
}

}  // namespace

void RenderFrame::clear() {
    camera = nullptr;
    has_light = false;
    shadows = false;
    models.clear();
    opaque.clear();
    transparent.clear();
    sprites.clear();
    outline_models.clear();
    for (OutlineGroup& g : outlines) g.batches.clear();
    outlines.clear();
    meshes_seen = 0;
    meshes_culled = 0;
}

int RenderFrame::sceneDrawCalls() const {
    int calls = static_cast<int>(transparent.size() + sprites.size());
    // Fading batches are drawn once more beforehand, for their depth alone.
    for (const DrawBatch& b : transparent) calls += b.fade ? 1 : 0;
    for (const DrawBatch& b : opaque) calls += (b.material ? 1 : 0) + (shadows && b.cast_shadows ? 1 : 0);
    // The mask takes each outlined batch twice: once where it shows, once through everything.
    for (const OutlineGroup& g : outlines) calls += 2 * static_cast<int>(g.batches.size());
    return calls;
}

bool FrameBuilder::build(Scene& scene, int width, int height, RenderFrame& out) {
    out.clear();
    Camera* camera = mainCamera(scene);
    if (!camera || width <= 0 || height <= 0) return false;
    out.camera = camera;
    out.width = width;
    out.height = height;
    out.view = camera->viewMatrix();
    out.projection = camera->projectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    out.view_projection = out.projection * out.view;
    out.camera_position = camera->object().position();
    out.fade = {camera->near_clip, camera->near_clip + std::max(0.0f, camera->fade_distance)};
    frustumPlanes(out.view_projection, planes_);

    items_.clear();
    scratch_models_.clear();
    light_ = nullptr;
    for (auto& list : outline_items_) list.clear();
    for (SceneObject* root : scene.roots())
        if (root->activeInHierarchy()) visit(*root, glm::mat4(1.0f), -1, false, out);

    makeBatches(items_, out.opaque, &out.transparent, out.models, scratch_models_);
    // Lines lie on the ground, under whatever else is see-through.
    std::stable_partition(out.transparent.begin(), out.transparent.end(),
                          [](const DrawBatch& b) { return b.thin; });
    for (size_t g = 0; g < out.outlines.size(); ++g)
        makeBatches(outline_items_[g], out.outlines[g].batches, nullptr, out.outline_models, scratch_models_);
    setUpLight(scene, out);
    return true;
}

void FrameBuilder::visit(SceneObject& object, const glm::mat4& parent_world, int outline, bool marked,
                         RenderFrame& out) {
    const glm::mat4 world = parent_world * object.local().matrix();
    for (const auto& component : object.components()) {
        if (dynamic_cast<Outline*>(component.get())) marked = true;
        if (!component->enabled) continue;
        Component* c = component.get();
        if (auto* l = dynamic_cast<Light*>(c); l && !light_) light_ = l;
        if (auto* o = dynamic_cast<Outline*>(c)) {
            outline = static_cast<int>(out.outlines.size());
            out.outlines.push_back({o->color, o->width, o->outlineMode(), {}});
            if (outline_items_.size() < out.outlines.size()) outline_items_.emplace_back();
        }
    }
    for (const auto& component : object.components()) {
        if (!component->enabled) continue;
        if (auto* mesh = dynamic_cast<MeshRenderer*>(component.get())) {
            addMesh(*mesh, world, outline, marked, out);
        } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(component.get())) {
            glm::mat4 model = world;
            if (sprite->billboard) {
                // Keep the object's place and size, turn the square to the camera.
                const glm::mat3 face = glm::mat3(glm::inverse(out.view));
                const glm::vec3 scale{glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                      glm::length(glm::vec3(world[2]))};
                model = glm::mat4(face);
                model = glm::scale(model, scale);
                model[3] = world[3];
            }
            model = glm::scale(model, glm::vec3(sprite->size, 1.0f));
            out.sprites.push_back({model, sprite->color, &sprite->sprite, sprite->overlay});
        }
    }
    for (SceneObject* child : object.children())
        if (child->activeSelf() && !child->destroyPending()) visit(*child, world, outline, marked, out);
}

void FrameBuilder::addMesh(MeshRenderer& renderer, const glm::mat4& world, int outline, bool marked,
                           RenderFrame& out) {
    ++out.meshes_seen;
    const glm::vec3 centre{world[3]};
    const float side = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                 glm::length(glm::vec3(world[2]))});
    const float radius = 0.87f * side;
    const bool visible = sphereVisible(planes_, centre, radius);
    // An object hidden from view may still throw a shadow into it, so it stays for that pass.
    if (!visible && !renderer.cast_shadows) {
        ++out.meshes_culled;
        return;
    }
    if (!visible) ++out.meshes_culled;
    const Material* material = &renderer.drawMaterial();
    const auto model = static_cast<uint32_t>(scratch_models_.size());
    scratch_models_.push_back(world);
    const float distance = glm::length(centre - out.camera_position);
    // What comes between the camera and the near clip fades out on the way instead of being cut
    // open by it, as the camera glides through the defenders after a pass.
    const bool fade = visible && !marked && !material->on_top && radius < kFadeLargest &&
                      distance - radius < out.fade.y && out.fade.y > out.fade.x;
    const bool thin = visible && !fade && isStrip(renderer.primitive(), world);
    const bool see_through = material->transparent || material->on_top || material->color.a < 0.999f;
    const bool transparent = see_through || fade || thin;
    // How many pixels across it shows: its largest side at its distance.
    const float pixels = side * out.projection[1][1] * 0.5f * static_cast<float>(out.height) /
                         std::max(distance - radius, out.fade.x);
    const bool coarse = visible && !fade && isRound(renderer.primitive()) && pixels < kCoarseLargestPixels;
    const uint64_t key = (transparent ? kTransparentKey : 0) | (fade ? kFadeKey : 0) | (thin ? kThinKey : 0) |
                         (coarse ? kCoarseKey : 0) |
                         ((reinterpret_cast<uintptr_t>(material) & 0x000FFFFFFFFFFFFFull) << 4) |
                         static_cast<uint64_t>(renderer.primitive());
    Item item{key,
              material,
              renderer.primitive(),
              renderer.cast_shadows,
              transparent,
              model,
              outline,
              distance + radius,
              fade,
              thin,
              coarse};
    // Objects out of view only feed the shadow pass: they go in as shadow-only items, and so do
    // the shadows of what is drawn see-through only here.
    if (!visible) {
        if (transparent) return;
        item.key |= kShadowOnlyKey;
    }
    items_.push_back(item);
    if ((fade || thin) && !see_through && renderer.cast_shadows) {
        Item shadow = item;
        shadow.key = (key & ~(kTransparentKey | kFadeKey | kThinKey)) | kShadowOnlyKey;
        shadow.transparent = false;
        shadow.fade = false;
        shadow.thin = false;
        shadow.coarse = false;
        items_.push_back(shadow);
    }
    if (outline >= 0 && visible) outline_items_[static_cast<size_t>(outline)].push_back(item);
}

void FrameBuilder::makeBatches(std::vector<Item>& items, std::vector<DrawBatch>& opaque,
                               std::vector<DrawBatch>* transparent, std::vector<glm::mat4>& models,
                               const std::vector<glm::mat4>& source) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.key != b.key ? a.key < b.key : a.model < b.model;
    });
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        DrawBatch batch{items[i].mesh, items[i].material, static_cast<uint32_t>(models.size()), 0,
                        items[i].shadows};
        batch.fade = items[i].fade;
        batch.thin = items[i].thin;
        batch.coarse = items[i].coarse;
        while (j < items.size() && items[j].key == items[i].key && items[j].shadows == items[i].shadows) {
            models.push_back(source[items[j].model]);
            batch.reach = std::max(batch.reach, items[j].reach);
            ++j;
        }
        batch.count = static_cast<uint32_t>(j - i);
        const bool shadow_only = (items[i].key & kShadowOnlyKey) && !items[i].transparent;
        if (shadow_only) batch.material = nullptr;
        if (items[i].transparent && transparent)
            transparent->push_back(batch);
        else
            opaque.push_back(batch);
        i = j;
    }
    // Near things first: the driver then skips shading the ground wherever they already cover it,
    // which on a software renderer is most of what a frame costs. The pitch, reaching furthest,
    // comes last.
    if (transparent)
        std::stable_sort(opaque.begin(), opaque.end(),
                         [](const DrawBatch& a, const DrawBatch& b) { return a.reach < b.reach; });
}

void FrameBuilder::setUpLight(Scene& scene, RenderFrame& out) {
    (void)scene;
    Light* light = light_;
    if (!light) {
        out.has_light = false;
        out.light_direction = glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
        return;
    }
    out.has_light = true;
    out.light_direction = glm::normalize(light->object().forward());
    out.light_color = light->color * light->intensity;
    out.ambient = light->ambient;
    out.shadows = light->shadows;
    // The shadow square follows the view: centred a little ahead of the camera on the ground.
    const glm::vec3 forward = out.camera->object().forward();
    glm::vec3 focus = out.camera_position + glm::normalize(glm::vec3(forward.x, 0.0f, forward.z) + 1e-4f) *
                                                light->shadow_extent * 0.5f;
    focus.y = 0.0f;
    const float e = light->shadow_extent;
    const glm::vec3 up = std::abs(out.light_direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAtLH(focus - out.light_direction * 60.0f, focus, up);
    out.light_view_projection = glm::orthoLH_NO(-e, e, -e, e, 1.0f, 160.0f) * view;
}

// Eight bytes at a time, each mixed in with a multiply and a rotation: a match frame's few
// thousand matrices take some microseconds.
void FrameDigest::add(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    const auto mix = [this](uint64_t word) {
        state_ = (state_ ^ word) * 0x100000001b3ull;
        state_ = (state_ << 29) | (state_ >> 35);
    };
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    uint64_t tail = size;
    for (size_t i = 0; i < size; ++i) tail = (tail << 8) | p[i];
    mix(tail);
}

void digestMaterial(const Material* m, FrameDigest& d) {
    d.add(m != nullptr);
    if (!m) return;
    d.add(m->shader);
    d.add(m->color);
    d.add(m->emission);
    d.add(m->texture);
    d.add(m->texture_color);
    d.add(m->tiling);
    d.add(m->offset);
    d.add(m->transparent);
    d.add(m->on_top);
    for (const auto& [key, value] : m->floats()) {
        d.add(key);
        d.add(value);
    }
}

namespace {

void digestBatches(const std::vector<DrawBatch>& batches, FrameDigest& d) {
    d.add(batches.size());
    for (const DrawBatch& b : batches) {
        d.add(b.mesh);
        d.add(b.first);
        d.add(b.count);
        d.add(b.cast_shadows);
        d.add(b.reach);
        d.add(b.fade);
        d.add(b.thin);
        d.add(b.coarse);
        digestMaterial(b.material, d);
    }
}

void digestEffect(const EffectSetting& e, FrameDigest& d) {
    d.add(e.present);
    d.add(e.intensity);
}

}  // namespace

void digestScene(const RenderFrame& frame, FrameDigest& d) {
    d.add(frame.width);
    d.add(frame.height);
    d.add(frame.view_projection);
    d.add(frame.camera_position);
    d.add(frame.fade);
    if (const Camera* c = frame.camera) {
        d.add(c->clear_mode);
        d.add(c->background);
        d.add(c->sky_top);
        d.add(c->sky_horizon);
        d.add(c->bloom_tint);
        for (const EffectSetting* e :
             {&c->bloom, &c->vignette, &c->lens_distortion, &c->chromatic_aberration})
            digestEffect(*e, d);
    }
    d.add(frame.has_light);
    d.add(frame.light_direction);
    d.add(frame.light_color);
    d.add(frame.ambient);
    d.add(frame.shadows);
    d.add(frame.light_view_projection);
    d.add(frame.models);
    digestBatches(frame.opaque, d);
    digestBatches(frame.transparent, d);
    d.add(frame.sprites.size());
    for (const SpriteDraw& s : frame.sprites) {
        d.add(s.model);
        d.add(s.color);
        d.add(s.sprite ? *s.sprite : std::string());
        d.add(s.overlay);
    }
    d.add(frame.outline_models);
    d.add(frame.outlines.size());
    for (const OutlineGroup& o : frame.outlines) {
        d.add(o.color);
        d.add(o.width);
        d.add(o.mode);
        digestBatches(o.batches, d);
    }
}

}  // namespace golazor
