// The toolkit operations record what main asks for in one request; the
// platform opens the window and runs the loop from it.
#include "toolkit.h"

#include "window_request.h"

namespace {

WindowRequest request = {DISPLAY_DOUBLE, 0, 0, 300, 300, "", nullptr, nullptr};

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
