// The user interface over the finished picture: quads (plain or sprites), texts and outlines.

#include <SDL.h>
#include <SDL_ttf.h>
#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_parts.h"
#include "platform/render/nine_slice.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_draw_list.h"

namespace golazor {
namespace {

constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// What the interface font lacks (emoji in a player's name) comes from Debian's colour emoji font.
constexpr const char* kFontFallback = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// The emoji font holds one size of picture, whatever size it is opened at.
constexpr int kFallbackOpenPx = 109;
// An emoji's height, as a share of the text's size.
constexpr float kFallbackHeight = 1.1f;
// The font has no football, so the game draws its own in its place.
constexpr char32_t kBall = 0x26BD;
constexpr size_t kMaxCachedTexts = 384;
// No text picture is larger than the window, nor than this each way.
constexpr int kMaxTextPx = 4096;
// A text not drawn for this many frames lets its picture go. Every this many frames the
// pictures that went unused are dropped, whatever their number: a match clock or a score makes
// a new text every second, and kept until the cache was full they would add up to megabytes of
// the driver's memory through a whole match.
constexpr int64_t kTextKeepFrames = 180;

int ballSize(int px) {
    return std::max(4, static_cast<int>(static_cast<float>(px) * 0.9f));
}

// Characters that belong with the one before them: the joiner and the presentation selectors of
// emoji sequences, skin tones and tag characters.
bool joinsPrevious(char32_t c) {
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// A piece of a line drawn one way.
struct TextRun {
    enum class Face { Main, Fallback, Ball };
    Face face = Face::Main;
    std::string text;
};

// Splits a line where the face changes: each football a run of its own, and the characters the
// interface font lacks (when the fallback has them) in runs of the fallback font.
std::vector<TextRun> splitRuns(TTF_Font* main, TTF_Font* fallback, std::string_view line) {
    std::vector<TextRun> runs;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(line.data());
    for (size_t i = 0; i < line.size();) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(line.size() - i), &c);
        // A broken byte goes to the interface font, which draws what it draws for it.
        const size_t length = n > 0 ? static_cast<size_t>(n) : 1;
        if (n > 0 && !runs.empty() && joinsPrevious(static_cast<char32_t>(c))) {
            // Our football is a picture already; a selector after it adds nothing.
            if (runs.back().face != TextRun::Face::Ball) runs.back().text.append(line.substr(i, length));
            i += length;
            continue;
        }
        TextRun::Face face = TextRun::Face::Main;
        if (n > 0 && static_cast<char32_t>(c) == kBall) {
            face = TextRun::Face::Ball;
        } else if (n > 0 && fallback && !TTF_GlyphIsProvided32(main, static_cast<Uint32>(c)) &&
                   TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(c))) {
            face = TextRun::Face::Fallback;
        }
        if (runs.empty() || runs.back().face != face || face == TextRun::Face::Ball)
            runs.push_back({face, ""});
        if (face != TextRun::Face::Ball) runs.back().text.append(line.substr(i, length));
        i += length;
    }
    return runs;
}

struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
};

struct CachedText {
    GlId texture = 0;
    int width = 0;
    int height = 0;
    int64_t last_used = 0;
};

// True when (x, y) lies inside the regular pentagon of circumradius `radius` around (cx, cy)
// whose first corner points at `angle` (radians).
bool inPentagon(float x, float y, float cx, float cy, float radius, float angle) {
    const float apothem = radius * 0.809017f;  // cos 36 degrees
    for (int k = 0; k < 5; ++k) {
        const float edge = angle + 0.6283185f + 1.2566371f * static_cast<float>(k);
        if ((x - cx) * std::cos(edge) + (y - cy) * std::sin(edge) > apothem) return false;
    }
    return true;
}

// An RGBA picture of a football, `size` pixels square: a white ball with a dark rim, a dark
// pentagon in the middle and the five patches around it cut by the rim.
SDL_Surface* ballGlyph(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
    const float r = static_cast<float>(size) * 0.5f;
    constexpr float kUp = -1.5707963f;
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f - r) / r,
                        v = (static_cast<float>(y) + 0.5f - r) / r;
            const float d = std::sqrt(u * u + v * v);
            bool dark = d > 0.9f || inPentagon(u, v, 0.0f, 0.0f, 0.3f, kUp);
            for (int k = 0; k < 5 && !dark; ++k) {
                const float a = kUp + 1.2566371f * static_cast<float>(k) + 0.6283185f;
                dark = inPentagon(u, v, 0.98f * std::cos(a), 0.98f * std::sin(a), 0.26f, a + 3.1415927f);
            }
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = dark ? 25 : 255;
            p[3] = static_cast<Uint8>(std::clamp((1.0f - d) * r, 0.0f, 1.0f) * 255.0f);
        }
    return s;
}

}  // namespace

struct UiPainter::Impl {
    ShaderLibrary* shaders = nullptr;
    GlId vao = 0;
    GlId vbo = 0;
    std::vector<UiVertex> vertices;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    TTF_Font* fallback_font = nullptr;
    bool fallback_tried = false;
    // Text, font size, bold, alignment, box width and lines.
    using TextKey = std::tuple<std::string, int, bool, int, int, int>;
    std::map<TextKey, CachedText> texts;
    int64_t frame = 0;

    TTF_Font* font(int px, bool bold) {
        auto& slot = fonts[{px, bold}];
        if (!slot) {
            slot = TTF_OpenFont(bold ? kFontBold : kFontRegular, px);
            if (!slot) Log::write(std::string("Render: cannot open the interface font: ") + TTF_GetError());
        }
        return slot;
    }

    // The colour emoji font, opened once: its pictures come in one size, scaled to each line.
    TTF_Font* fallback() {
        if (!fallback_tried) {
            fallback_tried = true;
            fallback_font = TTF_OpenFont(kFontFallback, kFallbackOpenPx);
            if (!fallback_font)
                Log::write(std::string("Render: no fallback font for emoji: ") + TTF_GetError());
        }
        return fallback_font;
    }

    // A run of the fallback font drawn as tall as an emoji in a line of `px`; with `width` set,
    // only adds its width there and draws nothing.
    SDL_Surface* fallbackRun(const std::string& run, int px, float* width) {
        TTF_Font* f = fallback();
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f, run.c_str(), &w, &h) != 0 || h <= 0) return nullptr;
        const int height = std::max(4, static_cast<int>(static_cast<float>(px) * kFallbackHeight));
        const int scaled = std::max(1, w * height / h);
        if (width) {
            *width += static_cast<float>(scaled);
            return nullptr;
        }
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(f, run.c_str(), SDL_Color{255, 255, 255, 255});
        if (!drawn) return nullptr;
        SDL_Surface* source = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(drawn);
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, scaled, height, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_SoftStretchLinear(source, nullptr, out, nullptr);
        SDL_FreeSurface(source);
        return out;
    }

    SDL_Surface* renderLine(TTF_Font* f, const std::string& line, int px) {
        // Each run drawn its own way: the interface font, the fallback font, or our football.
        std::vector<SDL_Surface*> parts;
        for (const TextRun& run : splitRuns(f, fallback(), line)) {
            SDL_Surface* s = nullptr;
            if (run.face == TextRun::Face::Ball) {
                s = ballGlyph(ballSize(px));
            } else if (run.face == TextRun::Face::Fallback) {
                s = fallbackRun(run.text, px, nullptr);
            } else if (SDL_Surface* drawn =
                           TTF_RenderUTF8_Blended(f, run.text.c_str(), {255, 255, 255, 255})) {
                s = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ABGR8888, 0);
                SDL_FreeSurface(drawn);
            }
            if (s) parts.push_back(s);
        }
        int width = 0;
        for (SDL_Surface* p : parts) width += p->w;
        const int height = TTF_FontLineSkip(f);
        SDL_Surface* out =
            SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), height, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(out, nullptr, 0);
        int x = 0;
        for (SDL_Surface* p : parts) {
            SDL_SetSurfaceBlendMode(p, SDL_BLENDMODE_NONE);
            SDL_Rect to{x, (height - p->h) / 2, p->w, p->h};
            SDL_BlitSurface(p, nullptr, out, &to);
            x += p->w;
            SDL_FreeSurface(p);
        }
        return out;
    }

    // The width a line of text takes when drawn, run by run as renderLine draws it.
    float lineWidth(TTF_Font* f, std::string_view line, int px) {
        float width = 0.0f;
        for (const TextRun& run : splitRuns(f, fallback(), line)) {
            int w = 0, h = 0;
            if (run.face == TextRun::Face::Ball)
                width += static_cast<float>(ballSize(px));
            else if (run.face == TextRun::Face::Fallback)
                fallbackRun(run.text, px, &width);
            else if (TTF_SizeUTF8(f, run.text.c_str(), &w, &h) == 0)
                width += static_cast<float>(w);
        }
        return width;
    }

    // One texture per text, laid out in its box (at most `box_width` wide and `max_lines`
    // lines high), its lines aligned inside it as the item asks.
    CachedText makeText(const std::string& text, int px, bool bold, TextAlign align, int box_width,
                        int max_lines) {
        CachedText made;
        TTF_Font* f = font(px, bold);
        if (!f) return made;
        const TextLines laid = layoutText(text, static_cast<float>(box_width), max_lines,
                                          [&](std::string_view run) { return lineWidth(f, run, px); });
        std::vector<SDL_Surface*> lines;
        for (const std::string& line : laid.lines) lines.push_back(renderLine(f, line, px));
        int width = 1, height = 0;
        for (SDL_Surface* l : lines) width = std::max(width, l->w), height += l->h;
        width = std::min(width, box_width);
        SDL_Surface* all =
            SDL_CreateRGBSurfaceWithFormat(0, width, std::max(height, 1), 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(all, nullptr, 0);
        int y = 0;
        for (SDL_Surface* l : lines) {
            const int x = align == TextAlign::Left    ? 0
                          : align == TextAlign::Right ? width - l->w
                                                      : (width - l->w) / 2;
            SDL_SetSurfaceBlendMode(l, SDL_BLENDMODE_NONE);
            SDL_Rect to{x, y, l->w, l->h};
            SDL_BlitSurface(l, nullptr, all, &to);
            y += l->h;
            SDL_FreeSurface(l);
        }
        glGenTextures(1, &made.texture);
        glBindTexture(GL_TEXTURE_2D, made.texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, all->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, all->w, all->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, all->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // A text is drawn texel for texel at a whole pixel, so the nearest texel is the one a
        // filter would give, for about half the software renderer's work.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        made.width = all->w;
        made.height = all->h;
        SDL_FreeSurface(all);
        return made;
    }

    // The text of an item as drawn in its box, which is never larger than the window.
    const CachedText& text(const UiDrawItem& item, int window_width, int window_height) {
        const int px = std::max(6, static_cast<int>(std::lround(item.font_px)));
        const bool bold = item.bold;
        const int box_width = std::clamp(static_cast<int>(std::ceil(item.rect.z)), 1,
                                         std::min(std::max(window_width, 1), kMaxTextPx));
        const int box_height = std::clamp(static_cast<int>(std::ceil(item.rect.w)), 1,
                                          std::min(std::max(window_height, 1), kMaxTextPx));
        TTF_Font* f = font(px, bold);
        const int line_height = f ? std::max(1, TTF_FontLineSkip(f)) : px;
        // A box lower than one line still shows one.
        const int max_lines = std::max(1, box_height / line_height);
        // Alignment is baked into multi-line textures, so it is part of the key.
        TextKey key{item.text, px, bold, static_cast<int>(item.align), box_width, max_lines};
        auto found = texts.find(key);
        if (found == texts.end()) {
            if (texts.size() >= kMaxCachedTexts) dropUnused();
            found =
                texts.emplace(std::move(key), makeText(item.text, px, bold, item.align, box_width, max_lines))
                    .first;
        }
        found->second.last_used = frame;
        return found->second;
    }

    // Drops the pictures unused for kTextKeepFrames, and all of them when as many as
    // kMaxCachedTexts * 2 are in use at once.
    void dropUnused() {
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.last_used > kTextKeepFrames || texts.size() >= kMaxCachedTexts * 2) {
                glDeleteTextures(1, &it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // How a run of vertices is drawn: plain colour (texture 0) or read from a texture, and
    // whether what lies under it can show through.
    struct Look {
        GlId texture = 0;
        bool opaque = false;
        bool operator==(const Look& o) const { return texture == o.texture && opaque == o.opaque; }
    };
    // Vertices go in one buffer; a run of items drawn alike is one draw.
    struct Run {
        Look look;
        GLint first;
        GLsizei count;
    };
    std::vector<Run> runs;
    // Where each item of the list laid out last draws (UiPainter::layout), and the first vertex
    // of each item while laying out.
    std::vector<glm::vec4> reach;
    std::vector<size_t> item_starts;

    void measureReach() {
        reach.clear();
        for (size_t i = 0; i + 1 < item_starts.size(); ++i) {
            glm::vec4 r{0.0f};
            const size_t first = item_starts[i], end = item_starts[i + 1];
            if (first < end) r = {vertices[first].x, vertices[first].y, vertices[first].x, vertices[first].y};
            for (size_t v = first; v < end; ++v)
                r = {std::min(r.x, vertices[v].x), std::min(r.y, vertices[v].y), std::max(r.z, vertices[v].x),
                     std::max(r.w, vertices[v].y)};
            reach.push_back(r);
        }
    }

    template <class Emit>
    void add(Look look, Emit&& emit) {
        const auto first = static_cast<GLint>(vertices.size());
        emit();
        const auto count = static_cast<GLsizei>(vertices.size()) - first;
        if (count == 0) return;
        if (!runs.empty() && runs.back().look == look)
            runs.back().count += count;
        else
            runs.push_back({look, first, count});
    }

    void quad(float x, float y, float w, float h, const glm::vec4& c, float u0 = 0.0f, float v0 = 0.0f,
              float u1 = 1.0f, float v1 = 1.0f) {
        const UiVertex a{x, y, u0, v0, c.r, c.g, c.b, c.a}, b{x + w, y, u1, v0, c.r, c.g, c.b, c.a};
        const UiVertex d{x, y + h, u0, v1, c.r, c.g, c.b, c.a}, e{x + w, y + h, u1, v1, c.r, c.g, c.b, c.a};
        vertices.insert(vertices.end(), {a, b, e, a, e, d});
    }
};

UiPainter::UiPainter() : impl_(new Impl) {}
UiPainter::~UiPainter() {
    delete impl_;
}

bool UiPainter::init(ShaderLibrary& shaders) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::write(std::string("Render: no text: ") + TTF_GetError());
        return false;
    }
    impl_->shaders = &shaders;
    glGenVertexArrays(1, &impl_->vao);
    glGenBuffers(1, &impl_->vbo);
    glBindVertexArray(impl_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));
    glBindVertexArray(0);
    return true;
}

const std::vector<glm::vec4>& UiPainter::layout(const UiDrawList& list, int width, int height,
                                                TextureCache& textures) {
    Impl& m = *impl_;
    if (++m.frame % kTextKeepFrames == 0) m.dropUnused();
    m.runs.clear();
    m.vertices.clear();
    m.item_starts.clear();
    for (const UiDrawItem& item : list.items) {
        m.item_starts.push_back(m.vertices.size());
        const glm::vec4& r = item.rect;
        const bool opaque = item.color.a >= 1.0f;
        if (item.kind == UiDrawItem::Kind::Quad) {
            const GlId tex = item.sprite.empty() ? 0 : textures.sprite(item.sprite);
            // A missing sprite is a plain square.
            if (!tex) {
                m.add({0, opaque}, [&] { m.quad(r.x, r.y, r.z, r.w, item.color); });
                continue;
            }
            // Rounded sprites keep their corners at any shape.
            m.add({tex, opaque && !textures.seeThrough(tex)}, [&] {
                for (const SpritePiece& p : spritePieces(r, spriteCornerShare(item.sprite)))
                    m.quad(p.rect.x, p.rect.y, p.rect.z, p.rect.w, item.color, p.uv.x, p.uv.y, p.uv.z,
                           p.uv.w);
            });
        } else if (item.kind == UiDrawItem::Kind::Outline) {
            const float b = item.border_px;
            m.add({0, opaque}, [&] {
                m.quad(r.x, r.y, r.z, b, item.color);
                m.quad(r.x, r.y + r.w - b, r.z, b, item.color);
                m.quad(r.x, r.y + b, b, r.w - 2.0f * b, item.color);
                m.quad(r.x + r.z - b, r.y + b, b, r.w - 2.0f * b, item.color);
            });
        } else if (!item.text.empty()) {
            const CachedText& t = m.text(item, width, height);
            if (!t.texture) continue;
            const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
            const float x = item.align == TextAlign::Left    ? r.x
                            : item.align == TextAlign::Right ? r.x + r.z - w
                                                             : r.x + (r.z - w) * 0.5f;
            const float y = r.y + (r.w - h) * 0.5f;
            m.add({t.texture, false}, [&] { m.quad(std::round(x), std::round(y), w, h, item.color); });
        }
    }
    m.item_starts.push_back(m.vertices.size());
    m.measureReach();
    return m.reach;
}

int UiPainter::submit(int width, int height) {
    Impl& m = *impl_;
    if (m.runs.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(UiVertex)),
                 m.vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int draws = 0;
    std::optional<bool> flat, blend;
    for (const Impl::Run& run : m.runs) {
        const bool run_flat = run.look.texture == 0;
        if (flat != run_flat) {
            if (!m.shaders->use(Program::Ui, run_flat ? UiFeature::kFlat : 0)) break;
            glUniform2f(m.shaders->uniform("u_screen"), static_cast<float>(width),
                        static_cast<float>(height));
            glUniform1i(m.shaders->uniform("u_texture"), 0);
            flat = run_flat;
        }
        // Over an opaque quad blending changes no pixel, only the cost of each.
        if (blend != !run.look.opaque) {
            run.look.opaque ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
            blend = !run.look.opaque;
        }
        if (!run_flat) glBindTexture(GL_TEXTURE_2D, run.look.texture);
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++draws;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return draws;
}

size_t UiPainter::textPictures() const {
    return impl_->texts.size();
}

void UiPainter::destroy() {
    for (auto& [key, t] : impl_->texts) glDeleteTextures(1, &t.texture);
    impl_->texts.clear();
    for (auto& [key, f] : impl_->fonts)
        if (f) TTF_CloseFont(f);
    impl_->fonts.clear();
    if (impl_->fallback_font) TTF_CloseFont(impl_->fallback_font);
    impl_->fallback_font = nullptr;
    impl_->fallback_tried = false;
    if (impl_->vbo) glDeleteBuffers(1, &impl_->vbo);
    if (impl_->vao) glDeleteVertexArrays(1, &impl_->vao);
    impl_->vbo = impl_->vao = 0;
}

}  // namespace golazor
