#pragma once

#include <memory>
#include <string>

namespace golazor {

/// The game's window with its OpenGL 3.3 core context (OpenGL ES 3.0 where that is all there is).
class GameWindow {
  public:
    struct Options {
        std::string title = "Golazor";
        /// Size in screen pixels.
        int width = 1280;
        int height = 720;
        /// A window never shown: screenshots and benchmarks under a virtual display.
        bool hidden = false;
    };

    /// The smallest window a player can make: every screen still fits in it, from 4:3 to 21:9
    /// and wider, with its smallest texts still readable.
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 400;

    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Opens the window and makes its context current; false (with the reason in error()) when
    /// either fails. SDL's video part must be initialised.
    bool open(const Options& options);
    const std::string& error() const { return error_; }

    /// Vertical sync on or off; the driver may refuse, which only costs smoothness.
    void setVsync(bool on);
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    /// The size of the drawable area in pixels (larger than the window on high-density screens).
    void drawableSize(int& width, int& height) const;
    /// Shows the frame just drawn.
    void swap();
    /// Leaves the last picture on screen for this frame: nothing changed, nothing was drawn.
    void keep();
    /// True when the window can show part of its back buffer without a swap (showPart); the
    /// back buffer then keeps its picture for the next frame.
    bool canShowPart() const;
    /// Shows the part x, y, width, height (pixels from the bottom-left corner) of the frame just
    /// drawn; the rest of the window keeps what it showed. Only when canShowPart().
    void showPart(int x, int y, int width, int height);

  private:
    void countShown();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    bool fullscreen_ = false;
    int vsync_ = -1;
};

}  // namespace golazor
