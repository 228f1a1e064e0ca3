// Mesa's surfaceless platform needs no X server and no GPU; llvmpipe draws.
#include "offscreen_context.h"

#include "swap.h"

#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>

namespace {

int swaps = 0;

// Room for a step and a GL error's name, for the failure text of the last call.
char failureText[128];

const char* withError(const char* step, const char* error)
{
    std::snprintf(failureText, sizeof failureText, "%s failed: %s", step, error);
    return failureText;
}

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
    failure = nullptr;
    out.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (out.display == EGL_NO_DISPLAY || eglInitialize(out.display, &major, &minor) == EGL_FALSE) {
        failure = "initialising EGL's surfaceless display failed";
        return false;
    }
    // The desktop OpenGL API with no attributes: a compatibility context,
    // with the fixed-function pipeline the scene draws through.
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        failure = "binding the OpenGL API failed";
        return false;
    }
    EGLConfig config = chooseConfig(out.display);
    if (config == nullptr) {
        failure = "choosing an RGB pbuffer format with depth and stencil failed";
        return false;
    }
    out.context = eglCreateContext(out.display, config, EGL_NO_CONTEXT, nullptr);
    if (out.context == EGL_NO_CONTEXT) {
        failure = "creating the OpenGL context failed";
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    out.surface = eglCreatePbufferSurface(out.display, config, size);
    if (out.surface == EGL_NO_SURFACE) {
        failure = "creating the pbuffer failed";
        closeOffscreenContext(out);
        return false;
    }
    if (eglMakeCurrent(out.display, out.surface, out.surface, out.context) == EGL_FALSE) {
        failure = "making the context current failed";
        closeOffscreenContext(out);
        return false;
    }
    // Short of memory, Mesa can return from all of the above with a context
    // that is not current, a pbuffer of 0 x 0 or an error already pending;
    // drawing then gives a black or broken picture with no error of its own.
    EGLint surfaceWidth = 0;
    EGLint surfaceHeight = 0;
    eglQuerySurface(out.display, out.surface, EGL_WIDTH, &surfaceWidth);
    eglQuerySurface(out.display, out.surface, EGL_HEIGHT, &surfaceHeight);
    if (eglGetCurrentContext() != out.context || eglGetCurrentSurface(EGL_DRAW) != out.surface) {
        failure = "making the context current failed: another context is current";
    } else if (surfaceWidth != width || surfaceHeight != height) {
        failure = "creating the pbuffer failed: it has another size";
    } else if (const char* error = pendingGlError()) {
        failure = withError("making the context current", error);
    } else {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (viewport[2] != width || viewport[3] != height) {
            failure = "making the context current failed: the viewport is not the pbuffer's size";
        }
    }
    if (failure != nullptr) {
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

const char* pendingGlError()
{
    const GLenum first = glGetError();
    // Each kind of error stays flagged until it is read; the count bounds
    // the loop, since a lost context reports an error on every call.
    int more = 8;
    while (more-- > 0 && glGetError() != GL_NO_ERROR) {
    }
    switch (first) {
    case GL_NO_ERROR: return nullptr;
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "an unknown GL error";
    }
}

bool readRgbInto(int width, int height, std::uint8_t* rgb, const char*& failure)
{
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL's rows run bottom up; read them one at a time into top-down order.
    for (int row = 0; row < height; ++row) {
        glReadPixels(0, height - 1 - row, width, 1, GL_RGB, GL_UNSIGNED_BYTE,
                     rgb + rowBytes * static_cast<std::size_t>(row));
    }
    if (const char* error = pendingGlError()) {
        failure = withError("reading the picture back", error);
        return false;
    }
    return true;
}

std::vector<std::uint8_t> readRgb(int width, int height)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height));
    const char* ignored = nullptr;
    readRgbInto(width, height, rgb.data(), ignored);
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
