// The Wayland adapter's entry points, for the chooser of the window system.
#pragma once

#include "window_request.h"

// Connects to the compositor that WAYLAND_SOCKET or WAYLAND_DISPLAY names.
// False when neither is set or the connection fails, with why in `tried`
// (nullptr when nothing was tried); nothing is left open then, and another
// window system may be tried.
bool waylandConnect(const char*& tried);

// The three below need a connection. Opening failures and a compositor that
// goes away write one line starting with "Error" and end with status 1.
void waylandOpenWindow(const WindowRequest& request);
// Returns once the compositor has closed the window; Escape, with Control
// up, ends the process with status 0.
void waylandRunLoop(const WindowRequest& request);
void waylandSwapBuffers();
