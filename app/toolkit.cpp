// The toolkit operations of toolkit.h, the same on every platform: each one
// records what main asks into the one window request, and opening the
// window and running the loop hand that record to the platform's adapter.
#include "toolkit.h"

#include "window_request.h"

namespace {

WindowRequest request = {};

}  // namespace

void setDisplayMode(unsigned flags)
{
    request.displayFlags = flags;
}

void setWindowPositionAndSize(int x, int y, int width, int height)
{
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
}

void openWindow(const char* title)
{
    request.title = title;
    openPlatformWindow(request);
}

void setReshapeHandler(void (*reshape)(int width, int height))
{
    request.reshape = reshape;
}

void runEventLoop(void (*display)())
{
    request.display = display;
    runPlatformLoop(request);
}
