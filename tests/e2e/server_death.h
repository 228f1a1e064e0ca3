// The X server at the other end of a test's connection, for the tests that
// end it under the running program.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

// The process that accepted the connection: the X server itself.
pid_t serverProcess(Display* display);

// Lets the connection outlive its server: when Xlib finds it gone it neither
// prints nor ends the test, and closing it afterwards is safe.
void outliveServer(Display* display);
