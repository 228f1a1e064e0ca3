// A private Xvfb, openbox on it if asked, and a connection to it, with no
// test framework so that the benchmarks run on it too; a failure to start
// comes back as text.
#pragma once

#include "child_process.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct XServerOptions {
    std::string screen = "1280x1024x24";
    std::vector<std::string> extraArguments;  // for instance {"-extension", "GLX"}
    bool windowManager = false;
};

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    XvfbServer(XvfbServer&&) = delete;
    XvfbServer& operator=(XvfbServer&&) = delete;
    ~XvfbServer() { stop(); }

    // Starts Xvfb on a display number it picks itself, connects to it, and
    // with a window manager waits until openbox has taken the screen. Empty
    // on success, otherwise what failed.
    std::string start(const XServerOptions& options = {});

    // Closes the connection, then ends openbox and Xvfb and reaps them.
    void stop();

    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] Display* connection() const { return connection_; }

private:
    std::string startWindowManager();

    ChildProcess server_;
    ChildProcess windowManager_;
    std::string display_;
    Display* connection_ = nullptr;
};
