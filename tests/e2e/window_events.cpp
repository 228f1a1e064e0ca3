// Event waits over poll() on the connection, bounded by a deadline.
#include "window_events.h"

#include <poll.h>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the connection has something to read, or the deadline; false
// once it has passed.
bool awaitInput(Display* display, Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return false;
    }
    // A condition may change with no event the test selected, so it is
    // checked at least this often.
    const auto slice = std::min(left, std::chrono::milliseconds(50));
    pollfd readable = {ConnectionNumber(display), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(slice.count()));
    return true;
}

}  // namespace

bool waitForEvent(Display* display, const std::function<bool(const XEvent&)>& match,
                  std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    do {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (match(event)) {
                return true;
            }
        }
    } while (awaitInput(display, deadline));
    return false;
}

bool waitForCondition(Display* display, const std::function<bool()>& holds, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    do {
        dropEvents(display);
        if (holds()) {
            return true;
        }
    } while (awaitInput(display, deadline));
    return false;
}

void dropEvents(Display* display)
{
    XSync(display, True);
}
