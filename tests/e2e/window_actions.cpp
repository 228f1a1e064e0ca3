// Xlib requests from the test's connection, and the waits that follow them.
#include "window_actions.h"

#include "window_events.h"
#include "x_probes.h"

#include <X11/Xutil.h>

namespace {

// A failed query counts as not having the size, so a caller that polls simply goes on waiting.
bool hasSize(Display* display, Window window, int width, int height)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width == width &&
           attributes.height == height;
}

}  // namespace

void watchWindow(Display* display, Window window)
{
    // This replaces whatever this connection had selected on the window before; the selections of
    // other clients stay as they are.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask | PropertyChangeMask);
    // Once this returns the server has handled the selection, so changes made afterwards, even by
    // another client, are reported here.
    XSync(display, False);
}

bool resizeAndWait(Display* display, Window window, int width, int height, std::chrono::milliseconds timeout)
{
    resizeWindow(display, window, width, height);
    // The size is asked of the server each time, not taken from an event, since waitForCondition
    // throws away the events it receives.
    return waitForCondition(display, [&] { return hasSize(display, window, width, height); }, timeout);
}

bool coverAndUncover(Display* display, Window window, std::chrono::milliseconds timeout)
{
    const Area client = clientArea(display, window);
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;  // no window manager moves or frames it
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    // Without this mask no MapNotify for the cover would arrive, and the first wait below would
    // time out.
    attributes.event_mask = StructureNotifyMask;
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), client.x, client.y,
                                       static_cast<unsigned>(client.width), static_cast<unsigned>(client.height),
                                       0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, cover);
    const bool covered = waitForEvent(
        display, [&](const XEvent& event) { return event.type == MapNotify && event.xmap.window == cover; },
        timeout);
    // An Expose left from before would satisfy the wait below at once. The queue must be emptied
    // before the unmap, or the very exposure waited for could be thrown away.
    dropEvents(display);
    XUnmapWindow(display, cover);
    // If the cover never showed, the second wait is skipped and the result is false. Expose events
    // reach this connection only if it selected them on the window, as watchWindow does. Each wait
    // has the full timeout, so the call can take about twice that.
    const bool exposed = covered && waitForEvent(
                                        display,
                                        [&](const XEvent& event) {
                                            return event.type == Expose && event.xexpose.window == window;
                                        },
                                        timeout);
    // Reached on success and on timeout alike, so no cover stays behind to hide the window from
    // later steps.
    XDestroyWindow(display, cover);
    XSync(display, False);
    return exposed;
}

bool iconifyAndWait(Display* display, Window window, std::chrono::milliseconds timeout)
{
    // This only sends a request to the root window; if no window manager acts on it, the wait
    // below runs out and gives false.
    XIconifyWindow(display, window, DefaultScreen(display));
    return waitForCondition(
        display, [&] { return windowState(display, window) == IconicState && !viewable(display, window); },
        timeout);
}

bool restoreAndWait(Display* display, Window window, std::chrono::milliseconds timeout)
{
    XMapWindow(display, window);
    return waitForCondition(
        display, [&] { return windowState(display, window) == NormalState && viewable(display, window); },
        timeout);
}
