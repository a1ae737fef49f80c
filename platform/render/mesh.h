#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace golazor {

/// The shapes everything in the game is built from. Each fits a unit box centred on the origin
/// (a plane: 1 x 1 on the ground, facing up; a ring: outer radius 0.5, flat on the ground).
enum class Primitive : uint8_t { Box, Sphere, Cylinder, Capsule, Cone, Plane, Ring, Quad, Count };

/// "Box", "Sphere", "Cylinder", "Capsule", "Cone", "Plane", "Ring", "Quad" (a camera-facing or
/// upright square for sprites); nullopt for anything else.
std::optional<Primitive> primitiveFromName(std::string_view name);
const char* primitiveName(Primitive primitive);

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    /// Texture coordinates; on the ring, u runs 0 to 1 around the circle (the arc cut-off).
    glm::vec2 uv;
};

/// Triangles of one primitive, counter-clockwise seen from outside.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

/// Builds the primitive's triangles; the result is the same for every call.
MeshData buildPrimitive(Primitive primitive);
/// The same shape with half the corners around and half the rings (a quarter of the triangles of
/// a sphere), every corner on the fine shape's surface: for round things a few pixels across on
/// screen or a few texels in the shadow map, where the difference cannot show. Shapes without
/// curves are as fine.
MeshData buildCoarsePrimitive(Primitive primitive);

}  // namespace golazor
