// What main asks of its window, recorded once by the toolkit operations and
// handed to the platform that opens it.
#pragma once

struct WindowRequest {
    unsigned displayFlags;
    int x, y;           // outer top-left corner on the screen
    int width, height;  // client area
    const char* title;
    void (*reshape)(int width, int height);  // null until set: the adapter's default
    void (*display)();
};

void openPlatformWindow(const WindowRequest& request);
void runPlatformLoop(const WindowRequest& request);
