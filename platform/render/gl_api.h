#pragma once

// The OpenGL entry points of the renderer: libepoxy's on the desktop (OpenGL 3.3 core, or OpenGL ES
// 3.0 where that is all a device has); in the browser WebGL2, which is OpenGL ES 3.0 and comes
// with the toolchain's own headers, as libepoxy has no build for it.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// Named by the desktop's code paths only, which WebGL2 never takes.
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#else
#include <epoxy/gl.h>
#endif

namespace golazor {

/// True on desktop OpenGL, false on OpenGL ES and WebGL2: what decides the shaders' version line and
/// the pixel order of the pictures.
inline bool glIsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

}  // namespace golazor
