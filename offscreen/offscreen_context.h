// An OpenGL context that draws into an offscreen pbuffer through EGL on
// Mesa, with no window system: for tests, benchmarks and snapshots that
// drive the scene directly. It also supplies the scene's swapBuffers().
#pragma once

#include <EGL/egl.h>

#include <cstdint>
#include <vector>

struct OffscreenContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    int width = 0;
    int height = 0;
};

// Makes a width x height RGB context with depth and stencil buffers current,
// and checks that it is: current, of that size and with no GL error pending.
// On failure returns false and sets failure to the step that failed.
bool openOffscreenContext(int width, int height, OffscreenContext& out, const char*& failure);

// Releases the context and its surface; the EGL display stays initialised
// for the rest of the process (Mesa leaks its driver when it is terminated).
void closeOffscreenContext(OffscreenContext& context);

// The colour buffer as RGB bytes, top row first.
std::vector<std::uint8_t> readRgb(int width, int height);

// The same into rgb, width * height * 3 bytes; false with failure set if GL
// reports an error.
bool readRgbInto(int width, int height, std::uint8_t* rgb, const char*& failure);

// The name of the first GL error pending, or nullptr if there is none; the
// pending errors are cleared.
const char* pendingGlError();

// How often the scene has asked for a buffer swap in this process.
int swapCount();
