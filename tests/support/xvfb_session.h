// A private Xvfb and the program windows on it, for the golden picture test
// and the benchmarks: start and stop the server, start a program on it, find
// the program's window and read its pixels back.
#pragma once

#include "image.h"

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct XvfbServer {
    pid_t pid = -1;
    std::string display;  // ":N", as Xvfb reported it
};

// Starts Xvfb on a display number it picks itself (-displayfd), with one
// 1280 x 1024 x 24 screen and no window manager. Empty string on success,
// otherwise what failed.
std::string startXvfb(XvfbServer& out);
void stopXvfb(XvfbServer& server);

// Starts program on the server with the environment it was given plus the
// assignments in extraEnvironment ("NAME=value"); -1 if it could not start.
pid_t startProgram(const std::string& program, const XvfbServer& server,
                   const std::vector<std::string>& extraEnvironment = {});

// Ends a program started above if it still runs and reaps it.
void stopProgram(pid_t pid);

// The viewable top-level window whose _NET_WM_PID is pid, waiting up to
// timeoutSeconds for it; None if there is none by then.
Window findWindowOfProcess(Display* display, pid_t pid, double timeoutSeconds);

// The window's client area as the X server holds it.
Image captureWindow(Display* display, Window window);

// Captures until two pictures taken 100 ms apart are equal and not all
// black, up to timeoutSeconds; returns the last capture either way.
Image captureSettledWindow(Display* display, Window window, double timeoutSeconds);
