// What a test reads from and does to the X server, as a user or a window
// manager would: windows and their geometry, screenshots, keys, clicks,
// close requests, resizes.
#pragma once

#include "image.h"

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Whether a window manager has taken the screen: the root's
// _NET_SUPPORTING_WM_CHECK names its window.
bool windowManagerPresent(Display* display);

// The top-level client windows: those the window manager lists, or with
// none, the mapped children of the root.
std::vector<Window> clientWindows(Display* display);

// The client window whose _NET_WM_PID is pid, or 0 if there is none yet.
Window windowOfProcess(Display* display, pid_t pid);

std::string windowName(Display* display, Window window);

// Mapped, with every window around it mapped too: on the screen unless
// covered.
bool viewable(Display* display, Window window);

// A property of the window as the server holds it.
struct WindowProperty {
    std::string type;                    // the name of its type; empty if the window has none
    int format = 0;                      // bits an item: 8, 16 or 32
    std::string bytes;                   // format 8: the items as they are
    std::vector<unsigned long> numbers;  // format 16 or 32: the items
};

WindowProperty windowProperty(Display* display, Window window, const char* name);

// The state the window manager has put in WM_STATE: NormalState,
// IconicState, or WithdrawnState when there is none.
long windowState(Display* display, Window window);

// WM_CLASS as XGetClassHint reads it.
struct ClassHint {
    bool present;
    std::string instance;
    std::string windowClass;
};

ClassHint classHint(Display* display, Window window);

struct Area {
    int x;  // on the screen
    int y;
    int width;
    int height;
};

// The drawing area, placed on the screen.
Area clientArea(Display* display, Window window);

// The top-level window around the client (the window manager's frame, or
// the client itself with none), border included.
Area outerArea(Display* display, Window window);

struct FrameExtents {
    bool present;
    int left;
    int right;
    int top;
    int bottom;
};

// _NET_FRAME_EXTENTS, which a window manager sets on the windows it frames.
FrameExtents frameExtents(Display* display, Window window);

// The window's drawing area as RGB, top row first.
Image screenshot(Display* display, Window window);

// A key pressed and released in the window, with its modifier keys held.
void pressKeys(Display* display, Window window, const std::vector<KeySym>& chord);

// A mouse button pressed at (x, y) of the window, moved by (dx, dy) and
// released.
void drag(Display* display, Window window, unsigned button, int x, int y, int dx, int dy);

// The close request a window manager sends: WM_DELETE_WINDOW in WM_PROTOCOLS.
void sendDeleteWindow(Display* display, Window window);

// Asks the window manager to close the window, as a taskbar or pager does.
void askWindowManagerToClose(Display* display, Window window);

void resizeWindow(Display* display, Window window, int width, int height);

// Paints the window white and tells its owner it was uncovered, so the next
// picture of the scene comes from a paint after every event sent before.
void coverAndExpose(Display* display, Window window);
