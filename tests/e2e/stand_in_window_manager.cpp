// A window manager of the tests' own, as small as one can be: it takes the
// screen, and on each MapRequest writes the window's WM_CLASS, _NET_WM_NAME
// and _NET_WM_PID to standard error as one line, resizes the window to
// 800 x 600 as a tiling manager would, and only then maps it.
//
//   stand_in_window_manager [--slow MILLISECONDS]
//
// --slow names the manager at once (_NET_SUPPORTING_WM_CHECK) but takes the
// screen only after the delay, as a manager that is still starting does.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned managedWidth = 800;
constexpr unsigned managedHeight = 600;

Display* display = nullptr;
Window root = 0;
std::vector<Window> clients;
bool refused = false;

int noteError(Display* /*display*/, XErrorEvent* error)
{
    // Another manager holds the screen; any other error is a window that
    // went away under us, which a manager must survive.
    refused = refused || error->error_code == BadAccess;
    return 0;
}

Atom atom(const char* name)
{
    return XInternAtom(display, name, False);
}

void setWindowProperty(Window window, const char* name, Atom type, const std::vector<long>& values)
{
    XChangeProperty(display, window, atom(name), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void publishClients()
{
    const std::vector<long> list(clients.begin(), clients.end());
    setWindowProperty(root, "_NET_CLIENT_LIST", XA_WINDOW, list);
}

std::string textProperty(Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, atom(name), 0, 256, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && data != nullptr) {
        if (format == 8) {
            text.assign(reinterpret_cast<const char*>(data), count);
        } else if (format == 32 && count == 1) {
            text = std::to_string(*reinterpret_cast<const unsigned long*>(data));
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

// WM_CLASS is two strings, each ending in a NUL: written as "instance,class".
std::string classText(Window window)
{
    std::string text = textProperty(window, "WM_CLASS");
    if (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    std::replace(text.begin(), text.end(), '\0', ',');
    return text;
}

void manage(Window window)
{
    XResizeWindow(display, window, managedWidth, managedHeight);
    setWindowProperty(window, "WM_STATE", atom("WM_STATE"), {NormalState, None});
    if (std::find(clients.begin(), clients.end(), window) == clients.end()) {
        clients.push_back(window);
        publishClients();
    }
}

void forget(Window window)
{
    const auto found = std::find(clients.begin(), clients.end(), window);
    if (found != clients.end()) {
        clients.erase(found);
        publishClients();
    }
}

// Windows already on the screen when the manager takes it, as every manager
// adopts them; they come with no MapRequest, so nothing is written.
void adoptMappedWindows()
{
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            attributes.override_redirect == False) {
            manage(children[i]);
        }
    }
    XFree(children);
}

void onMapRequest(const XMapRequestEvent& request)
{
    std::fprintf(stderr, "MapRequest 0x%lx WM_CLASS=%s _NET_WM_NAME=%s _NET_WM_PID=%s\n", request.window,
                 classText(request.window).c_str(), textProperty(request.window, "_NET_WM_NAME").c_str(),
                 textProperty(request.window, "_NET_WM_PID").c_str());
    std::fflush(stderr);
    manage(request.window);
    XMapWindow(display, request.window);
}

// Granted as asked.
void onConfigureRequest(const XConfigureRequestEvent& request)
{
    XWindowChanges changes = {};
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    changes.border_width = request.border_width;
    changes.sibling = request.above;
    changes.stack_mode = request.detail;
    XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
}

}  // namespace

int main(int argc, char** argv)
{
    int delay = 0;
    if (argc == 3 && std::strcmp(argv[1], "--slow") == 0) {
        delay = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--slow MILLISECONDS]\n", argv[0]);
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(noteError);
    root = DefaultRootWindow(display);

    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {static_cast<long>(check)});
    const char name[] = "stand-in";
    XChangeProperty(display, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), static_cast<int>(sizeof name - 1));
    setWindowProperty(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {static_cast<long>(check)});
    publishClients();
    XSync(display, False);

    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (refused) {
        std::fprintf(stderr, "another window manager holds the screen\n");
        return 1;
    }
    XGrabServer(display);
    adoptMappedWindows();
    XUngrabServer(display);
    XSync(display, False);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapRequest: onMapRequest(event.xmaprequest); break;
        case ConfigureRequest: onConfigureRequest(event.xconfigurerequest); break;
        case UnmapNotify: forget(event.xunmap.window); break;
        case DestroyNotify: forget(event.xdestroywindow.window); break;
        default: break;
        }
        XFlush(display);
    }
}
