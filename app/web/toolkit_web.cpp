// The window request realised on a web page: the canvas is the window,
// WebGL 1 its context, and the browser's own event loop the loop. This file
// and page.js are the only code that knows the page.
//
// [x] First frame: requested as the loop starts, at the canvas's size.
// [x] Resize: a new size of the canvas in device pixels reshapes and asks
//     for one frame.
// [x] Paint or expose: one animation frame draws the frame; the browser
//     keeps what was drawn.
// [ ] Close: a page has no close of its own; the tab goes with everything.
// [ ] Keys: no key does anything; there is no process for Escape to end.
// [x] Errors: no WebGL, shaders WebGL will not compile and a restore that
//     fails each put their own sentence in place of the canvas and their
//     own line on the console (page.js's say()).
// [x] Pixel density: the drawing buffer covers the canvas's device pixels
//     exactly, and follows a change of the ratio alone.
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

EM_JS(void, setPageTitle, (const char* title), { document.title = UTF8ToString(title); });

// page.js's say() puts the sentence in place of the canvas and the line on
// the console; the page says no more than its first trouble.
EM_JS(void, showNoWebGL, (), {
    say("This page draws its picture with WebGL, which this browser does not offer.",
        "Error creating the WebGL context: the browser offers no WebGL 1");
});

EM_JS(void, showUnpreparedWebGL, (const char* reason), {
    say("This browser's WebGL could not compile the shaders that draw this page's picture.",
        "Error preparing WebGL: " + UTF8ToString(reason));
});

EM_JS(void, showUnrestoredWebGL, (const char* reason), {
    say("The picture could not be drawn again after the browser reset its WebGL.",
        "Error restoring the WebGL context: " + UTF8ToString(reason));
});

// The drawing buffer is sized in whole device pixels. devicePixelContentBoxSize
// says which device pixels the canvas covers, so that a fractional ratio
// (1.25, 1.5) draws one buffer pixel to one screen pixel. Where a browser
// lacks it (Safari), or where it is not of the ratio in force (DevTools'
// emulated ratios leave it at the CSS size), the CSS size times the ratio
// stands, rounded. A change of the ratio alone need not change the boxes
// the observer watches, so a resolution query, renewed at each change,
// has it look again.
EM_JS(void, observeCanvasSize, (), {
    var canvas = document.getElementById("canvas");
    var box = {box: "device-pixel-content-box"};
    var observer = new ResizeObserver(function(entries) {
        var entry = entries[entries.length - 1];
        var ratio = window.devicePixelRatio || 1;
        var width = entry.contentRect.width * ratio;
        var height = entry.contentRect.height * ratio;
        var device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        if (device && Math.abs(device.inlineSize - width) <= 1 && Math.abs(device.blockSize - height) <= 1) {
            width = device.inlineSize;
            height = device.blockSize;
        }
        _canvasResized(Math.round(width), Math.round(height));
    });
    function observe() {
        try {
            observer.observe(canvas, box);
        } catch (unsupported) {
            box = undefined;
            observer.observe(canvas);
        }
    }
    observe();
    (function followRatio() {
        matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)").addEventListener("change", function() {
            observer.unobserve(canvas);
            observe();
            followRatio();
        }, {once: true});
    })();
});

// Until the observer first reports, the CSS size times the ratio.
void sizeFromPage()
{
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(canvas, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    canvasWidth = static_cast<int>(std::lround(cssWidth * ratio));
    canvasHeight = static_cast<int>(std::lround(cssHeight * ratio));
    emscripten_set_canvas_element_size(canvas, canvasWidth, canvasHeight);
}

// The shaders are asked after only at the first frame, so that the
// browser compiles them while the page waits for that frame.
bool shadersChecked = false;

EM_BOOL paint(double /*time*/, void* /*userData*/)
{
    framePending = false;
    if (!shadersChecked) {
        shadersChecked = true;
        if (const char* reason = webGLPrepared()) {
            showUnpreparedWebGL(reason);
            return EM_FALSE;
        }
    }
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
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        showUnrestoredWebGL("the context could not be made current");
        return EM_TRUE;
    }
    prepareWebGL();
    if (const char* reason = webGLPrepared()) {
        showUnrestoredWebGL(reason);
        return EM_TRUE;
    }
    requested->reshape(canvasWidth, canvasHeight);
    requestFrame();
    return EM_TRUE;
}

}  // namespace

// The canvas's size in device pixels, from observeCanvasSize.
extern "C" EMSCRIPTEN_KEEPALIVE void canvasResized(int width, int height)
{
    if (width == canvasWidth && height == canvasHeight) {
        return;
    }
    canvasWidth = width;
    canvasHeight = height;
    emscripten_set_canvas_element_size(canvas, width, height);
    requested->reshape(width, height);
    requestFrame();
}

void openPlatformWindow(const WindowRequest& request)
{
    requested = &request;
    setPageTitle(request.title);
    // Sized first, so that the context's buffers are made once, at their size.
    sizeFromPage();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // RGB without alpha, as the window's pixel format; WebGL takes no depth
    // size, and any depth buffer it gives has at least the 16 bits asked for.
    attributes.alpha = EM_FALSE;
    attributes.depth = (request.displayFlags & DISPLAY_DEPTH16) != 0 ? EM_TRUE : EM_FALSE;
    attributes.stencil = (request.displayFlags & DISPLAY_STENCIL) != 0 ? EM_TRUE : EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    // WebGL 1 itself covers the layer; asking for every extension would cost
    // tens of milliseconds before the first frame.
    attributes.enableExtensionsByDefault = EM_FALSE;
    context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        showNoWebGL();
        emscripten_exit_with_live_runtime();  // nothing more to do, and no process to end
    }
    prepareWebGL();
}

// The browser's loop calls back on a new size and a restored context; there
// is no process to end, and no key (Escape included) does anything.
// Returning to main would tell the runtime the program has finished.
void runPlatformLoop(const WindowRequest& request)
{
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, onContextRestored);
    request.reshape(canvasWidth, canvasHeight);
    requestFrame();
    observeCanvasSize();
    emscripten_exit_with_live_runtime();
}

// The browser shows what was drawn once the callback that drew it returns.
void swapBuffers() {}
