// The toolkit operations realised on freeglut under X11. This file and no
// other includes freeglut.
#include "toolkit.h"

#include "window_identity.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

unsigned int glutMode = GLUT_RGBA;
int windowX = 0;
int windowY = 0;
int clientWidth = 0;
int clientHeight = 0;
bool windowClosed = false;

// What the toolkit is doing, for an error line.
const char* currentStep = "starting the window toolkit";

// freeglut reads no command line of ours: its argument vector is fixed.
char programName[] = "vadrun";
char* toolkitArgv[] = {programName, nullptr};

// freeglut goes on with no display if this returns, so it must not.
[[noreturn]] void reportOpeningFailure(const char* format, va_list arguments)
{
    std::fprintf(stderr, "Error %s on display \"%s\": ", currentStep, XDisplayName(nullptr));
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    // Not exit(): freeglut's exit handler would destroy the half-made window
    // and Xlib then print the server's pending refusal after our line. The
    // server destroys the window anyway when the process ends.
    std::_Exit(1);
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

}  // namespace

void setDisplayMode(unsigned flags)
{
    glutMode = (flags & DISPLAY_INDEX) != 0 ? GLUT_INDEX : GLUT_RGBA;
    if ((flags & DISPLAY_DOUBLE) != 0) {
        glutMode |= GLUT_DOUBLE;
    }
    if ((flags & DISPLAY_STENCIL) != 0) {
        glutMode |= GLUT_STENCIL;
    }
    // freeglut cannot ask for a depth size; the closest depth buffer is taken.
    if ((flags & DISPLAY_DEPTH16) != 0) {
        glutMode |= GLUT_DEPTH;
    }
}

void setWindowPositionAndSize(int x, int y, int width, int height)
{
    windowX = x;
    windowY = y;
    clientWidth = width;
    clientHeight = height;
}

void openWindow(const char* title)
{
    glutInitErrorFunc(reportOpeningFailure);
    XSetIOErrorHandler(reportLostConnection);
    currentStep = "connecting to the X server";
    int argc = 1;
    glutInit(&argc, toolkitArgv);
    glutInitDisplayMode(glutMode);
    glutInitWindowPosition(windowX, windowY);
    glutInitWindowSize(clientWidth, clientHeight);
    // A close from the window manager returns from the loop, not exit().
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    currentStep = "creating the window and its OpenGL context";
    glutCreateWindow(title);
    setWindowIdentity(glXGetCurrentDisplay(), glXGetCurrentDrawable(), programName, "Vadrun", title);
    glutKeyboardFunc(onKey);
    glutCloseFunc(onClose);
    currentStep = "showing the window";
}

void setReshapeHandler(void (*reshape)(int width, int height))
{
    glutReshapeFunc(reshape);
}

void runEventLoop(void (*display)())
{
    glutDisplayFunc(display);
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

void swapBuffers()
{
    glutSwapBuffers();
}
