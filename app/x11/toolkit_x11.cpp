// The window request realised on freeglut under X11. This file and no
// other includes freeglut.
//
// [x] First frame: drawn on the first Expose, and once more if the window
//     manager resized the window as it mapped it (paint() says why).
// [x] Resize: freeglut calls the reshape handler, or sets the viewport
//     itself when there is none.
// [x] Paint or expose: each Expose draws the frame.
// [x] Close: the window manager's close returns from the loop.
// [x] Keys: Escape, with Control up, ends the process with status 0.
// [x] Errors: a failure to open and a lost X server each write one "Error"
//     line and end with status 1.
// [ ] Pixel density: X11 gives the window no scale of its own; the client
//     area is in the server's pixels.
// [ ] Context loss: a GLX context is not lost while the server lives.
#include "toolkit_x11.h"

#include "toolkit.h"
#include "window_identity.h"
#include "window_request.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// freeglut's callbacks carry no user data: they read the request here.
const WindowRequest* requested = nullptr;
bool windowClosed = false;
bool painted = false;
// Set while the window is being opened: its title, for the identity.
const char* openingTitle = nullptr;

// What the toolkit is doing, for an error line.
const char* currentStep = "starting the window toolkit";
char connectingStep[224];

// freeglut reads no command line of ours: its argument vector is fixed.
char programName[] = "vadrun";
char* toolkitArgv[] = {programName, nullptr};

[[noreturn]] void failOpening(const char* reason)
{
    std::fprintf(stderr, "Error %s on display \"%s\": %s\n", currentStep, XDisplayName(nullptr), reason);
    // Not exit(): freeglut's exit handler would destroy the half-made window
    // and Xlib then print the server's pending refusal after our line. The
    // server destroys the window anyway when the process ends.
    std::_Exit(1);
}

// freeglut goes on with no display if this returns, so it must not.
[[noreturn]] void reportOpeningFailure(const char* format, va_list arguments)
{
    char reason[512];
    std::vsnprintf(reason, sizeof reason, format, arguments);
    failOpening(reason);
}

// freeglut checks for GLX as soon as it has connected and reports both
// under one message. A short connection of our own tells the two apart.
void checkDisplayOffersOpenGL()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        failOpening("cannot open the display");
    }
    currentStep = "finding OpenGL (GLX)";
    int errorBase = 0;
    int eventBase = 0;
    const bool glx = glXQueryExtension(display, &errorBase, &eventBase) != False;
    XCloseDisplay(display);
    if (!glx) {
        failOpening("the X server offers no GLX extension");
    }
}

// Mesa's llvmpipe takes its buffer size from the window when the context is
// made current (inside glutCreateWindow, before the window is mapped, so at
// the size asked for) and a new size only after a swap. A window manager
// that resizes the window as it maps it (i3 tiles it) would leave the only
// frame drawn into a buffer of the old size, and no event follows that would
// replace it. So a first frame drawn for another size is drawn once more,
// after that swap; this relies on the driver taking the new size there.
// window_test's ManagedWindow (i3 and the stand-in, no Expose sent) and
// CountedFrames (one frame without a resize, two with) show it holds.
void paint()
{
    requested->display();
    const bool resized =
        glutGet(GLUT_WINDOW_WIDTH) != requested->width || glutGet(GLUT_WINDOW_HEIGHT) != requested->height;
    if (!painted && resized) {
        requested->display();
    }
    painted = true;
}

// A dead or killed X server. Xlib's own handler would print its line and
// exit(), whose handlers then call the dead server and print more.
[[noreturn]] int reportLostConnection(Display* display)
{
    std::fprintf(stderr, "Error %s on display \"%s\": the connection to the X server was lost\n", currentStep,
                 DisplayString(display));
    std::_Exit(1);
}

void onKey(unsigned char key, int /*x*/, int /*y*/)
{
    // Control with [, { or 3 types 27 as well; Escape's own key types it
    // without Control.
    const bool escape = key == 27 && (glutGetModifiers() & GLUT_ACTIVE_CTRL) == 0;
    if (escape) {  // destroy the window, release the context, end now
        glutExit();
        std::exit(0);
    }
}

void onClose()
{
    windowClosed = true;
}

unsigned int glutModeOf(unsigned flags)
{
    unsigned int mode = (flags & DISPLAY_INDEX) != 0 ? GLUT_INDEX : GLUT_RGBA;
    if ((flags & DISPLAY_DOUBLE) != 0) {
        mode |= GLUT_DOUBLE;
    }
    if ((flags & DISPLAY_STENCIL) != 0) {
        mode |= GLUT_STENCIL;
    }
    // freeglut cannot ask for a depth size; the closest depth buffer is taken.
    if ((flags & DISPLAY_DEPTH16) != 0) {
        mode |= GLUT_DEPTH;
    }
    return mode;
}

}  // namespace

// freeglut maps the window inside glutCreateWindow and offers no call before
// that, yet a window manager reads WM_CLASS and the rest as the window is
// mapped (ICCCM wants them there before it leaves the Withdrawn state). So
// the program defines XMapWindow: exported from the executable, it is the
// one that libglut's call binds to, and it sets the identity on the window
// being opened before handing over to Xlib's own. It relies on freeglut
// mapping its new window with XMapWindow; window_test's IdentifiedWindow
// reads the identity where the stand-in window manager saw the MapRequest,
// and IdentityOrder checks that the server got the properties before the map.
extern "C" int XMapWindow(Display* display, Window window)
{
    if (openingTitle != nullptr) {
        setWindowIdentity(display, window, programName, "Vadrun", openingTitle);
    }
    using MapWindow = int (*)(Display*, Window);
    static const auto xlibMapWindow = reinterpret_cast<MapWindow>(dlsym(RTLD_NEXT, "XMapWindow"));
    return xlibMapWindow(display, window);
}

void x11OpenWindow(const WindowRequest& request, const char* waylandTried)
{
    requested = &request;
    glutInitErrorFunc(reportOpeningFailure);
    XSetIOErrorHandler(reportLostConnection);
    currentStep = "connecting to the X server";
    if (waylandTried != nullptr) {
        std::snprintf(connectingStep, sizeof connectingStep, "connecting to %s, then to the X server", waylandTried);
        currentStep = connectingStep;
    }
    const char* connecting = currentStep;
    checkDisplayOffersOpenGL();
    currentStep = connecting;  // freeglut's own connection
    int argc = 1;
    glutInit(&argc, toolkitArgv);
    glutInitDisplayMode(glutModeOf(request.displayFlags));
    currentStep = "finding an OpenGL visual";
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) {
        failOpening("no visual offers the display mode asked for");
    }
    glutInitWindowPosition(request.x, request.y);
    glutInitWindowSize(request.width, request.height);
    // A close from the window manager returns from the loop, not exit().
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    currentStep = "creating the window and its OpenGL context";
    openingTitle = request.title;
    glutCreateWindow(request.title);
    openingTitle = nullptr;
    glutKeyboardFunc(onKey);
    glutCloseFunc(onClose);
    currentStep = "showing the window";
}

void x11RunLoop(const WindowRequest& request)
{
    // No event has been read since the window opened, so the handler set in
    // between is in place before the first resize.
    if (request.reshape != nullptr) {
        glutReshapeFunc(request.reshape);
    }
    glutDisplayFunc(paint);
    // freeglut's own loop wakes every half minute with nothing to do; this
    // one sleeps on the X connection until an event comes.
    Display* connection = glXGetCurrentDisplay();
    pollfd events = {ConnectionNumber(connection), POLLIN, 0};
    for (;;) {
        glutMainLoopEvent();
        if (windowClosed) {
            break;
        }
        // Our display handler never posts a redisplay, so with nothing
        // queued freeglut has no work left until the next event.
        // A connection that cannot be waited on is as good as lost; ending
        // the loop would report a normal close.
        if (XPending(connection) == 0 && poll(&events, 1, -1) < 0 && errno != EINTR) {
            reportLostConnection(connection);
        }
    }
    glutExit();
}

void x11SwapBuffers()
{
    glutSwapBuffers();
}
