// The few window-toolkit operations the program needs, in calling order.
#pragma once

#include "swap.h"

// Display-mode flags; RGBA colour unless DISPLAY_INDEX is set.
enum DisplayFlag : unsigned {
    DISPLAY_INDEX = 1,
    DISPLAY_DOUBLE = 2,
    DISPLAY_STENCIL = 64,
    DISPLAY_DEPTH16 = 256,
};

void setDisplayMode(unsigned flags);

// (x, y) is the window's outer top-left corner on the screen; width x height
// is its client (drawing) area.
void setWindowPositionAndSize(int x, int y, int width, int height);

// Opens the window with a current OpenGL context. If that fails it writes
// one line starting with "Error" to standard error and ends with status 1.
void openWindow(const char* title);

void setReshapeHandler(void (*reshape)(int width, int height));

// Runs until the window is closed; Escape, with Control up, ends the process
// with status 0. If the X server or the Wayland compositor goes away it
// writes one line starting with "Error" to standard error and ends with
// status 1.
void runEventLoop(void (*display)());
