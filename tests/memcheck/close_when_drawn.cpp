// Waits until the window with the given title shows a drawn frame (a pixel
// that is not the black background at one of a few points of the floor),
// then asks it to close the way a window manager does: a WM_DELETE_WINDOW
// client message. Exits 0 once sent, 1 if nothing was drawn within the time.
#include "x_probes.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>

namespace {

// A window can go between two requests; such errors only mean "not yet".
int ignoreError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

Window findWindow(Display* display, const char* title)
{
    for (Window window : clientWindows(display)) {
        if (windowName(display, window) == title) {
            return window;
        }
    }
    return 0;
}

// Points inside the floor of a 500 x 500 client area, clear of the cube.
bool showsAFrame(Display* display, Window window)
{
    const int probes[][2] = {{250, 380}, {120, 370}, {380, 370}};
    if (!viewable(display, window)) {
        return false;
    }
    return std::any_of(std::begin(probes), std::end(probes), [&](const auto& probe) {
        XImage* image = XGetImage(display, window, probe[0], probe[1], 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return false;
        }
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xffffffUL) != 0;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: close_when_drawn TITLE SECONDS\n", stderr);
        return 2;
    }
    const char* title = argv[1];
    const long seconds = std::strtol(argv[2], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("close_when_drawn: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(ignoreError);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 1;
    while (std::chrono::steady_clock::now() < deadline) {
        const Window window = findWindow(display, title);
        if (window != 0 && showsAFrame(display, window)) {
            sendDeleteWindow(display, window);
            status = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (status != 0) {
        std::fputs("close_when_drawn: no drawn window within the time given\n", stderr);
    }
    XCloseDisplay(display);
    return status;
}
