// The toolkit operations on a Wayland compositor: wayland-client for the
// connection, libdecor for the xdg-shell toplevel and its frame (drawn by
// the compositor where it offers server-side decorations, else by
// libdecor's plugin), EGL for a desktop OpenGL context, so that scene/ draws
// unchanged, and xkbcommon for the keys. This folder alone includes them.
//
// [x] First frame: drawn only once the first configure is acknowledged, at
//     the outputs' scale when the compositor has said nothing yet.
// [x] Resize: a configure of a new size draws one frame at that size.
// [ ] Paint or expose: Wayland has none; the compositor keeps the buffer
//     shown, so a configure of the same size only commits its acknowledgement.
// [x] Close: the compositor's close returns from the loop.
// [x] Keys: Escape, with Control up, ends the process with status 0.
// [x] Errors: a failure to open and a compositor that goes away each write
//     one "Error" line and end with status 1.
// [x] Pixel density: the largest integer scale of the outputs the window is
//     on, set with the buffer it applies to; reshape gets device pixels.
// [ ] Fractional scales (wp_fractional_scale_v1): not asked for, and none of
//     Debian 12's compositors offers them; such a compositor gives the next
//     integer scale and shrinks the buffer itself.
// [ ] Position and icon: the compositor places the window, and takes its
//     icon from the desktop entry that the app_id names.
// [ ] Context loss: an EGL context is not lost while the connection lives.
#include "toolkit_wayland.h"

#include "toolkit.h"
#include "wayland_keyboard.h"
#include "wayland_outputs.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <libdecor.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The desktop entry's name: compositors find the window's icon and name
// through it.
constexpr char applicationId[] = "vadrun";

// The window's logical size (surface coordinates) and the buffer scale.
struct Size {
    int width = 0;
    int height = 0;
    int scale = 1;
};

bool operator==(const Size& a, const Size& b)
{
    return a.width == b.width && a.height == b.height && a.scale == b.scale;
}

wl_display* display = nullptr;
const char* displayName = "";
// What the adapter is doing, for an error line.
const char* currentStep = "connecting to the Wayland compositor";
char connectFailure[160];

wl_registry* registry = nullptr;
wl_compositor* compositor = nullptr;
wl_seat* seat = nullptr;
wl_surface* surface = nullptr;
libdecor* decorations = nullptr;
libdecor_frame* frame = nullptr;
wl_egl_window* eglWindow = nullptr;
EGLDisplay eglDisplay = EGL_NO_DISPLAY;
EGLContext eglContext = EGL_NO_CONTEXT;
EGLSurface eglSurface = EGL_NO_SURFACE;

bool configured = false;
bool configurePending = false;  // acknowledged, not yet committed
bool closed = false;
Size wanted;  // the size of the last configure
Size drawn;   // what the frame on screen was drawn at; width 0: none yet

[[noreturn]] void fail(const char* reason)
{
    std::fprintf(stderr, "Error %s on Wayland display \"%s\": %s\n", currentStep, displayName, reason);
    // Not exit(): Mesa's and libdecor's exit handlers would talk to a
    // compositor that may be gone. The compositor drops the window anyway.
    std::_Exit(1);
}

[[noreturn]] void reportLostConnection()
{
    const int error = wl_display_get_error(display);
    char reason[160];
    std::snprintf(reason, sizeof reason, "the connection to the compositor was lost (%s)",
                  std::strerror(error != 0 ? error : EPIPE));
    fail(reason);
}

[[noreturn]] void failEgl(const char* what)
{
    char reason[96];
    std::snprintf(reason, sizeof reason, "%s (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    fail(reason);
}

void endOnEscape();

void onGlobal(void* /*data*/, wl_registry* globals, uint32_t name, const char* interface, uint32_t version)
{
    // wl_surface version 3 brings set_buffer_scale.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && compositor == nullptr) {
        compositor = static_cast<wl_compositor*>(
            wl_registry_bind(globals, name, &wl_compositor_interface, std::min(version, 4U)));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
        seat = static_cast<wl_seat*>(wl_registry_bind(globals, name, &wl_seat_interface, std::min(version, 5U)));
        watchKeyboard(seat, endOnEscape);  // before its first events, which are dropped without a listener
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        addOutput(globals, name, version);
    }
}

void onGlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t name)
{
    removeOutput(name);
}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

void onDecorationError(libdecor* /*context*/, libdecor_error /*error*/, const char* message)
{
    fail(message);
}

void onConfigure(libdecor_frame* configuredFrame, libdecor_configuration* configuration, void* /*data*/)
{
    int width = 0;
    int height = 0;
    // No size, or 0: the compositor leaves it to the window, which keeps its own.
    if (!libdecor_configuration_get_content_size(configuration, configuredFrame, &width, &height) ||
        width <= 0 || height <= 0) {
        width = wanted.width;
        height = wanted.height;
    }
    libdecor_state* state = libdecor_state_new(width, height);
    libdecor_frame_commit(configuredFrame, state, configuration);  // acknowledges it
    libdecor_state_free(state);
    wanted.width = width;
    wanted.height = height;
    configured = true;
    configurePending = true;
}

void onClose(libdecor_frame* /*frame*/, void* /*data*/)
{
    closed = true;
}

// libdecor's frame changed, and its subsurfaces take effect with ours.
void onCommit(libdecor_frame* /*frame*/, void* /*data*/)
{
    wl_surface_commit(surface);
}

void onDismissPopup(libdecor_frame* /*frame*/, const char* /*seatName*/, void* /*data*/) {}

libdecor_interface decorationInterface = {};
libdecor_frame_interface frameInterface = {};

// Exactly 8 bits a colour channel and no alpha (the compositor would blend
// an alpha channel with what is behind the window); the smallest depth and
// stencil buffers that meet the flags.
EGLConfig chooseConfig(unsigned flags)
{
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 0,
        EGL_DEPTH_SIZE, (flags & DISPLAY_DEPTH16) != 0 ? 16 : 0,
        EGL_STENCIL_SIZE, (flags & DISPLAY_STENCIL) != 0 ? 4 : 0, EGL_NONE,
    };
    EGLConfig configs[256];
    EGLint count = 0;
    if (eglChooseConfig(eglDisplay, attributes, configs, 256, &count) == EGL_FALSE) {
        return nullptr;
    }
    EGLConfig best = nullptr;
    EGLint bestBits = 0;
    for (EGLint i = 0; i < count; ++i) {
        EGLint red = 0;
        EGLint alpha = 0;
        EGLint depth = 0;
        EGLint stencil = 0;
        eglGetConfigAttrib(eglDisplay, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(eglDisplay, configs[i], EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(eglDisplay, configs[i], EGL_DEPTH_SIZE, &depth);
        eglGetConfigAttrib(eglDisplay, configs[i], EGL_STENCIL_SIZE, &stencil);
        if (red == 8 && alpha == 0 && (best == nullptr || depth + stencil < bestBits)) {
            best = configs[i];
            bestBits = depth + stencil;
        }
    }
    return best;
}

// Wayland windows are always double-buffered: the compositor shows a buffer
// only once it is committed whole.
void createContext(unsigned flags, int width, int height)
{
    currentStep = "initialising EGL";
    eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (eglDisplay == EGL_NO_DISPLAY || eglInitialize(eglDisplay, &major, &minor) == EGL_FALSE) {
        failEgl("no EGL display for the compositor");
    }
    // The desktop API with no attributes: a compatibility context, with
    // the fixed-function pipeline the scene draws through.
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        failEgl("EGL offers no desktop OpenGL");
    }
    currentStep = "choosing the pixel format";
    if ((flags & DISPLAY_INDEX) != 0) {
        fail("colour-index windows are not offered");
    }
    EGLConfig config = chooseConfig(flags);
    if (config == nullptr) {
        fail("no EGL configuration offers the display mode asked for");
    }
    currentStep = "creating the OpenGL context";
    eglContext = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    if (eglContext == EGL_NO_CONTEXT) {
        failEgl("the context was refused");
    }
    eglWindow = wl_egl_window_create(surface, width, height);
    eglSurface = eglWindow != nullptr ? eglCreatePlatformWindowSurface(eglDisplay, config, eglWindow, nullptr)
                                      : EGL_NO_SURFACE;
    if (eglSurface == EGL_NO_SURFACE) {
        failEgl("the window's EGL surface was refused");
    }
    if (eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext) == EGL_FALSE) {
        failEgl("the context could not be made current");
    }
    // A swap never waits for the compositor's frame callback: one that never
    // comes (the window hidden) would stop the loop inside a swap.
    eglSwapInterval(eglDisplay, 0);
}

void defaultReshape(int width, int height)
{
    glViewport(0, 0, width, height);
}

// One frame for each new size or scale; an acknowledgement alone is
// committed on the buffer already shown.
void present(const WindowRequest& request)
{
    const Size now{wanted.width, wanted.height, outputScale()};
    if (now == drawn) {
        if (configurePending) {
            wl_surface_commit(surface);
        }
        configurePending = false;
        return;
    }
    wl_egl_window_resize(eglWindow, now.width * now.scale, now.height * now.scale, 0, 0);
    if (now.scale != drawn.scale && wl_surface_get_version(surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(surface, now.scale);  // committed by the swap, with its buffer
    }
    (request.reshape != nullptr ? request.reshape : defaultReshape)(now.width * now.scale, now.height * now.scale);
    request.display();
    drawn = now;
    configurePending = false;
}

void destroyWindow()
{
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(eglDisplay, eglSurface);
    eglDestroyContext(eglDisplay, eglContext);
    wl_egl_window_destroy(eglWindow);
    libdecor_frame_unref(frame);
    wl_surface_destroy(surface);
    libdecor_unref(decorations);
    eglTerminate(eglDisplay);
    releaseKeyboard();
    if (seat != nullptr) {
        wl_seat_destroy(seat);
    }
    releaseOutputs();
    wl_compositor_destroy(compositor);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    display = nullptr;
}

void endOnEscape()
{
    destroyWindow();
    std::exit(0);
}

}  // namespace

bool waylandConnect(const char*& tried)
{
    tried = nullptr;
    const char* socket = std::getenv("WAYLAND_SOCKET");
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if ((socket == nullptr || *socket == '\0') && (name == nullptr || *name == '\0')) {
        return false;
    }
    const bool bySocket = socket != nullptr && *socket != '\0';
    displayName = bySocket ? "WAYLAND_SOCKET" : name;
    // libwayland finds a display name's socket in XDG_RUNTIME_DIR, and
    // without it writes a line of its own; the error line is ours alone.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool unreachable = !bySocket && *name != '/' && (runtime == nullptr || *runtime == '\0');
    display = unreachable ? nullptr : wl_display_connect(nullptr);
    if (display == nullptr) {
        std::snprintf(connectFailure, sizeof connectFailure, "the Wayland compositor \"%s\" (%s)", displayName,
                      unreachable ? "XDG_RUNTIME_DIR is not set" : std::strerror(errno));
        tried = connectFailure;
        return false;
    }
    return true;
}

void waylandOpenWindow(const WindowRequest& request)
{
    currentStep = "finding the compositor's interfaces";
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // The first round trip brings the globals, the second the outputs'
    // scales and the seat's keyboard.
    for (int trip = 0; trip < 2; ++trip) {
        if (wl_display_roundtrip(display) < 0) {
            reportLostConnection();
        }
    }
    if (compositor == nullptr) {
        fail("the compositor offers no wl_compositor");
    }
    surface = wl_compositor_create_surface(compositor);
    followSurface(surface);
    wanted = Size{request.width, request.height, 1};
    createContext(request.displayFlags, request.width * outputScale(), request.height * outputScale());

    currentStep = "creating the window";
    decorationInterface.error = onDecorationError;
    decorations = libdecor_new(display, &decorationInterface);
    if (decorations == nullptr) {
        fail("libdecor could not start");
    }
    frameInterface.configure = onConfigure;
    frameInterface.close = onClose;
    frameInterface.commit = onCommit;
    frameInterface.dismiss_popup = onDismissPopup;
    frame = libdecor_decorate(decorations, surface, &frameInterface, nullptr);
    if (frame == nullptr) {
        fail("libdecor could not make the window");
    }
    libdecor_frame_set_title(frame, request.title);
    libdecor_frame_set_app_id(frame, applicationId);
    libdecor_frame_map(frame);

    // The first configure comes in answer to the first commit.
    currentStep = "showing the window";
    while (!configured) {
        if (wl_display_dispatch(display) < 0) {
            reportLostConnection();
        }
    }
}

void waylandRunLoop(const WindowRequest& request)
{
    for (;;) {
        present(request);
        // Blocks on the connection: no timer, no idle work.
        if (wl_display_dispatch(display) < 0) {
            reportLostConnection();
        }
        if (closed) {
            break;
        }
    }
    destroyWindow();
}

void waylandSwapBuffers()
{
    eglSwapBuffers(eglDisplay, eglSurface);
}
