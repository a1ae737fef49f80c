#pragma once

#include <cstdint>

namespace golazor {

class Material;
class Camera;
class Controller;

/// Where the drawing of an image pass goes; the OpenGL renderer implements it, and without one a
/// pass is only recorded (the null renderer of tests and the headless runner).
class ImagePassSink {
  public:
    virtual ~ImagePassSink() = default;
    virtual void drawPass(const class RenderImage& source, RenderImage& destination,
                          const Material* material) = 0;
};

/// A picture the camera rendered, or one an image pass writes. Handed to onImageRendered; valid
/// only during that call.
class RenderImage {
  public:
    RenderImage(int width, int height, uint32_t id, ImagePassSink* sink = nullptr)
        : width_(width), height_(height), id_(id), sink_(sink) {}

    /// Size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// Which picture this is, for the renderer.
    uint32_t id() const { return id_; }

    /// True once something was drawn into this image during the current pass.
    bool written() const { return written_; }
    /// The image last drawn into this one and the material it went through (nullptr: copied).
    uint32_t writtenFrom() const { return written_from_; }
    const Material* writtenThrough() const { return written_through_; }

    /// Forgets what was drawn before, at the start of a pass.
    void clearWritten() {
        written_ = false;
        written_from_ = 0;
        written_through_ = nullptr;
    }

  private:
    friend void blit(const RenderImage& source, RenderImage& destination, const Material* material);
    int width_;
    int height_;
    uint32_t id_;
    ImagePassSink* sink_;
    bool written_ = false;
    uint32_t written_from_ = 0;
    const Material* written_through_ = nullptr;
};

/// Draws `source` into `destination` through the full-screen pass of `material`'s shader, with
/// `source` as its main texture; nullptr copies it unchanged.
void blit(const RenderImage& source, RenderImage& destination, const Material* material = nullptr);

/// Runs onImageRendered of every running controller on the camera's object, in order, each
/// reading what the one before wrote. Returns the id of the final image: `first.id()` when no
/// controller wrote anything. `spare_a` and `spare_b` are the images the passes write into.
uint32_t runImagePasses(Camera& camera, RenderImage& first, RenderImage& spare_a, RenderImage& spare_b);

}  // namespace golazor
