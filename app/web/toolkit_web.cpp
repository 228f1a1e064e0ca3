// The toolkit operations realised on a web page: the canvas is the window,
// WebGL 1 its context, and the browser's own event loop the loop. This file
// and no other knows the page.
#include "toolkit.h"

#include "webgl_draw.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace {

const char* const canvas = "#canvas";

unsigned displayFlags = 0;
int canvasWidth = 0;
int canvasHeight = 0;
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
void (*sceneReshape)(int width, int height) = nullptr;
void (*sceneDisplay)() = nullptr;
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
    sceneDisplay();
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
        sceneReshape(canvasWidth, canvasHeight);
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
    sceneReshape(canvasWidth, canvasHeight);
    requestFrame();
    return EM_TRUE;
}

}  // namespace

void setDisplayMode(unsigned flags)
{
    displayFlags = flags;
}

// A page has no window of its own to place or size: the canvas fills it.
void setWindowPositionAndSize(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}

void openWindow(const char* title)
{
    setPageTitle(title);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // RGB without alpha, as the window's pixel format; WebGL takes no depth
    // size, and any depth buffer it gives has at least the 16 bits asked for.
    attributes.alpha = EM_FALSE;
    attributes.depth = (displayFlags & DISPLAY_DEPTH16) != 0 ? EM_TRUE : EM_FALSE;
    attributes.stencil = (displayFlags & DISPLAY_STENCIL) != 0 ? EM_TRUE : EM_FALSE;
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

void setReshapeHandler(void (*reshape)(int width, int height))
{
    sceneReshape = reshape;
}

// The browser's loop calls back on a resize and a restored context; there is
// no process to end, and no key (Escape included) does anything. Returning
// to main would tell the runtime the program has finished.
void runEventLoop(void (*display)())
{
    sceneDisplay = display;
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, onContextRestored);
    sceneReshape(canvasWidth, canvasHeight);
    requestFrame();
    emscripten_exit_with_live_runtime();
}

// The browser shows what was drawn once the callback that drew it returns.
void swapBuffers() {}
