// What other windows and a window manager do to the program's window, each
// waited for until the X server reports it done: resizes, covering and
// uncovering, iconifying and restoring.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

// Asks the server to tell the test's connection about the window's size,
// mapping, exposures and properties; the waits below read those events.
void watchWindow(Display* display, Window window);

// Asks for the client size (through the window manager, if there is one) and
// waits until the window has it.
bool resizeAndWait(Display* display, Window window, int width, int height, std::chrono::milliseconds timeout);

// Maps a window of the test's own over the whole drawing area, unmaps it and
// waits for the exposure that leaves on the program's window.
bool coverAndUncover(Display* display, Window window, std::chrono::milliseconds timeout);

// Asks the window manager to iconify the window (ICCCM WM_CHANGE_STATE) and
// waits until it is iconic and unmapped.
bool iconifyAndWait(Display* display, Window window, std::chrono::milliseconds timeout);

// Maps the window again, as a client restores itself, and waits until it is
// normal and viewable.
bool restoreAndWait(Display* display, Window window, std::chrono::milliseconds timeout);
