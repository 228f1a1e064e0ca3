// Waiting on the test's own X connection for what the server reports, as the
// events come in rather than by sleeping between polls.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>

// Reads events until one matches or the timeout passes; the others are
// dropped.
bool waitForEvent(Display* display, const std::function<bool(const XEvent&)>& match,
                  std::chrono::milliseconds timeout);

// Checks the condition now and again after every event that comes in, until
// it holds or the timeout passes; events are dropped.
bool waitForCondition(Display* display, const std::function<bool()>& holds, std::chrono::milliseconds timeout);

// Drops every event the server has sent so far, once it has handled every
// request sent before.
void dropEvents(Display* display);
