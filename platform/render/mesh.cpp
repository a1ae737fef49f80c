/*
 * Generates the vertices and triangles of the built-in shapes and maps shapes to their names. Both
 * public builders go through build(), which picks one function per shape and passes a fine or
 * coarse Detail to the round ones. Those functions append flat quads, surfaces turned around the y
 * axis and end discs to one MeshData. Each helper notes the vertex count before adding its own, so
 * its indices stay right whatever the mesh already holds.
 */
#include "platform/render/mesh.h"

#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace golazor {
namespace {

// Corners around the round shapes, and rings from bottom to top, as drawn and as coarse.
struct Detail {
    int segments;
    int rings;
};
constexpr Detail kFine{24, 12};
// Exactly half of kFine, so each coarse row and column falls on a fine one. Numbers that do not
// divide the fine ones would put corners off the fine mesh's rows and columns.
constexpr Detail kCoarse{12, 6};
constexpr float kRingInner = 0.38f;

// Indexed by the enum's value, so the order must match Primitive. A name left out would leave a
// null pointer at the end for primitiveFromName() to compare with.
constexpr std::array<const char*, static_cast<size_t>(Primitive::Count)> kNames = {
    "Box", "Sphere", "Cylinder", "Capsule", "Cone", "Plane", "Ring", "Quad"};

// The two triangles run origin, u, u + v and origin, u + v, v. They are counter-clockwise seen
// from the normal's side only if u cross v points along `normal`, so swapping u and v turns the
// face inside out.
void addQuad(MeshData& m, glm::vec3 origin, glm::vec3 u, glm::vec3 v, glm::vec3 normal) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, normal, {0.0f, 0.0f}});
    m.vertices.push_back({origin + u, normal, {1.0f, 0.0f}});
    m.vertices.push_back({origin + u + v, normal, {1.0f, 1.0f}});
    m.vertices.push_back({origin + v, normal, {0.0f, 1.0f}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Faces share no corners, since each needs its own normal and texture coordinates: 6 x 4 = 24
// vertices and 36 indices.
MeshData box() {
    MeshData m;
    const glm::vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    addQuad(m, {-0.5f, -0.5f, 0.5f}, x, y, z);
    addQuad(m, {0.5f, -0.5f, -0.5f}, -x, y, -z);
    addQuad(m, {0.5f, -0.5f, 0.5f}, -z, y, x);
    addQuad(m, {-0.5f, -0.5f, -0.5f}, z, y, -x);
    addQuad(m, {-0.5f, 0.5f, 0.5f}, x, -z, y);
    addQuad(m, {-0.5f, -0.5f, -0.5f}, x, z, -y);
    return m;
}

// A grid of rings x segments around the y axis; `profile(t)` gives (radius, height, normal
// radial part, normal y part) for t from 0 (bottom) to 1 (top).
template <class Profile>
void addLathe(MeshData& m, int rings, int segments, Profile profile, bool smooth_normals = true) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec4 p = profile(t);
        // One column more than there are segments: the last repeats the first one's position with
        // u = 1, so the texture does not run backwards across the seam. A fine sphere thus has 13
        // x 25 = 325 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir{std::sin(a), 0.0f, std::cos(a)};
            // Profiles may give a normal of any length, but not zero in both parts, which cannot
            // be normalized.
            glm::vec3 n = glm::normalize(dir * p.z + glm::vec3(0.0f, p.w, 0.0f));
            if (!smooth_normals) n = dir;
            m.vertices.push_back({dir * p.x + glm::vec3(0.0f, p.y, 0.0f),
                                  n,
                                  {static_cast<float>(s) / static_cast<float>(segments), t}});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a and b are the lower and upper corner of one column. Angles grow from +z towards
            // +x, so a + 1 lies to the right seen from outside, which makes this order
            // counter-clockwise.
            const uint32_t a = base + r * row + s, b = a + row;
            m.indices.insert(m.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
}

// A fan around a centre vertex. The rim gets its own vertices instead of reusing the side's,
// because its normals point straight up or down and keep the edge sharp.
void addDisc(MeshData& m, float y, float radius, bool up, int segments) {
    const auto centre = static_cast<uint32_t>(m.vertices.size());
    const glm::vec3 n{0.0f, up ? 1.0f : -1.0f, 0.0f};
    m.vertices.push_back({{0.0f, y, 0.0f}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec2 d{std::sin(a), std::cos(a)};
        m.vertices.push_back({{d.x * radius, y, d.y * radius}, n, {0.5f + d.x * 0.5f, 0.5f + d.y * 0.5f}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        const uint32_t a = centre + 1 + s;
        // Rising angles run counter-clockwise seen from above, so a disc facing down swaps the
        // last two corners.
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, a + 1});
        else
            m.indices.insert(m.indices.end(), {centre, a + 1, a});
    }
}

MeshData sphere(Detail d) {
    MeshData m;
    addLathe(m, d.rings, d.segments, [](float t) {
        // Rows are evenly spaced in angle from the bottom pole to the top one: t = 0 gives height
        // -0.5, t = 0.5 the equator with radius 0.5.
        const float phi = glm::pi<float>() * (t - 0.5f);
        return glm::vec4(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
    return m;
}

MeshData cylinder(Detail d) {
    MeshData m;
    // One ring is enough for a straight side; the discs close the ends at heights 0.5 and -0.5.
    addLathe(m, 1, d.segments, [](float t) { return glm::vec4(0.5f, t - 0.5f, 1.0f, 0.0f); });
    addDisc(m, 0.5f, 0.5f, true, d.segments);
    addDisc(m, -0.5f, 0.5f, false, d.segments);
    return m;
}

// Height 1, radius 0.25: two half spheres joined by a cylinder, like a standing figure's body.
MeshData capsule(Detail d) {
    MeshData m;
    constexpr float r = 0.25f;
    addLathe(m, d.rings, d.segments, [](float t) {
        // The profile runs over the bottom cap, the straight part, then the top cap.
        const float arc = glm::pi<float>() * r;
        const float straight = 1.0f - 2.0f * r;
        const float total = arc + straight;
        // Distance along the outline, which spaces the rows evenly over caps and side. With r =
        // 0.25 the two caps take about 0.785 together and the side 0.5, so the bottom cap ends at
        // s = 0.393, or t = 0.31.
        const float s = t * total;
        float phi;
        float y;
        if (s < arc * 0.5f) {
            phi = -glm::half_pi<float>() + s / r;
            y = -0.5f + r + r * std::sin(phi);
        } else if (s < arc * 0.5f + straight) {
            phi = 0.0f;
            y = -0.5f + r + (s - arc * 0.5f);
        } else {
            // Starts again from 0 at the upper joint, where the height is 0.25, and reaches a
            // quarter turn at t = 1, giving height 0.5 and radius 0.
            phi = (s - arc * 0.5f - straight) / r;
            y = 0.5f - r + r * std::sin(phi);
        }
        return glm::vec4(r * std::cos(phi), y, std::cos(phi), std::sin(phi));
    });
    return m;
}

MeshData cone(Detail d) {
    MeshData m;
    // The slope's normal leans up by the cone's half angle (radius 0.5 over height 1).
    addLathe(m, 1, d.segments, [](float t) { return glm::vec4(0.5f * (1.0f - t), t - 0.5f, 1.0f, 0.5f); });
    addDisc(m, -0.5f, 0.5f, false, d.segments);
    return m;
}

MeshData plane() {
    MeshData m;
    addQuad(m, {-0.5f, 0.0f, 0.5f}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    return m;
}

MeshData quad() {
    MeshData m;
    addQuad(m, {-0.5f, -0.5f, 0.0f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    return m;
}

// A flat band facing up; u runs around it so the shader can cut the arc without a new mesh.
MeshData ring() {
    MeshData m;
    constexpr int kRingSegments = 64;
    // Adds an inner and an outer vertex per step, so even indices are inner and odd ones outer.
    // The 65th pair closes the circle at u = 1.
    for (int s = 0; s <= kRingSegments; ++s) {
        const float u = static_cast<float>(s) / kRingSegments;
        const float a = glm::two_pi<float>() * u;
        const glm::vec3 d{std::sin(a), 0.0f, std::cos(a)};
        m.vertices.push_back({d * kRingInner, {0, 1, 0}, {u, 0.0f}});
        m.vertices.push_back({d * 0.5f, {0, 1, 0}, {u, 1.0f}});
    }
    for (uint32_t s = 0; s < kRingSegments; ++s) {
        const uint32_t a = s * 2;
        m.indices.insert(m.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    return m;
}

}  // namespace

// The match is exact, including case: "box" gives nullopt.
std::optional<Primitive> primitiveFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<Primitive>(i);
    return std::nullopt;
}

// Needs a real shape; Count is one past the last name.
const char* primitiveName(Primitive primitive) {
    return kNames[static_cast<size_t>(primitive)];
}

namespace {

// Box, Plane, Ring and Quad ignore the detail, so their fine and coarse meshes are identical.
// Count is no shape and gives an empty mesh.
MeshData build(Primitive primitive, Detail detail) {
    switch (primitive) {
        case Primitive::Box:
            return box();
        case Primitive::Sphere:
            return sphere(detail);
        case Primitive::Cylinder:
            return cylinder(detail);
        case Primitive::Capsule:
            return capsule(detail);
        case Primitive::Cone:
            return cone(detail);
        case Primitive::Plane:
            return plane();
        case Primitive::Ring:
            return ring();
        case Primitive::Quad:
            return quad();
        case Primitive::Count:
            break;
    }
    return {};
}

}  // namespace

MeshData buildPrimitive(Primitive primitive) {
    return build(primitive, kFine);
}

MeshData buildCoarsePrimitive(Primitive primitive) {
    return build(primitive, kCoarse);
}

}  // namespace golazor
