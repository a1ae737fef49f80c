#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/engine.h"

namespace golazor {

/// What one rendered frame cost.
struct RenderStats {
    /// Every draw call of the frame: scene, shadows, highlights, post passes and interface.
    int draw_calls = 0;
    int scene_batches = 0;
    int meshes = 0;
    /// Milliseconds of CPU time from the start of render() to the last call handed to the driver.
    double submit_ms = 0.0;
    /// Milliseconds each part of the frame took to finish, filled only while pass timing is on.
    double shadow_ms = 0.0, scene_ms = 0.0, outline_ms = 0.0, image_ms = 0.0, bloom_ms = 0.0,
           composite_ms = 0.0, ui_ms = 0.0;
    /// False when the frame would have shown the same picture as the last one and nothing was
    /// drawn: the window keeps showing the last picture (only while still frames are kept).
    bool drawn = true;
    /// Pictures of texts the interface keeps for the frames to come.
    int text_pictures = 0;
    /// Shader programs compiled so far: the driver keeps most of a megabyte for each.
    int programs = 0;
    /// False when the scene was the same as last frame's and only the interface was drawn, over
    /// the scene's picture kept from before.
    bool scene_drawn = true;
    /// When only part of the window changed and the window can show a part alone (see
    /// GlRenderer::setPartialPresent): that part, in pixels from the window's bottom-left corner,
    /// drawn into the back buffer over the last picture, which it still holds. Such a frame is
    /// shown with GameWindow::showPart, never swapped. Zero-sized for a whole new picture.
    struct Part {
        int x = 0, y = 0, width = 0, height = 0;
    } part;
};

/// Draws the active scene with OpenGL 3.3 (or OpenGL ES 3.0) through the main camera, runs the
/// camera's image passes and effects, then the user interface. Needs a current context for its
/// whole life; one per window.
class GlRenderer : public RenderHook {
  public:
    /// `resource_dir` holds the game's sprites under "sprites/".
    explicit GlRenderer(std::string resource_dir);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds shaders and buffers. Returns false, logging why, when the context cannot run them.
    bool init();
    /// The size of the drawable area in pixels; call when the window changes size.
    void setViewport(int width, int height);
    /// Draws the frame into the window's back buffer, or into an image of its own when
    /// offscreen (screenshots from a hidden window).
    void render(Scene& scene) override;
    void setOffscreen(bool offscreen);
    /// The last frame as rows of RGBA bytes, top row first (offscreen only; empty otherwise).
    std::vector<uint8_t> readPixels() const;
    const RenderStats& stats() const { return stats_; }
    /// Waits for the driver after each part of the frame to time it (slows the frame; for
    /// benchmarks).
    void setPassTiming(bool on) { pass_timing_ = on; }
    /// The scene and its effects are drawn at this fraction (0.25 to 1) of the window's size each
    /// way and brought up to the window by the last pass; the interface stays sharp.
    void setRenderScale(float scale);
    float renderScale() const;
    /// When on, a frame that would show the same picture as the last one draws nothing (see
    /// RenderStats::drawn), and one where only the interface changed draws the interface over
    /// the scene's picture kept from before. Off by default: benchmarks and screenshots draw
    /// every frame.
    /// `interface_every_frame`: with still frames kept, every frame is drawn as if its interface
    /// had changed (what a focus move costs, for benchmarks).
    void setKeepStillFrames(bool on, bool interface_every_frame = false);
    /// The window can show part of its back buffer without a swap (GameWindow::canShowPart): with
    /// still frames kept, a frame whose interface changed over a still scene draws only the
    /// changed part, into the picture the back buffer keeps (RenderStats::part).
    void setPartialPresent(bool on);
    /// Every surface in its plain colour, with no light, pattern, texture or shadow (off unless
    /// told): the same shapes at the least this driver can draw them for, the floor benchmarks
    /// compare a frame with. Cut-outs, thin strips and fades stay, as they shape the picture.
    void setFlatSurfaces(bool on);
    /// The next frame is drawn whatever it shows: the window lost its picture (exposed, shown
    /// again, its context reset).
    void redrawNextFrame();
    int width() const { return width_; }
    int height() const { return height_; }

    /// Compiles every shader as GLSL ES 3.00 too; returns "" when all compile, the errors otherwise.
    std::string checkEsShaders();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    bool pass_timing_ = false;
    int width_ = 1280;
    int height_ = 720;
};

/// Where the game's resources live: the "resources" folder next to the scene folder.
std::string defaultResourceDir();

}  // namespace golazor
