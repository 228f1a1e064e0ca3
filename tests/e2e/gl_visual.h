// The GLX attributes of the visual a window was created with, read through
// the test's own connection: what the window's pixel format really is.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct VisualMinimum {
    const char* name;
    int attribute;
    int least;  // 1 for a yes-or-no attribute: it must be yes
};

// What the window's visual falls short of, one line a minimum; empty if it
// meets them all.
std::string visualShortfalls(Display* display, Window window, const std::vector<VisualMinimum>& minimums);
