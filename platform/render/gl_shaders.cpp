// The game's GLSL. Every source compiles both as desktop GLSL 3.30 and as GLSL ES 3.00: the
// version line is put in front when the program is built.

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_parts.h"

namespace golazor {
namespace {

// Holds the GLSL text of the drawing passes and turns it into linked programs the first time each
// is asked for. A program is chosen by a Program value, which indexes kSources, and a mask of
// feature bits, which headerFor writes as defines in front of the source. ShaderLibrary::find
// compiles a missing combination through compileProgram and keeps the result, failures included,
// under a key made of both. use() binds a program and makes it the current one, and uniform()
// looks names up in that one, so use() has to come first. Compiling, binding and deleting need a
// current GL context.
const char* const kPrelude = R"(
#ifdef GL_ES
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler2DShadow;
#endif
)";

// The defines of MeshFeature choose what a mesh program computes.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 a_model;
uniform mat4 u_view_projection;
uniform mat4 u_light_view_projection;
uniform vec4 u_uv_transform;
uniform vec3 u_light_dir;
uniform vec3 u_camera_pos;
out vec2 v_uv;
#ifdef CLIP
out float v_around;
#endif
#ifdef STANDARD
out vec3 v_world;
out vec3 v_normal;
#elif defined(LIT)
out float v_diffuse;
#endif
#ifdef SHADOW
out vec3 v_shadow;
#endif
out float v_depth;
#ifdef THIN
// Half the picture's size in pixels.
uniform vec2 u_half_pixels;
// Across the strip, its edges at -0.5 and 0.5 times v_widen; v_widen is how many times wider
// than itself it shows, to be kThinPixels wide.
out float v_across;
out float v_widen;
const float kThinPixels = 1.5;
#endif
void main() {
    vec4 world = a_model * vec4(a_position, 1.0);
#ifdef THIN
    // A strip narrower on screen than kThinPixels shows that wide and fainter by as much, so a
    // far line neither breaks up into dots nor crawls as the camera moves; its edges blend over a
    // pixel instead of stepping. It is drawn half a pixel wider each side for that blend.
    bool along_z = length(a_model[0].xyz) < length(a_model[2].xyz);
    vec3 across = along_z ? a_model[0].xyz : a_model[2].xyz;
    float side = along_z ? a_position.x : a_position.z;
    vec4 here = u_view_projection * world;
    vec4 there = u_view_projection * vec4(world.xyz - across * (2.0 * side), 1.0);
    v_widen = 1.0;
    v_across = side;
    if (here.w > 0.0 && there.w > 0.0) {
        float width = max(length((here.xy / here.w - there.xy / there.w) * u_half_pixels), 0.01);
        v_widen = max(1.0, kThinPixels / width);
        float grow = v_widen + 1.0 / width;
        world.xyz += across * (side * (grow - 1.0));
        v_across = side * grow;
    }
#endif
    v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
#ifdef CLIP
    v_around = a_uv.x;
#endif
#ifdef LIT
    // The cofactors of the model matrix turn normals as its inverse transpose does, up to a
    // scale the normalising takes out.
    mat3 m = mat3(a_model);
    vec3 n = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * a_normal);
#ifdef STANDARD
    v_world = world.xyz;
    v_normal = n;
#else
    // "Mobile" lights per corner. Both sides of thin surfaces are lit as the side the camera sees.
    if (dot(n, u_camera_pos - world.xyz) < 0.0) n = -n;
    v_diffuse = max(dot(n, -u_light_dir), 0.0);
#endif
#ifdef SHADOW
    // The light's projection is orthographic, so its coordinates interpolate exactly; the bias
    // grows where the light grazes the surface.
    vec3 p = (u_light_view_projection * world).xyz * 0.5 + 0.5;
    p.z -= 0.0015 + 0.004 * (1.0 - abs(dot(n, u_light_dir)));
    v_shadow = p;
#endif
#endif
    gl_Position = u_view_projection * world;
    v_depth = gl_Position.w;
}
)";

const char* const kMeshFragment = R"(
in vec2 v_uv;
#ifdef CLIP
in float v_around;
#endif
#ifdef STANDARD
in vec3 v_world;
in vec3 v_normal;
#elif defined(LIT)
in float v_diffuse;
#endif
#ifdef SHADOW
in vec3 v_shadow;
#endif
#ifdef THIN
in float v_across;
in float v_widen;
#endif
in float v_depth;
// The depths where fading things are gone and where they are whole; nearer than the near clip
// for things that do not fade.
uniform vec2 u_fade;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_texture;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera_pos;
uniform float u_arc;
uniform float u_shadow_texel;
uniform sampler2DShadow u_shadow;
// The colour grade of the game's image pass, when it can be done here.
uniform vec3 u_grade;
// What goes into alpha: the material's alpha times x, plus y.
uniform vec2 u_alpha;
layout(location = 0) out vec4 o_color;

#if defined(STRIPES) || defined(CHECKER)
// The share of light bands over a pixel's footprint on bands of width 0.5, dark from 0 to 0.5:
// the footprint is at least `texel` wide, so the bands blend as the filtered pattern's do near
// and far.
float lightUpTo(float x) { return floor(x) * 0.5 + max(fract(x) - 0.5, 0.0); }
float lightShare(float x, float texel) {
    float w = max(fwidth(x), texel);
    return clamp((lightUpTo(x + 0.5 * w) - lightUpTo(x - 0.5 * w)) / w, 0.0, 1.0);
}
#endif
#ifdef STRIPES
// The "stripes" pattern at v: dark and light bands a quarter of a tile each, dark first.
float stripesAt(float v) { return mix(214.0 / 255.0, 1.0, lightShare(v * 2.0, 1.0 / 64.0)); }
#endif
#ifdef CHECKER
// The "checker" pattern: a square is light where one of its bands is light and the other dark.
float checkerAt(vec2 uv) {
    float a = lightShare(uv.x * 4.0, 1.0 / 32.0), b = lightShare(uv.y * 4.0, 1.0 / 32.0);
    return mix(190.0 / 255.0, 1.0, a + b - 2.0 * a * b);
}
#endif

float shadowAt() {
#ifdef SHADOW
    vec3 p = v_shadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef STANDARD
    // Four filtered taps half a texel around the point: a soft edge three texels wide. The taps
    // sit a whole texel apart, so they go as offsets from one point and the driver works out
    // where they read once.
    vec3 q = vec3(p.xy - 0.5 * u_shadow_texel, p.z);
    float s = texture(u_shadow, q);
    s += textureOffset(u_shadow, q, ivec2(1, 0));
    s += textureOffset(u_shadow, q, ivec2(0, 1));
    s += textureOffset(u_shadow, q, ivec2(1, 1));
    return s * 0.25;
#else
    return texture(u_shadow, p);
#endif
#else
    return 1.0;
#endif
}

void main() {
#ifdef CLIP
    if (v_around * 360.0 > u_arc) discard;
#endif
    vec4 base = u_color;
#ifdef TEXTURE
    base *= texture(u_texture, v_uv);
#endif
#ifdef STRIPES
    base.rgb *= stripesAt(v_uv.y);
#endif
#ifdef CHECKER
    base.rgb *= checkerAt(v_uv);
#endif
#ifdef CLIP
    if (base.a < 0.02) discard;
#endif
    base.a *= smoothstep(u_fade.x, u_fade.y, v_depth);
#ifdef THIN
    float edge = (0.5 * v_widen - abs(v_across)) / max(fwidth(v_across), 1e-4) + 0.5;
    base.a *= clamp(edge, 0.0, 1.0) / v_widen;
#endif
    vec3 color = base.rgb;
#ifdef STANDARD
    vec3 n = normalize(v_normal);
    vec3 to_eye = normalize(u_camera_pos - v_world);
    // Both sides of thin surfaces are lit as the side the camera sees.
    if (dot(n, to_eye) < 0.0) n = -n;
    float lit = max(dot(n, -u_light_dir), 0.0) * shadowAt();
    color = base.rgb * (u_ambient + u_light_color * lit);
    vec3 h = normalize(to_eye - u_light_dir);
    color += u_light_color * pow(max(dot(n, h), 0.0), 48.0) * 0.45 * lit;
    color += u_ambient * pow(1.0 - max(dot(n, to_eye), 0.0), 3.0) * 0.35;
#elif defined(LIT)
    color = base.rgb * (u_ambient + u_light_color * (v_diffuse * shadowAt()));
#endif
    // Opaque meshes leave the highlight mask's empty code in alpha (see the mask shader);
    // see-through ones give their alpha to the blend, which keeps the picture's.
    o_color = vec4((color + u_emission) * u_grade, base.a * u_alpha.x + u_alpha.y);
}
)";

// Takes the position and model matrix from the same attribute locations as the mesh shader; the
// matrix fills locations 3 to 6. The model matrix is applied to the position first, as the mesh
// shader does. Multiplying the two matrices together first could round differently and shift
// depths against those the meshes wrote. Strips are not widened here, so this pass covers their
// true shape.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in mat4 a_model;
uniform mat4 u_view_projection;
void main() { gl_Position = u_view_projection * (a_model * vec4(a_position, 1.0)); }
)";

// The highlight mask lives in the alpha of the scene's picture, one code per pixel: the group
// times 4 plus what the pixel is, 0 nothing highlighted, 1 covered, 2 a hidden part shown as a
// silhouette, 3 covered with the outline drawn around it. Only alpha is written. The shadow map
// is drawn with the same program: it has no colour, so only depth is kept.
const char* const kMaskFragment = R"(
uniform float u_code;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(0.0, 0.0, 0.0, u_code / 255.0); }
)";

// One triangle that covers the screen, made from gl_VertexID alone: draw three vertices, with no
// attributes. Ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so the corners land at (-1,-1),
// (3,-1) and (-1,3). What sticks out is clipped, and v_uv runs from 0 to 1 over the visible part,
// with 0 at the bottom left.
const char* const kFullScreenVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The sky sits on the far plane, so it is drawn after the opaque meshes and shades only the
// pixels they leave. It is a grid of cells over the screen whose corners work out the gradient:
// the colour changes slowly enough that the pixels between them only blend it, which costs the
// software renderer far less than the gradient per pixel. Below the horizon the gradient ends in
// the ground colour, which the picture is cleared to, so cells wholly down there are not drawn:
// testing depth over the pitch that covers them would cost as much as drawing them.
const char* const kSkyVertex = R"(
uniform mat4 u_inverse_view_projection;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform ivec2 u_cells;
uniform vec3 u_grade;
out vec3 v_color;
// The two triangles of a cell, as corners of the cell.
const vec2 kCorner[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
// The view ray through a point of the screen (-1 to 1 both ways).
vec3 rayAt(vec2 p) {
    vec4 near = u_inverse_view_projection * vec4(p, -1.0, 1.0);
    vec4 far = u_inverse_view_projection * vec4(p, 1.0, 1.0);
    return normalize(far.xyz / far.w - near.xyz / near.w);
}
vec2 screenAt(vec2 grid) { return grid / vec2(u_cells) * 2.0 - 1.0; }
void main() {
    int cell = gl_VertexID / 6;
    vec2 low = vec2(float(cell % u_cells.x), float(cell / u_cells.x));
    vec2 p = screenAt(low + kCorner[gl_VertexID % 6]);
    vec3 ray = rayAt(p);
    vec3 sky = mix(u_horizon, u_top, smoothstep(0.0, 0.55, ray.y));
    v_color = (ray.y >= 0.0 ? sky : mix(u_horizon, u_ground, smoothstep(0.0, 0.2, -ray.y))) * u_grade;
    float highest = max(max(rayAt(screenAt(low)).y, rayAt(screenAt(low + vec2(1.0, 0.0))).y),
                        max(rayAt(screenAt(low + vec2(0.0, 1.0))).y, rayAt(screenAt(low + 1.0)).y));
    // Every corner of a skipped cell lands on one point outside the screen, so it has no area.
    gl_Position = highest < -0.21 ? vec4(-2.0, -2.0, 1.0, 1.0) : vec4(p, 1.0, 1.0);
}
)";

// The grade is already in v_color: a plain multiply gives the same result per corner as per pixel,
// so it must not be applied again here. u_alpha goes to the channel the highlight mask is read
// from, where 0 decodes as nothing highlighted.
const char* const kSkyFragment = R"(
in vec3 v_color;
uniform float u_alpha;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(v_color, u_alpha); }
)";

// Four filtered taps, one in each quarter of the screen block a texel of the small picture
// covers, so small bright things neither vanish nor flicker as they move.
const char* const kBrightFragment = R"(
in vec2 v_uv;
uniform sampler2D u_source;
uniform float u_threshold;
uniform vec2 u_texel;
uniform vec3 u_grade;
layout(location = 0) out vec4 o_color;
void main() {
    vec2 q = u_texel * 0.25;
    vec3 c = (texture(u_source, v_uv + vec2(-q.x, -q.y)).rgb + texture(u_source, v_uv + vec2(q.x, -q.y)).rgb +
              texture(u_source, v_uv + vec2(-q.x, q.y)).rgb + texture(u_source, v_uv + q).rgb) *
             (0.25 * u_grade);
    float l = max(c.r, max(c.g, c.b));
    float knee = clamp((l - u_threshold) / max(1.0 - u_threshold, 0.001), 0.0, 1.0);
    o_color = vec4(c * knee * knee, 1.0);
}
)";

// Blurs along one direction, so a round blur takes two runs with u_step turned from one axis to
// the other. With u_step one texel long, the tap at 1.3846 falls between texels 1 and 2, and
// linear filtering returns about 0.62 of the first and 0.38 of the second; the tap at 3.2308 does
// the same for texels 3 and 4. Five reads thus cover nine texels, and the source must be filtered
// linearly. The weights add up to 1 (0.2270 + 2 * 0.3162 + 2 * 0.0703), so brightness is kept.
const char* const kBlurFragment = R"(
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_step;
layout(location = 0) out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv).rgb * 0.2270;
    c += (texture(u_source, v_uv + u_step * 1.3846).rgb + texture(u_source, v_uv - u_step * 1.3846).rgb) * 0.3162;
    c += (texture(u_source, v_uv + u_step * 3.2308).rgb + texture(u_source, v_uv - u_step * 3.2308).rgb) * 0.0703;
    o_color = vec4(c, 1.0);
}
)";

// The vignette's darkening at a point of the screen (0 to 1 both ways) at a strength of
// u_vignette: at 0 it leaves every pixel as it is.
#define GOLAZOR_VIGNETTE                                                       \
    "uniform float u_vignette;\n"                                              \
    "float vignetteAt(vec2 uv) {\n"                                            \
    "    vec2 d = (uv - 0.5) * vec2(1.0, 0.8);\n"                              \
    "    return 1.0 - u_vignette * smoothstep(0.2, 0.75, length(d) * 1.35);\n" \
    "}\n"

// The camera's effects in one pass; the defines of PostFeature choose which: lens distortion,
// chromatic aberration, the colour grade of the game's image pass, highlight outlines, bloom and
// vignette.
const char* const kCompositeFragment = GOLAZOR_VIGNETTE R"(
in vec2 v_uv;
uniform sampler2D u_scene;
uniform sampler2D u_bloom;
// The scene's own picture, whose alpha holds the highlight mask, and the groups' colours (the
// renderer's kOutlineColors).
uniform sampler2D u_mask;
const int kOutlineColors = 16;
uniform vec3 u_outline_colors[kOutlineColors];
uniform vec2 u_outline_reach;
uniform float u_bloom_amount;
uniform vec3 u_bloom_tint;
uniform float u_distortion;
uniform float u_aberration;
uniform vec3 u_grade;
layout(location = 0) out vec4 o_color;

vec2 distort(vec2 uv) {
    vec2 d = uv - 0.5;
    float k = -u_distortion / 100.0;
    float r2 = dot(d, d);
    // Negative intensities bulge the middle out, like a fish-eye at speed.
    d *= (1.0 - 0.6 * k * r2) / (1.0 - 0.15 * k);
    // At no strength (bloom alone) every pixel is read where it is, to the last bit.
    return k == 0.0 ? uv : d + 0.5;
}

#ifdef OUTLINE
const vec2 kAround[8] = vec2[8](vec2(1.0, 0.0), vec2(0.7071, 0.7071), vec2(0.0, 1.0), vec2(-0.7071, 0.7071),
                                vec2(-1.0, 0.0), vec2(-0.7071, -0.7071), vec2(0.0, -1.0), vec2(0.7071, -0.7071));

// The mask's code at a point of the picture (see the mask shader), read unfiltered.
int codeAt(vec2 uv) {
    ivec2 size = textureSize(u_mask, 0);
    ivec2 p = clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1);
    return int(texelFetch(u_mask, p, 0).a * 255.0 + 0.5);
}

// The outline colour and how much of it shows at a point of the picture. A hidden part shown
// as a silhouette is a light tint over what hides it, edged with a bold line of its colour where
// the figure ends: it reads as something behind rather than a second figure in front, yet the
// pass target stays plain to see through the player's own body.
vec4 outlineAt(vec2 uv) {
    int here = codeAt(uv);
    if ((here & 3) == 2) {
        for (int i = 0; i < 8; ++i)
            if ((codeAt(uv + kAround[i] * u_outline_reach) & 3) == 0)
                return vec4(u_outline_colors[here >> 2], 1.0);
        return vec4(u_outline_colors[here >> 2], 0.35);
    }
    if ((here & 3) != 0) return vec4(0.0);
    // The first direction that reaches an outlined texel gives the colour.
    vec4 found = vec4(0.0);
    for (int i = 7; i >= 0; --i) {
        int n = codeAt(uv + kAround[i] * u_outline_reach);
        if ((n & 3) == 3) found = vec4(u_outline_colors[n >> 2], 1.0);
    }
    return found;
}
#endif

void main() {
#ifdef DISTORT
    vec2 uv = distort(v_uv);
#else
    vec2 uv = v_uv;
#endif
#ifdef ABERRATION
    // Two taps, red pushed outwards and green with blue pulled in, weighted so that the picture's
    // brightness stays where it was; the fringes spread as far as three taps would put them.
    vec2 shift = (uv - 0.5) * 0.018 * u_aberration;
    vec3 color = vec3(texture(u_scene, uv + shift * 1.4).r, texture(u_scene, uv - shift * 0.6).gb);
#else
    vec3 color = texture(u_scene, uv).rgb;
#endif
#ifdef GRADE
    color *= u_grade;
#endif
#ifdef OUTLINE
    vec4 o = outlineAt(uv);
    color = mix(color, o.rgb, o.a);
#endif
#ifdef BLOOM
    color += texture(u_bloom, uv).rgb * u_bloom_tint * u_bloom_amount;
#endif
    o_color = vec4(color * vignetteAt(v_uv), 1.0);
}
)";

// The vignette alone, multiplied into the picture already on the screen: reading the picture
// back through a texture costs the software renderer several times what the blend does.
const char* const kVignetteFragment = GOLAZOR_VIGNETTE R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(vec3(vignetteAt(v_uv)), 1.0); }
)";

const char* const kImageFragment = R"(
in vec2 v_uv;
uniform sampler2D u_source;
uniform int u_mode;
uniform vec4 u_color;
uniform float u_amount;
uniform float u_levels;
uniform vec2 u_size;
layout(location = 0) out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv).rgb;
    vec3 e = c;
    if (u_mode == 1) e = c * u_color.rgb;
    else if (u_mode == 2) e = vec3(dot(c, vec3(0.299, 0.587, 0.114)));
    else if (u_mode == 3) e = floor(c * u_levels + 0.5) / u_levels;
    else if (u_mode == 4) e = c * (0.82 + 0.18 * step(0.5, fract(v_uv.y * u_size.y * 0.5)));
    o_color = vec4(mix(c, e, u_amount), 1.0);
}
)";

// Positions count from the top-left corner with y downwards, in the same units as u_screen, so y
// is flipped on the way to clip space. On a 1280 by 720 screen, (0,0) goes to (-1,1), (640,180) to
// (0,0.5) and (1280,720) to (1,-1). Neither part of u_screen may be 0.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// FLAT leaves the texture read out altogether, so plain shapes need no texture bound. Without it
// the vertex colour tints the texture, alpha included, and opaque white shows the texture
// unchanged.
const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
#ifdef FLAT
    o_color = v_color;
#else
    o_color = texture(u_texture, v_uv) * v_color;
#endif
}
)";

// What is needed to build one program in any of its variants: the two stages, shared by all
// variants, and the defines that tell the variants apart.
struct Source {
    const char* vertex;
    const char* fragment;
    /// The define of each feature bit, lowest bit first.
    std::vector<const char*> features;
    // Used only in error messages, to tell which program failed.
    const char* name;
};

// Rows are found by position, so they must stand in the order of the Program values, and each
// feature list in the order of its bits: for the mesh, bit 0 is LIT and bit 2 is TEXTURE, so a
// mask of 5 asks for both. Moving a name changes what existing masks mean. A forgotten row at the
// end would still compile and leave null sources there. The lists are vectors filled while the
// process starts, so initialisers of globals in other sources must not build programs.
const Source kSources[static_cast<size_t>(Program::Count)] = {
    {kMeshVertex,
     kMeshFragment,
     {"LIT", "STANDARD", "TEXTURE", "CLIP", "SHADOW", "THIN", "STRIPES", "CHECKER"},
     "mesh"},
    {kDepthVertex, kMaskFragment, {}, "mask"},
    {kSkyVertex, kSkyFragment, {}, "sky"},
    {kFullScreenVertex,
     kCompositeFragment,
     {"DISTORT", "ABERRATION", "BLOOM", "OUTLINE", "GRADE"},
     "composite"},
    {kFullScreenVertex, kBrightFragment, {}, "bright"},
    {kFullScreenVertex, kBlurFragment, {}, "blur"},
    {kFullScreenVertex, kImageFragment, {}, "image"},
    {kFullScreenVertex, kVignetteFragment, {}, "vignette"},
    {kUiVertex, kUiFragment, {"FLAT"}, "ui"},
};

// Builds the lines that go before the shader text; a mesh mask of 5 gives the version line, then
// "#define LIT 1" and "#define TEXTURE 1". Both stages get the same header, which keeps the
// outputs of one matched to the inputs of the other. Bits beyond the feature list add nothing to
// the text.
std::string headerFor(const std::string& version_line, const Source& source, uint32_t features) {
    std::string header = version_line + "\n";
    for (size_t bit = 0; bit < source.features.size(); ++bit)
        if (features & (1u << bit)) header += std::string("#define ") + source.features[bit] + " 1\n";
    return header;
}

// Returns a shader the caller has to delete, or 0 after adding the driver's message to `log`. On
// failure the shader is already deleted, so nothing is left to release.
GlId compileStage(GLenum stage, const std::string& header, const char* body, std::string& log) {
    // The order matters: GLSL wants the version line before anything else, and the prelude's
    // default precisions must come before the body declares floats and samplers, since ES has no
    // default float precision in fragment shaders. GL_ES is defined only by ES compilers, so
    // desktop ones skip the prelude's lines.
    const std::string text = header + kPrelude + body;
    const char* src = text.c_str();
    const GlId shader = glCreateShader(stage);
    // A null length array tells GL the text ends at its terminator. GL copies the text during this
    // call, so `text` need not outlive it.
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zeroed byte keeps this a valid, empty string even when the driver reports a
        // length of 0.
        std::vector<char> message(static_cast<size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, message.data());
        log += message.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Returns a linked program owned by the caller, or 0 with the reasons added to `log`. Each failing
// path deletes what was made before it, so 0 means there is nothing to clean up.
GlId compileProgram(const std::string& header, const char* vertex, const char* fragment, std::string& log) {
    const GlId vs = compileStage(GL_VERTEX_SHADER, header, vertex, log);
    // Compiled even when the vertex stage has failed, so one attempt reports the errors of both
    // stages.
    const GlId fs = compileStage(GL_FRAGMENT_SHADER, header, fragment, log);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GlId program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: GL keeps it until the program goes, so from here
    // on the program is the one object to manage, whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // Zeroed, so it reads as an empty string when the driver has nothing to say; a message
        // longer than the buffer is cut off.
        char message[2048] = {};
        glGetProgramInfoLog(program, sizeof(message) - 1, nullptr, message);
        log += message;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Returns the entry for this program and feature mask, compiling it on the first request, and
// never null: a failed build gives an entry whose id is 0. It binds nothing and leaves current_
// alone; that is up to use(). version_ must be set before the first call, as it goes into the text
// of each program built.
ShaderLibrary::Entry* ShaderLibrary::find(Program p, uint32_t features, std::string& log) {
    // The program sits in the upper 32 bits and the features in the lower: composite, at index 3,
    // with features 5 gives 0x300000005. The whole mask counts, so a stray bit with no define
    // would build a second copy of the same program.
    const uint64_t key = (static_cast<uint64_t>(p) << 32) | features;
    auto found = programs_.find(key);
    if (found != programs_.end()) return &found->second;
    const Source& source = kSources[static_cast<size_t>(p)];
    std::string message;
    // The entry is added before compiling, so a failure is remembered too: later requests return
    // it at once instead of compiling and logging again every frame. current_ may point at another
    // entry while this one is added, so programs_ has to be a container whose elements stay in
    // place on insertion, as those of the standard maps do.
    Entry& made = programs_[key];
    made.id = compileProgram(headerFor(version_, source, features), source.vertex, source.fragment, message);
    if (!made.id) log += std::string(source.name) + " (" + std::to_string(features) + "): " + message + "\n";
    return &made;
}

// Makes the program current for GL and for uniform(), building it if needed. Returns false when it
// could not be built; the reason is logged only by the call that first tried, since find() fills
// the log just then.
bool ShaderLibrary::use(Program p, uint32_t features) {
    std::string log;
    current_ = find(p, features, log);
    if (!log.empty()) Log::write("Render: a shader failed:\n" + log);
    // After a failed build this binds 0, which leaves no program bound rather than the one from
    // the draw before. current_ still points at the failed entry, and uniform() answers -1 for it.
    glUseProgram(current_->id);
    return current_->id != 0;
}

// Builds a program ahead of time, so that the first use() of it does not stall on the compiler.
// The bound program and current_ stay as they are, so it may be called between a use() and the
// uniforms set after it.
void ShaderLibrary::prepare(Program p, uint32_t features) {
    std::string log;
    find(p, features, log);
    if (!log.empty()) Log::write("Render: a shader failed:\n" + log);
}

// Gives the location of a uniform in the program last passed to use(), or -1 when there is none or
// its build failed. GL ignores values set at location -1, so callers can set a uniform without
// asking whether this variant has it.
int ShaderLibrary::uniform(const char* name) {
    if (!current_ || !current_->id) return -1;
    // Locations are kept per entry because two variants of one program may place the same uniform
    // differently.
    auto& cache = current_->locations;
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    const int location = glGetUniformLocation(current_->id, name);
    // A -1 is stored as well, so a name the compiler dropped from this variant is asked of the
    // driver only once.
    cache.emplace(name, location);
    return location;
}

// Builds a sample of variants of each program and returns the errors, or "" when there are none.
// Errors come from find(), which reports a failure only when it first builds the variant, so one
// that failed earlier in this library is not listed again. What it builds stays in programs_ until
// destroy().
std::string ShaderLibrary::checkAll() {
    std::string log;
    for (size_t i = 0; i < static_cast<size_t>(Program::Count); ++i) {
        const Source& source = kSources[i];
        // For the mesh's 8 features this is 255, and 253 without bit 1. For a program with no
        // features it is 0, so the three masks below are the same and only the first one builds
        // anything.
        const uint32_t all = (1u << source.features.size()) - 1u;
        // None, all, and all but the second: the mesh program's "Mobile" path lives there.
        for (const uint32_t features : {0u, all, all & ~2u}) find(static_cast<Program>(i), features, log);
    }
    // No program is bound afterwards, and current_ agrees with that, so the next draw needs a
    // use() first.
    glUseProgram(0);
    current_ = nullptr;
    return log;
}

// Must run while the context that made the programs is still current. The pointers find() handed
// out die with the entries, which is why current_ is cleared too; uniform() then answers -1. The
// library can be used again afterwards and builds its programs anew.
void ShaderLibrary::destroy() {
    for (auto& [key, entry] : programs_)
        if (entry.id) glDeleteProgram(entry.id);
    programs_.clear();
    current_ = nullptr;
}

}  // namespace golazor
