// Mesa's surfaceless platform needs no X server and no GPU; llvmpipe draws.
#include "offscreen_context.h"

#include "swap.h"

#include <EGL/eglext.h>
#include <GL/gl.h>

namespace {

int swaps = 0;

// The closest match to the window's pixel format: exactly 8 bits a colour
// channel, no alpha, and the smallest depth buffer offered with a stencil.
EGLConfig chooseConfig(EGLDisplay display)
{
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 0,
        EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 4, EGL_NONE,
    };
    // Deeper formats such as 10-10-10-2 sort first, so filter by hand.
    EGLConfig configs[256];
    EGLint count = 0;
    if (eglChooseConfig(display, wanted, configs, 256, &count) == EGL_FALSE) {
        return nullptr;
    }
    EGLConfig best = nullptr;
    EGLint bestDepth = 0;
    for (EGLint i = 0; i < count; ++i) {
        EGLint red = 0;
        EGLint green = 0;
        EGLint blue = 0;
        EGLint alpha = 0;
        EGLint depth = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &blue);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
        if (red == 8 && green == 8 && blue == 8 && alpha == 0 && (best == nullptr || depth < bestDepth)) {
            best = configs[i];
            bestDepth = depth;
        }
    }
    return best;
}

}  // namespace

bool openOffscreenContext(int width, int height, OffscreenContext& out, const char*& failure)
{
    out = OffscreenContext{};
    out.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (out.display == EGL_NO_DISPLAY || eglInitialize(out.display, &major, &minor) == EGL_FALSE) {
        failure = "initialising EGL's surfaceless display";
        return false;
    }
    // The desktop OpenGL API with no attributes: a compatibility context,
    // with the fixed-function pipeline the scene draws through.
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        failure = "binding the OpenGL API";
        return false;
    }
    EGLConfig config = chooseConfig(out.display);
    if (config == nullptr) {
        failure = "choosing an RGB pbuffer format with depth and stencil";
        return false;
    }
    out.context = eglCreateContext(out.display, config, EGL_NO_CONTEXT, nullptr);
    if (out.context == EGL_NO_CONTEXT) {
        failure = "creating the OpenGL context";
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    out.surface = eglCreatePbufferSurface(out.display, config, size);
    if (out.surface == EGL_NO_SURFACE) {
        failure = "creating the pbuffer";
        closeOffscreenContext(out);
        return false;
    }
    if (eglMakeCurrent(out.display, out.surface, out.surface, out.context) == EGL_FALSE) {
        failure = "making the context current";
        closeOffscreenContext(out);
        return false;
    }
    out.width = width;
    out.height = height;
    // A window toolkit opens with an opaque black clear colour.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

void closeOffscreenContext(OffscreenContext& context)
{
    if (context.display == EGL_NO_DISPLAY) {
        return;
    }
    eglMakeCurrent(context.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context.surface != EGL_NO_SURFACE) {
        eglDestroySurface(context.display, context.surface);
    }
    if (context.context != EGL_NO_CONTEXT) {
        eglDestroyContext(context.display, context.context);
    }
    eglReleaseThread();
    context = OffscreenContext{};
}

std::vector<std::uint8_t> readRgb(int width, int height)
{
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> rgb(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL's rows run bottom up; read them one at a time into top-down order.
    for (int row = 0; row < height; ++row) {
        glReadPixels(0, height - 1 - row, width, 1, GL_RGB, GL_UNSIGNED_BYTE,
                     rgb.data() + rowBytes * static_cast<std::size_t>(row));
    }
    return rgb;
}

int swapCount()
{
    return swaps;
}

// A pbuffer has one colour buffer; the frame is complete once it is drawn.
void swapBuffers()
{
    ++swaps;
    glFinish();
}
