// A private Xvfb for one test, optionally with openbox managing it, and the
// test's own connection to it.
#pragma once

#include "child_process.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct XServerOptions {
    std::string screen = "1280x1024x24";
    std::vector<std::string> extraArguments;  // for instance {"-extension", "GLX"}
    bool windowManager = false;
};

class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    XServer(XServer&&) = delete;
    XServer& operator=(XServer&&) = delete;
    ~XServer() { stop(); }

    // Starts Xvfb on a display number it picks itself, connects to it, and
    // with a window manager waits until openbox has taken the screen.
    testing::AssertionResult start(const XServerOptions& options = {});

    // Closes the connection, then ends openbox and Xvfb and reaps them.
    void stop();

    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] Display* connection() const { return connection_; }
    [[nodiscard]] bool hasWindowManager() const { return windowManager_.pid() > 0; }

private:
    testing::AssertionResult startWindowManager();

    ChildProcess server_;
    ChildProcess windowManager_;
    std::string display_;
    Display* connection_ = nullptr;
};
