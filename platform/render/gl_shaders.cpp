// The game's GLSL. Every source compiles both as desktop GLSL 3.30 and as GLSL ES 3.00: the
// version line is put in front when the program is built.

#include <epoxy/gl.h>

#include <vector>

#include "platform/render/gl_parts.h"

namespace golazor {
namespace {

const char* const kPrelude = R"(
#ifdef GL_ES
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler2DShadow;
#endif
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 a_model;
uniform mat4 u_view_projection;
uniform mat4 u_light_view_projection;
uniform vec4 u_uv_transform;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out float v_around;
out vec4 v_light;
void main() {
    vec4 world = a_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = transpose(inverse(mat3(a_model))) * a_normal;
    v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
    v_around = a_uv.x;
    v_light = u_light_view_projection * world;
    gl_Position = u_view_projection * world;
}
)";

// Shading: 0 unlit, 1 the cheap lit "Mobile" look, 2 the "Standard" look with highlights.
const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in float v_around;
in vec4 v_light;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_texture;
uniform float u_has_texture;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera_pos;
uniform float u_arc;
uniform int u_shading;
uniform float u_shadow_on;
uniform sampler2DShadow u_shadow;
layout(location = 0) out vec4 o_color;

float shadowAt(vec3 n) {
    if (u_shadow_on < 0.5) return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.004 * (1.0 - abs(dot(n, u_light_dir)));
    p.z -= bias;
    if (u_shading == 2) {
        vec2 texel = vec2(1.0 / 1024.0);
        float s = 0.0;
        s += texture(u_shadow, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z));
        s += texture(u_shadow, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z));
        s += texture(u_shadow, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z));
        s += texture(u_shadow, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z));
        return s * 0.25;
    }
    return texture(u_shadow, p);
}

void main() {
    if (v_around * 360.0 > u_arc) discard;
    vec4 base = u_color;
    if (u_has_texture > 0.5) base *= texture(u_texture, v_uv);
    if (base.a < 0.02) discard;
    vec3 color = base.rgb;
    if (u_shading != 0) {
        vec3 n = normalize(v_normal);
        vec3 to_eye = normalize(u_camera_pos - v_world);
        // Both sides of thin surfaces are lit as the side the camera sees.
        if (dot(n, to_eye) < 0.0) n = -n;
        float lit = max(dot(n, -u_light_dir), 0.0) * shadowAt(n);
        color = base.rgb * (u_ambient + u_light_color * lit);
        if (u_shading == 2) {
            vec3 h = normalize(to_eye - u_light_dir);
            color += u_light_color * pow(max(dot(n, h), 0.0), 48.0) * 0.45 * lit;
            color += u_ambient * pow(1.0 - max(dot(n, to_eye), 0.0), 3.0) * 0.35;
        }
    }
    o_color = vec4(color + u_emission, base.a);
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in mat4 a_model;
uniform mat4 u_view_projection;
void main() { gl_Position = u_view_projection * (a_model * vec4(a_position, 1.0)); }
)";

const char* const kDepthFragment = R"(
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// The highlight mask: r covered, g visible, b the group's number over 8.
const char* const kMaskFragment = R"(
uniform float u_group;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0, 1.0, u_group, 1.0); }
)";

const char* const kFullScreenVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 v_uv;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 near = u_inverse_view_projection * vec4(v_uv * 2.0 - 1.0, -1.0, 1.0);
    vec4 far = u_inverse_view_projection * vec4(v_uv * 2.0 - 1.0, 1.0, 1.0);
    vec3 ray = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 sky = mix(u_horizon, u_top, smoothstep(0.0, 0.55, ray.y));
    o_color = vec4(ray.y >= 0.0 ? sky : mix(u_horizon, u_ground, smoothstep(0.0, 0.2, -ray.y)), 1.0);
}
)";

const char* const kBrightFragment = R"(
in vec2 v_uv;
uniform sampler2D u_source;
uniform float u_threshold;
layout(location = 0) out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv).rgb;
    float l = max(c.r, max(c.g, c.b));
    float knee = clamp((l - u_threshold) / max(1.0 - u_threshold, 0.001), 0.0, 1.0);
    o_color = vec4(c * knee * knee, 1.0);
}
)";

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

// The camera's effects in one pass: lens distortion, chromatic aberration, bloom, highlight
// outlines and vignette.
const char* const kCompositeFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
uniform sampler2D u_bloom;
uniform sampler2D u_mask;
uniform vec2 u_texel;
uniform float u_bloom_amount;
uniform vec3 u_bloom_tint;
uniform float u_vignette;
uniform float u_distortion;
uniform float u_aberration;
uniform int u_outline_count;
uniform vec4 u_outline_color[4];
uniform vec2 u_outline_shape[4];
uniform float u_outline_reach;
layout(location = 0) out vec4 o_color;

vec2 distort(vec2 uv) {
    vec2 d = uv - 0.5;
    float k = -u_distortion / 100.0;
    float r2 = dot(d, d);
    // Negative intensities bulge the middle out, like a fish-eye at speed.
    d *= (1.0 - 0.6 * k * r2) / (1.0 - 0.15 * k);
    return d + 0.5;
}

vec4 outlineAt(vec2 uv) {
    vec4 m = texture(u_mask, uv);
    int here = int(m.b * 8.0 + 0.5) - 1;
    if (m.r > 0.5 && m.g < 0.5 && here >= 0 && here < 4 && u_outline_shape[here].y > 1.5)
        return vec4(u_outline_color[here].rgb, 0.7);
    if (m.r > 0.5) return vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.785398;
        vec4 n = texture(u_mask, uv + vec2(cos(a), sin(a)) * u_texel * u_outline_reach);
        int g = int(n.b * 8.0 + 0.5) - 1;
        if (n.r < 0.5 || g < 0 || g >= 4) continue;
        float mode = u_outline_shape[g].y;
        if (mode < 0.5 || (mode < 1.5 && n.g > 0.5)) return vec4(u_outline_color[g].rgb, 1.0);
    }
    return vec4(0.0);
}

void main() {
    vec2 uv = u_distortion != 0.0 ? distort(v_uv) : v_uv;
    vec3 color;
    if (u_aberration > 0.0) {
        vec2 shift = (uv - 0.5) * 0.018 * u_aberration;
        color = vec3(texture(u_scene, uv + shift).r, texture(u_scene, uv).g, texture(u_scene, uv - shift).b);
    } else {
        color = texture(u_scene, uv).rgb;
    }
    if (u_outline_count > 0) {
        vec4 o = outlineAt(uv);
        color = mix(color, o.rgb, o.a);
    }
    if (u_bloom_amount > 0.0) color += texture(u_bloom, uv).rgb * u_bloom_tint * u_bloom_amount;
    if (u_vignette > 0.0) {
        vec2 d = (v_uv - 0.5) * vec2(1.0, 0.8);
        color *= 1.0 - u_vignette * smoothstep(0.2, 0.75, length(d) * 1.35);
    }
    o_color = vec4(color, 1.0);
}
)";

// Full-screen passes that a material names: "Tint", "Grayscale", "Posterize", "Scanlines",
// anything else copies. `_Amount` fades the effect in.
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

const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

struct Source {
    const char* vertex;
    const char* fragment;
};

const Source kSources[static_cast<size_t>(Program::Count)] = {
    {kMeshVertex, kMeshFragment},
    {kDepthVertex, kDepthFragment},
    {kDepthVertex, kMaskFragment},
    {kFullScreenVertex, kSkyFragment},
    {kFullScreenVertex, kCompositeFragment},
    {kFullScreenVertex, kBrightFragment},
    {kFullScreenVertex, kBlurFragment},
    {kFullScreenVertex, kImageFragment},
    {kUiVertex, kUiFragment},
};

GlId compileStage(GLenum stage, const std::string& version_line, const char* body, std::string& log) {
    const std::string text = version_line + "\n" + kPrelude + body;
    const char* src = text.c_str();
    const GlId shader = glCreateShader(stage);
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> message(static_cast<size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, message.data());
        log += message.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlId compileProgram(const std::string& version_line, const char* vertex, const char* fragment,
                    std::string& log) {
    const GlId vs = compileStage(GL_VERTEX_SHADER, version_line, vertex, log);
    const GlId fs = compileStage(GL_FRAGMENT_SHADER, version_line, fragment, log);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GlId program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetProgramInfoLog(program, sizeof(message) - 1, nullptr, message);
        log += message;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool ShaderLibrary::build(const std::string& version_line, std::string& log) {
    static const char* const kNames[] = {"mesh",   "depth", "mask",  "sky", "composite",
                                         "bright", "blur",  "image", "ui"};
    bool all = true;
    for (size_t i = 0; i < static_cast<size_t>(Program::Count); ++i) {
        std::string message;
        programs_[i] = compileProgram(version_line, kSources[i].vertex, kSources[i].fragment, message);
        if (!programs_[i]) {
            log += std::string(kNames[i]) + ": " + message + "\n";
            all = false;
        }
        locations_[i].clear();
    }
    return all;
}

void ShaderLibrary::destroy() {
    for (GlId& p : programs_) {
        if (p) glDeleteProgram(p);
        p = 0;
    }
}

int ShaderLibrary::uniform(Program p, const char* name) {
    auto& cache = locations_[static_cast<size_t>(p)];
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    const int location = glGetUniformLocation(id(p), name);
    cache.emplace(name, location);
    return location;
}

}  // namespace golazor
