// The X11 adapter's entry points, for the chooser of the window system.
#pragma once

#include "window_request.h"

// Opens the window on the X server DISPLAY names. If that fails it writes
// one line starting with "Error" and ends with status 1; waylandTried, when
// not null, names the compositor tried before, for that line.
void x11OpenWindow(const WindowRequest& request, const char* waylandTried);
// Runs until the window is closed; Escape, with Control up, ends the process
// with status 0. If the X server goes away it writes one line starting with
// "Error" and ends with status 1.
void x11RunLoop(const WindowRequest& request);
void x11SwapBuffers();
