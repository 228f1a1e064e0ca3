// Preloaded into the program under test (LD_PRELOAD): counts its calls of
// glXSwapBuffers (on X11) or eglSwapBuffers (on Wayland), and the X events
// it reads between them, into a shared record, so frames are counted with
// no hook in the program itself. On Wayland no X event is read, so there
// every swap after the first counts as one without an event.
#include "shared_record.h"
#include "swap_record.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <ctime>

namespace {

SwapRecord* record = nullptr;
void (*realSwap)(Display*, GLXDrawable) = nullptr;
EGLBoolean (*realEglSwap)(EGLDisplay, EGLSurface) = nullptr;
int (*realNextEvent)(Display*, XEvent*) = nullptr;
// Whether an event was read since the last swap (the first swap follows
// the window's first events).
bool eventSinceSwap = true;

// Mapped at load time, so that the first frame pays for nothing but a count.
__attribute__((constructor)) void mapRecord()
{
    realSwap = reinterpret_cast<void (*)(Display*, GLXDrawable)>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    realEglSwap = reinterpret_cast<EGLBoolean (*)(EGLDisplay, EGLSurface)>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
    realNextEvent = reinterpret_cast<int (*)(Display*, XEvent*)>(dlsym(RTLD_NEXT, "XNextEvent"));
    record = mapRecordNamedBy<SwapRecord>(swapRecordVariable);
}

void countSwap()
{
    if (record == nullptr) {
        return;
    }
    if (!eventSinceSwap) {
        record->swapsWithoutEvent.fetch_add(1);
    }
    eventSinceSwap = false;
    if (record->swaps.fetch_add(1) == 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        record->firstSwapNanoseconds.store(static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec);
    }
}

}  // namespace

// Parameter names as in <GL/glx.h> and <EGL/egl.h>.
extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    realSwap(dpy, drawable);
    countSwap();
}

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface)
{
    const EGLBoolean swapped = realEglSwap(dpy, surface);
    countSwap();
    return swapped;
}

// freeglut reads every event through XNextEvent.
extern "C" int XNextEvent(Display* display, XEvent* event_return)
{
    eventSinceSwap = true;
    return realNextEvent(display, event_return);
}
