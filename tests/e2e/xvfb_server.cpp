// Xvfb reports its display number on a pipe (-displayfd) once it accepts
// connections, so no display number is guessed and no start-up is slept on.
#include "xvfb_server.h"

#include "wait_until.h"
#include "x_probes.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#if !defined(XVFB_PATH) || !defined(OPENBOX_PATH) || !defined(I3_PATH) || !defined(I3_CONFIG_PATH) || \
    !defined(STAND_IN_WINDOW_MANAGER_PATH) || !defined(WINDOW_MANAGER_FILES_DIRECTORY)
#error "the X server, the window managers, i3's configuration and where their files go must be named"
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
    return startWindowManager(options.windowManager);
}

std::string XvfbServer::startWindowManager(WindowManager manager)
{
    if (manager == WindowManager::none) {
        return "";
    }
    std::string folder = WINDOW_MANAGER_FILES_DIRECTORY "/window-manager-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        return "no folder for the window manager's files";
    }
    windowManagerFiles_ = folder;
    Spawn spawn;
    spawn.environment = environmentOnDisplay(display_);
    spawn.errorFile = folder + "/stderr";
    switch (manager) {
    case WindowManager::none:  // handled above
    case WindowManager::openbox:
        // The system's own configuration, whatever the user's: placement and
        // decorations are then the same on every machine.
        spawn.argv = {OPENBOX_PATH, "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"};
        break;
    case WindowManager::i3: {
        spawn.argv = {I3_PATH, "-c", I3_CONFIG_PATH, "--shmlog-size=0"};
        // i3 puts its sockets and error log under XDG_RUNTIME_DIR, or else
        // in a folder of its own under /tmp.
        auto& environment = spawn.environment;
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [](const std::string& entry) { return entry.rfind("XDG_RUNTIME_DIR=", 0) == 0; }),
                          environment.end());
        environment.push_back("XDG_RUNTIME_DIR=" + folder);
        break;
    }
    case WindowManager::standIn: spawn.argv = {STAND_IN_WINDOW_MANAGER_PATH}; break;
    case WindowManager::slowStandIn: spawn.argv = {STAND_IN_WINDOW_MANAGER_PATH, "--slow", "2000"}; break;
    }
    const std::string name = std::filesystem::path(spawn.argv[0]).filename();
    if (!windowManager_.start(spawn)) {
        return "cannot start " + name;
    }

    // A manager may name itself on the root (_NET_SUPPORTING_WM_CHECK) well
    // before it manages windows: openbox first rebuilds a stale font cache.
    // It counts as started once it has put WM_STATE on a window of our own,
    // as every manager does to the windows it manages, whether it saw the
    // window's MapRequest or adopted the window when it took the screen.
    const Window root = DefaultRootWindow(connection_);
    const Window probe = XCreateSimpleWindow(connection_, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(connection_, probe);
    XSync(connection_, False);
    const bool managed =
        waitUntil([&] { return windowState(connection_, probe) == NormalState || !windowManager_.running(); },
                  startTimeout) &&
        windowManager_.running();
    XDestroyWindow(connection_, probe);
    XSync(connection_, False);
    if (!managed) {
        return name + " managed no window on " + display_ + " within " + std::to_string(startTimeout.count()) +
               " s; it wrote:\n" + windowManagerOutput();
    }
    // Gone from the manager's list as well, so the tests find only theirs.
    const bool forgotten = waitUntil(
        [&] {
            const std::vector<Window> listed = clientWindows(connection_);
            return std::find(listed.begin(), listed.end(), probe) == listed.end();
        },
        startTimeout);
    return forgotten ? "" : name + " kept a destroyed window in its list";
}

std::string XvfbServer::windowManagerOutput() const
{
    std::ifstream file(windowManagerFiles_ + "/stderr");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void XvfbServer::stop()
{
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
        connection_ = nullptr;
    }
    windowManager_.stop();
    server_.stop();
    if (!windowManagerFiles_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(windowManagerFiles_, ignored);
        windowManagerFiles_.clear();
    }
}
