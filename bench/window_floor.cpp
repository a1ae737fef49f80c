// golazor_window_floor [seconds per case]: what the machine's OpenGL driver charges for a frame
// that touches every pixel of a 1280 x 720 window once, the floor under any menu frame that is
// drawn whole. A window like the game's (no depth buffer) shows 60 frames a second of each case
// in turn, and the program prints the CPU time of the whole process (the driver's drawing threads
// included) per frame shown: nothing drawn, one plain opaque quad, one plain see-through quad,
// one quad reading a texture, and one full-window picture copied in.

#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

enum class Case { Swap, Fill, Blend, Texture, Copy };

const char* nameOf(Case c) {
    switch (c) {
        case Case::Swap:
            return "nothing drawn, picture shown";
        case Case::Fill:
            return "one opaque plain quad";
        case Case::Blend:
            return "one see-through plain quad";
        case Case::Texture:
            return "one quad reading a texture";
        case Case::Copy:
            return "one full-window picture copied";
    }
    return "";
}

// The vertex shader needs no vertex buffer: it makes the corners from gl_VertexID, so four
// vertices drawn as a strip cover the window. Vertex 2 gives v_uv (0, 1) and so position (-1, 1),
// the top left corner; vertex 1 gives (1, 0) and position (1, -1).
GLuint program(const char* fragment) {
    const char* vertex =
        "#version 330 core\n"
        "out vec2 v_uv;\n"
        "void main() { v_uv = vec2(gl_VertexID & 1, gl_VertexID >> 1);\n"
        "  gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0); }\n";
    const GLuint p = glCreateProgram();
    for (const auto& [stage, source] :
         {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(p, shader);
        // Deleting an attached shader only marks it; GL keeps it as long as the program holds it.
        glDeleteShader(shader);
    }
    glLinkProgram(p);
    return p;
}

// User and system time summed over all threads of the process. Sleeping adds almost nothing, so
// the difference between two readings is the work done between them.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// GL objects shared by all cases. setUp needs a current context and leaves the vertex array, the
// texture and the blend function set, which draw relies on without binding them again.
struct Gl {
    GLuint vao = 0, plain = 0, textured = 0, texture = 0, fbo = 0;

    void setUp() {
        glGenVertexArrays(1, &vao);
        // A core profile draws nothing without a bound vertex array, even when the shader reads no
        // attributes.
        glBindVertexArray(vao);
        // The alpha of 0.6 matters only while blending is on: Fill writes the colour as it is,
        // Blend mixes 0.6 of it with 0.4 of what lies beneath.
        plain = program(
            "#version 330 core\nlayout(location = 0) out vec4 o;\n"
            "void main() { o = vec4(0.1, 0.4, 0.2, 0.6); }\n");
        textured = program(
            "#version 330 core\nin vec2 v_uv;\nuniform sampler2D t;\nlayout(location = 0) out vec4 o;\n"
            "void main() { o = texture(t, v_uv) * vec4(0.1, 0.4, 0.2, 0.6); }\n");
        const std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 128);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        // Only level 0 is uploaded. The default minifying filter expects mipmaps, and with it the
        // texture would be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // The texture the quad samples is also the picture Copy reads, through this framebuffer.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void draw(Case c) const {
        // Blending stays on from an earlier Blend or Texture frame, so each draw starts by
        // clearing it.
        glDisable(GL_BLEND);
        switch (c) {
            case Case::Swap:
                return;
            case Case::Fill:
            case Case::Blend:
                if (c == Case::Blend) glEnable(GL_BLEND);
                glUseProgram(plain);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                return;
            case Case::Texture:
                // Blended like Case::Blend, so the difference between those two figures is the
                // texture read. The sampler is never set and keeps its default unit 0, where setUp
                // left the texture.
                glEnable(GL_BLEND);
                glUseProgram(textured);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                return;
            case Case::Copy:
                glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                // Source and target rectangles are the same size, so pixels are copied one to one
                // without scaling.
                glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                return;
        }
    }
};

// Shows frames of one case at 60 a second for `seconds`; the CPU milliseconds per frame.
double measure(SDL_Window* window, const Gl& gl, Case c, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(16667);
    // The first frames build the driver's programs for the case; they are not counted.
    for (int i = 0; i < 10; ++i) {
        gl.draw(c);
        SDL_GL_SwapWindow(window);
    }
    // Waits for the uncounted frames to finish, so their leftover work does not fall into the
    // measured span.
    glFinish();
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    auto next = start;
    int frames = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        SDL_Event event;
        // Events are taken off the queue and dropped; the run ends by time alone.
        while (SDL_PollEvent(&event)) {
        }
        gl.draw(c);
        SDL_GL_SwapWindow(window);
        ++frames;
        // The next deadline is counted from the previous one, not from now, so a late frame
        // shortens the following wait and the rate stays near 60 a second.
        next += period;
        std::this_thread::sleep_until(next);
    }
    // Work still queued for the last frames must be done before the second reading. As an example,
    // 0.36 s of CPU time over 180 frames gives 2.0 ms.
    glFinish();
    return (cpuSeconds() - cpu0) * 1000.0 / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "golazor_window_floor: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first. Version 3.3 core matches the "#version 330 core" shaders.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "golazor_window_floor: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Without waiting for the display's refresh, the sleep in measure alone sets the pace.
    SDL_GL_SetSwapInterval(0);
    Gl gl;
    // Has to follow SDL_GL_CreateContext, which makes the new context current on this thread.
    gl.setUp();
    std::printf("CPU per frame of a %d x %d window at 60 frames a second, %s\n", kWidth, kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    for (const Case c : {Case::Swap, Case::Fill, Case::Blend, Case::Texture, Case::Copy})
        std::printf("  %-32s %6.2f ms\n", nameOf(c), measure(window, gl, c, seconds));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
