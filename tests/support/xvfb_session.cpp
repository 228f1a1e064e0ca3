// Xvfb reports its display number on a pipe once it accepts connections, so
// no number is guessed and no start-up is slept on.
#include "xvfb_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The cast is needed because the clock counts in whole ticks while the timeouts are given in
// fractional seconds.
Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Windows come and go while they are searched; their errors are expected.
int ignoreError(Display* /*display*/, XErrorEvent* /*error*/)
{
    // Xlib ignores this value. Returning at all is what matters, since its default handler ends
    // the process.
    return 0;
}

// Gives the text before the first newline. A timeout, a read error or an end of file before the
// newline gives an empty string, and the partial line is dropped.
std::string readLine(int fd, double timeoutSeconds)
{
    std::string line;
    const auto deadline = after(timeoutSeconds);
    while (Clock::now() < deadline) {
        pollfd ready = {fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again; an interrupted
        // poll is simply tried again.
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char c = 0;
        // Zero bytes means that the writing end is closed, so a server that dies early is noticed
        // without waiting for the deadline.
        if (read(fd, &c, 1) != 1) {
            return "";
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return "";
}

long processOfWindow(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left,
                           &data) == Success &&
        type == XA_CARDINAL && count == 1) {
        // Xlib returns 32-bit properties as an array of long, even where long has 64 bits, so
        // reading an int here would rely on byte order.
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

bool allBlack(const Image& image)
{
    // An image without pixels counts as black too, so captureSettledWindow doesn't take two failed
    // captures for a settled picture.
    return std::all_of(image.rgb.begin(), image.rgb.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace

std::string startXvfb(XvfbServer& out)
{
    XSetErrorHandler(ignoreError);
    int numberPipe[2];
    // Close-on-exec, so that no other child holds the pipe open.
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        return "no pipe for Xvfb's display number";
    }
    const std::string fd = std::to_string(numberPipe[1]);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the child's copy of the descriptor loses close-on-exec, so that Xvfb inherits the
        // number passed to -displayfd.
        fcntl(numberPipe[1], F_SETFD, 0);
        // Its notes on the display numbers it tried are noise here.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent must drop its writing end before it reads, or the pipe would stay open after
    // Xvfb's death and readLine would wait the full 10 s.
    close(numberPipe[1]);
    const std::string number = pid > 0 ? readLine(numberPipe[0], 10.0) : "";
    close(numberPipe[0]);
    // Stored before the result is checked, so that stopXvfb can end a server that started but
    // reported nothing.
    out.pid = pid;
    if (number.empty()) {
        stopXvfb(out);
        return "Xvfb did not report a display within 10 s";
    }
    out.display = ":" + number;
    return "";
}

void stopXvfb(XvfbServer& server)
{
    stopProgram(server.pid);
    // Resetting the pid to -1 makes a second stop do nothing, rather than signal a process that
    // has since got the same number.
    server = XvfbServer{};
}

pid_t startProgram(const std::string& program, const XvfbServer& server,
                   const std::vector<std::string>& extraEnvironment)
{
    // Built before the fork: the child of a threaded process may only exec.
    std::vector<std::string> assignments = {"DISPLAY=" + server.display};
    // The inherited DISPLAY is left out so that the program sees only the private server's.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0) {
            assignments.emplace_back(*variable);
        }
    }
    assignments.insert(assignments.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> environment;
    environment.reserve(assignments.size() + 1);
    for (std::string& assignment : assignments) {
        // These pointers refer to the strings in assignments, which must not change or go away
        // before the exec.
        environment.push_back(assignment.data());
    }
    environment.push_back(nullptr);
    // Before the fork too, as above, though only the child uses it.
    // cppcheck-suppress variableScope
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        // The path is used as given, without a search of PATH. If this fails the caller still
        // holds a valid pid, whose process ends with status 127.
        execve(program.c_str(), argv, environment.data());
        _exit(127);
    }
    return pid;
}

void stopProgram(pid_t pid)
{
    // This guard matters: kill would take 0 as the caller's whole process group and -1 as every
    // process it may signal.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    const auto deadline = after(5.0);
    // Zero means still running. Once the child has ended this call also reaps it, and an error
    // such as a pid that is no child ends the loop as well.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This wait can block without a deadline because SIGKILL cannot be caught or ignored.
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Window findWindowOfProcess(Display* display, pid_t pid, double timeoutSeconds)
{
    const auto deadline = after(timeoutSeconds);
    // The search runs before the deadline is checked, so even a timeout of 0 looks once.
    do {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = None;
        // Only the root's direct children are searched. That is enough without a window manager,
        // which could put the program's window inside a frame of its own.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
            for (unsigned int i = 0; i < count && found == None; ++i) {
                XWindowAttributes attributes;
                // A window can vanish after the tree was read; its attributes then fail and it is
                // passed over.
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && processOfWindow(display, children[i]) == pid) {
                    found = children[i];
                }
            }
            XFree(children);
        }
        if (found != None) {
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < deadline);
    return None;
}

Image captureWindow(Display* display, Window window)
{
    Image image;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return image;
    }
    XImage* pixels = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // A window that went away or was unmapped since the attributes were read gives no image, and
    // the caller gets an empty picture.
    if (pixels == nullptr) {
        return image;
    }
    image.width = attributes.width;
    image.height = attributes.height;
    image.rgb.reserve(3 * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    // A 24-bit TrueColor screen: 8 bits a channel at the visual's masks.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            // The pixel 0x336699 is stored as the bytes 0x33, 0x66, 0x99. The shifts are fixed, so
            // they hold only for masks with red in the top byte and blue in the lowest.
            image.rgb.push_back(static_cast<std::uint8_t>((pixel & pixels->red_mask) >> 16));
            image.rgb.push_back(static_cast<std::uint8_t>((pixel & pixels->green_mask) >> 8));
            image.rgb.push_back(static_cast<std::uint8_t>(pixel & pixels->blue_mask));
        }
    }
    XDestroyImage(pixels);
    return image;
}

Image captureSettledWindow(Display* display, Window window, double timeoutSeconds)
{
    const auto deadline = after(timeoutSeconds);
    Image last = captureWindow(display, window);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Image next = captureWindow(display, window);
        // Equality alone is not enough, since a window not yet drawn can give two equal black
        // pictures.
        const bool settled = next.rgb == last.rgb && !allBlack(next);
        // The new picture is moved only after the comparison, and before the break, so the latest
        // capture is the one returned.
        last = std::move(next);
        if (settled) {
            break;
        }
    }
    return last;
}
