// Which window system a Linux session gets: Wayland when WAYLAND_SOCKET or
// WAYLAND_DISPLAY names a compositor that answers, X11 otherwise, so that
// `env -u WAYLAND_DISPLAY vadrun` runs on X11 (Xwayland in a Wayland
// session). One binary holds both adapters.
#include "swap.h"
#include "wayland/toolkit_wayland.h"
#include "window_request.h"
#include "x11/toolkit_x11.h"

namespace {

bool onWayland = false;

}  // namespace

void openPlatformWindow(const WindowRequest& request)
{
    const char* waylandTried = nullptr;
    onWayland = waylandConnect(waylandTried);
    if (onWayland) {
        waylandOpenWindow(request);
    } else {
        x11OpenWindow(request, waylandTried);
    }
}

void runPlatformLoop(const WindowRequest& request)
{
    if (onWayland) {
        waylandRunLoop(request);
    } else {
        x11RunLoop(request);
    }
}

void swapBuffers()
{
    if (onWayland) {
        waylandSwapBuffers();
    } else {
        x11SwapBuffers();
    }
}
