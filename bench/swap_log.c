// swap_log.so: appends one line per picture a program shows (each glXSwapBuffers) to the file
// named by SWAP_LOG, with the CLOCK_MONOTONIC time in nanoseconds, so bench/peers.py can count
// the frames any OpenGL program draws and see when it drew its first one.
//
// Programs that link libGL call glXSwapBuffers directly; SDL2 loads libGL itself and finds that
// function in its own way, so its programs are counted at SDL_GL_SwapWindow instead. A program
// that shows part of a picture with glXCopySubBufferMESA, found through SDL_GL_GetProcAddress,
// is handed a stand-in that counts each such picture too.
// Build: cc -shared -fPIC -O2 -o swap_log.so swap_log.c -ldl

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(void* display, unsigned long drawable);
typedef void (*SdlSwapFn)(void* window);

static SwapFn real_swap;
static SdlSwapFn real_sdl_swap;
static int log_fd = -1;

static void note(void) {
    if (log_fd < 0) {
        const char* path = getenv("SWAP_LOG");
        if (!path) return;
        log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log_fd < 0) return;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int length = snprintf(line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    if (write(log_fd, line, (size_t)length) < 0) return;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    if (!real_swap) real_swap = (SwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (real_swap) real_swap(display, drawable);
    note();
}

typedef void (*CopyPartFn)(void* display, unsigned long drawable, int x, int y, int width, int height);
typedef void* (*SdlProcFn)(const char* name);

static CopyPartFn real_copy_part;
static SdlProcFn real_sdl_proc;

static void copy_part(void* display, unsigned long drawable, int x, int y, int width, int height) {
    if (real_copy_part) real_copy_part(display, drawable, x, y, width, height);
    note();
}

void* SDL_GL_GetProcAddress(const char* name) {
    if (!real_sdl_proc) real_sdl_proc = (SdlProcFn)dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
    void* found = real_sdl_proc ? real_sdl_proc(name) : NULL;
    if (found && strcmp(name, "glXCopySubBufferMESA") == 0) {
        real_copy_part = (CopyPartFn)found;
        return (void*)copy_part;
    }
    return found;
}

void SDL_GL_SwapWindow(void* window) {
    if (!real_sdl_swap) real_sdl_swap = (SdlSwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (real_sdl_swap) real_sdl_swap(window);
    note();
}
