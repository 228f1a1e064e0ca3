// The window request realised on a web page: the canvas is the window,
// WebGL 1 its context, and the browser's own event loop the loop. This file
// and no other knows the page.
//
// [x] First frame: requested as the loop starts, at the canvas's size.
// [x] Resize: the page's resize reshapes and asks for one frame.
// [x] Paint or expose: one animation frame draws the frame; the browser
//     keeps what was drawn.
// [ ] Close: a page has no close of its own; the tab goes with everything.
// [ ] Keys: no key does anything; there is no process for Escape to end.
// [x] Errors: a browser without WebGL shows one sentence in place of the
//     canvas and the reason on the console.
// [x] Pixel density: the drawing buffer is the canvas's size in device
//     pixels.
// [x] Context loss: a lost context is kept restorable, and a restored one
//     made again and drawn afresh.
// A page has no window of its own to place or size: the canvas fills it, so
// the request's position and size are not read.
#include "toolkit.h"

#include "webgl_draw.h"
#include "window_request.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace {

const char* const canvas = "#canvas";

// What main asked for, read by the browser's callbacks.
const WindowRequest* requested = nullptr;
int canvasWidth = 0;
int canvasHeight = 0;
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
bool framePending = false;

// The page's title, and for a browser with no WebGL one plain sentence in
// place of the canvas and the reason on the console.
EM_JS(void, setPageTitle, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, showNoWebGL, (), {
    var sentence = document.createElement("p");
    sentence.textContent = "This page draws its picture with WebGL, which this browser does not offer.";
    var canvas = document.getElementById("canvas");
    canvas.parentNode.replaceChild(sentence, canvas);
    console.error("Error creating the WebGL context: the browser offers no WebGL 1");
});

// The drawing buffer follows the canvas's size on the page in device pixels,
// so that the picture is drawn at the screen's own resolution.
bool followPageSize()
{
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(canvas, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    if (width == canvasWidth && height == canvasHeight) {
        return false;
    }
    canvasWidth = width;
    canvasHeight = height;
    emscripten_set_canvas_element_size(canvas, width, height);
    return true;
}

EM_BOOL paint(double /*time*/, void* /*userData*/)
{
    framePending = false;
    requested->display();
    return EM_FALSE;  // read only by an animation-frame loop, which this is not
}

void requestFrame()
{
    if (!framePending) {
        framePending = true;
        emscripten_request_animation_frame(paint, nullptr);
    }
}

EM_BOOL onResize(int /*eventType*/, const EmscriptenUiEvent* /*event*/, void* /*userData*/)
{
    if (followPageSize()) {
        requested->reshape(canvasWidth, canvasHeight);
        requestFrame();
    }
    return EM_FALSE;
}

// Returning true keeps the default (giving the context up for good) from
// happening, so that the browser may restore it.
EM_BOOL onContextLost(int /*eventType*/, const void* /*reserved*/, void* /*userData*/)
{
    return EM_TRUE;
}

// A restored context has lost everything made in it and every setting: all
// of it is made again, and the frame drawn afresh.
EM_BOOL onContextRestored(int /*eventType*/, const void* /*reserved*/, void* /*userData*/)
{
    emscripten_webgl_make_context_current(context);
    prepareWebGL();
    requested->reshape(canvasWidth, canvasHeight);
    requestFrame();
    return EM_TRUE;
}

}  // namespace

void openPlatformWindow(const WindowRequest& request)
{
    requested = &request;
    setPageTitle(request.title);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // RGB without alpha, as the window's pixel format; WebGL takes no depth
    // size, and any depth buffer it gives has at least the 16 bits asked for.
    attributes.alpha = EM_FALSE;
    attributes.depth = (request.displayFlags & DISPLAY_DEPTH16) != 0 ? EM_TRUE : EM_FALSE;
    attributes.stencil = (request.displayFlags & DISPLAY_STENCIL) != 0 ? EM_TRUE : EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS ||
        !prepareWebGL()) {
        showNoWebGL();
        emscripten_exit_with_live_runtime();  // nothing more to do, and no process to end
    }
    followPageSize();
}

// The browser's loop calls back on a resize and a restored context; there is
// no process to end, and no key (Escape included) does anything. Returning
// to main would tell the runtime the program has finished.
void runPlatformLoop(const WindowRequest& request)
{
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, onContextRestored);
    request.reshape(canvasWidth, canvasHeight);
    requestFrame();
    emscripten_exit_with_live_runtime();
}

// The browser shows what was drawn once the callback that drew it returns.
void swapBuffers() {}
