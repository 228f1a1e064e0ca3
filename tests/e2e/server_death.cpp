// The peer's credentials of the connection's socket, and Xlib's two handlers
// of a lost connection.
#include "server_death.h"

#include <sys/socket.h>

namespace {

Display* outlived = nullptr;
XIOErrorHandler previousHandler = nullptr;

// Any other connection that breaks still ends the test as Xlib would.
int ignoreLostConnection(Display* display)
{
    if (display != outlived && previousHandler != nullptr) {
        return previousHandler(display);
    }
    return 0;
}

// Returning keeps the process; Xlib then treats the connection as closed.
void stayAlive(Display* /*display*/, void* /*data*/) {}

}  // namespace

pid_t serverProcess(Display* display)
{
    ucred peer = {};
    socklen_t length = sizeof peer;
    if (getsockopt(ConnectionNumber(display), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return -1;
    }
    return peer.pid;
}

void outliveServer(Display* display)
{
    outlived = display;
    const XIOErrorHandler previous = XSetIOErrorHandler(ignoreLostConnection);
    if (previous != ignoreLostConnection) {
        previousHandler = previous;
    }
    XSetIOErrorExitHandler(display, stayAlive, nullptr);
}
