// The properties desktops read to name and group a window (ICCCM and EWMH),
// which freeglut does not set.
#pragma once

#include <X11/Xlib.h>

// Sets WM_CLASS (instance, class), _NET_WM_NAME (UTF-8 title), _NET_WM_PID
// and _NET_WM_ICON (the program's icon at 16, 32, 48 and 64 pixels).
void setWindowIdentity(Display* display, Window window, const char* instance, const char* windowClass,
                       const char* title);
