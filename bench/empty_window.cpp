// golazor_empty_window: the floor for the game's start-up figures. An SDL window with the same
// OpenGL context the game asks for, one cleared frame shown, then it quits, saying when on its
// standard output as the game does under GOLAZOR_QUIT_AFTER_FRAMES (after that many frames).
// With --triangle the frame also shows one triangle drawn by the plainest program: what the
// driver costs as soon as anything is drawn at all (a software renderer sets up its shader
// compiler and its drawing threads' memory on the first draw).

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

GLuint plainProgram() {
    const char* vertex =
        "#version 330 core\n"
        "void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0, 0.0, 1.0); "
        "}\n";
    const char* fragment =
        "#version 330 core\n"
        "layout(location = 0) out vec4 o_color;\n"
        "void main() { o_color = vec4(1.0, 0.5, 0.0, 1.0); }\n";
    const GLuint program = glCreateProgram();
    for (const auto& [stage, source] :
         {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

}  // namespace

int main(int argc, char** argv) {
    const bool triangle = argc > 1 && std::strcmp(argv[1], "--triangle") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "golazor_empty_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window =
        SDL_CreateWindow("Empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "golazor_empty_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The same frame GOLAZOR_QUIT_AFTER_FRAMES times (once unless told), so a memory benchmark can
    // look at the window while it is up.
    const char* frames_text = std::getenv("GOLAZOR_QUIT_AFTER_FRAMES");
    const int frames = std::max(1, frames_text ? std::atoi(frames_text) : 1);
    GLuint program = 0;
    if (triangle) {
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        program = plainProgram();
    }
    for (int frame = 1; frame <= frames; ++frame) {
        glClearColor(0.06f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (triangle) {
            glUseProgram(program);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        SDL_GL_SwapWindow(window);
        if (frame < frames) SDL_Delay(16);
    }
    glFinish();
    std::printf("golazor: frame %d shown\n", frames);
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
