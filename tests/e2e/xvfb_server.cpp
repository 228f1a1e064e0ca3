// Xvfb reports its display number on a pipe (-displayfd) once it accepts
// connections, so no display number is guessed and no start-up is slept on.
#include "xvfb_server.h"

#include "wait_until.h"
#include "x_probes.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

#if !defined(XVFB_PATH) || !defined(OPENBOX_PATH)
#error "XVFB_PATH and OPENBOX_PATH name the X server and the window manager"
#endif

namespace {

constexpr auto startTimeout = std::chrono::seconds(10);

// The program's window may vanish between a query and the next; such an
// error must fail a check, not end the process as Xlib's default would.
int ignoreError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

// Reads Xvfb's display number, up to its newline, within the deadline.
std::string readDisplayNumber(int fd)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            return "";  // Xvfb ended without a display
        }
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    return "";
}

}  // namespace

std::string XvfbServer::start(const XServerOptions& options)
{
    XSetErrorHandler(ignoreError);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return "no pipe for Xvfb's display number";
    }
    Spawn xvfb;
    xvfb.argv = {XVFB_PATH, "-displayfd", std::to_string(pipeFds[1]), "-nolisten", "tcp",
                 "-screen", "0", options.screen};
    xvfb.argv.insert(xvfb.argv.end(), options.extraArguments.begin(), options.extraArguments.end());
    xvfb.environment = environmentWithout({});
    xvfb.inheritedFd = pipeFds[1];
    const bool started = server_.start(xvfb);
    close(pipeFds[1]);
    const std::string number = started ? readDisplayNumber(pipeFds[0]) : "";
    close(pipeFds[0]);
    if (number.empty()) {
        return "Xvfb did not report a display within " + std::to_string(startTimeout.count()) + " s";
    }
    display_ = ":" + number;
    connection_ = XOpenDisplay(display_.c_str());
    if (connection_ == nullptr) {
        return "cannot connect to Xvfb on " + display_;
    }
    return options.windowManager ? startWindowManager() : "";
}

std::string XvfbServer::startWindowManager()
{
    Spawn openbox;
    // The system's own configuration, whatever the user's: placement and
    // decorations are then the same on every machine.
    openbox.argv = {OPENBOX_PATH, "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"};
    openbox.environment = environmentOnDisplay(display_);
    if (!windowManager_.start(openbox)) {
        return "cannot start openbox";
    }
    if (!waitUntil([this] { return windowManagerPresent(connection_) || !windowManager_.running(); },
                   startTimeout) ||
        !windowManager_.running()) {
        return "openbox did not take the screen of " + display_;
    }
    return "";
}

void XvfbServer::stop()
{
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
        connection_ = nullptr;
    }
    windowManager_.stop();
    server_.stop();
}
