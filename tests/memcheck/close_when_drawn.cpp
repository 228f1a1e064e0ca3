// Waits until the window with the given title shows a drawn frame (a pixel
// that is not the black background at one of a few points of the floor),
// then asks it to close the way a window manager does: a WM_DELETE_WINDOW
// client message. Exits 0 once sent, 1 if nothing was drawn within the time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        const Window child = children[i];
        if (XFetchName(display, child, &name) != 0 && name != nullptr) {
            if (std::strcmp(name, title) == 0) {
                found = child;
            }
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

// Points inside the floor of a 500 x 500 client area, clear of the cube.
bool showsAFrame(Display* display, Window window)
{
    const int probes[][2] = {{250, 380}, {120, 370}, {380, 370}};
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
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

void sendClose(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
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
            sendClose(display, window);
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
