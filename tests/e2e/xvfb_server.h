// A private Xvfb, a window manager on it if asked, and a connection to it,
// with no test framework so that the benchmarks run on it too; a failure to
// start comes back as text.
#pragma once

#include "child_process.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

enum class WindowManager {
    none,
    openbox,
    i3,  // tiling: the window fills the screen
    standIn,  // the tests' own: records each MapRequest, resizes to 800 x 600
    slowStandIn,  // the same, named at once but taking the screen 2 s later
};

struct XServerOptions {
    std::string screen = "1280x1024x24";
    std::vector<std::string> extraArguments;  // for instance {"-extension", "GLX"}
    WindowManager windowManager = WindowManager::none;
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
    // with a window manager waits until it manages windows. Empty on
    // success, otherwise what failed.
    std::string start(const XServerOptions& options = {});

    // Closes the connection, then ends the window manager and Xvfb, reaps
    // them and removes the manager's files.
    void stop();

    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] Display* connection() const { return connection_; }

    // What the window manager wrote to standard error so far; for the
    // stand-in, one line per MapRequest.
    [[nodiscard]] std::string windowManagerOutput() const;

private:
    std::string startWindowManager(WindowManager manager);

    ChildProcess server_;
    ChildProcess windowManager_;
    std::string display_;
    Display* connection_ = nullptr;
    std::string windowManagerFiles_;  // its own folder in the build folder
};
