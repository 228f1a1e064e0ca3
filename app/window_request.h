// What main asks of the window, kept once by toolkit.cpp and handed to the
// platform's adapter, which only opens the window, runs its loop and swaps.
#pragma once

struct WindowRequest {
    unsigned displayFlags;  // DisplayFlag bits
    int x;                  // outer top-left corner on the screen
    int y;
    int width;  // client area
    int height;
    const char* title;
    void (*reshape)(int width, int height);  // null until set: the adapter's default
    void (*display)();
};

// Each adapter defines these two. Both get the one record, which outlives
// the program's run: the adapter keeps a reference to it, because the
// reshape handler is set after the window is opened.
void openPlatformWindow(const WindowRequest& request);
void runPlatformLoop(const WindowRequest& request);
