// Preloaded into the program under test (LD_PRELOAD): counts its calls of
// glXSwapBuffers, and the X events it reads between them, into a shared
// record, so frames are counted with no hook in the program itself.
#include "shared_record.h"
#include "swap_record.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <ctime>

namespace {

SwapRecord* record = nullptr;
void (*realSwap)(Display*, GLXDrawable) = nullptr;
int (*realNextEvent)(Display*, XEvent*) = nullptr;
// Whether an event was read since the last swap (the first swap follows
// the window's first events).
bool eventSinceSwap = true;

// Mapped at load time, so that the first frame pays for nothing but a count.
__attribute__((constructor)) void mapRecord()
{
    realSwap = reinterpret_cast<void (*)(Display*, GLXDrawable)>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    realNextEvent = reinterpret_cast<int (*)(Display*, XEvent*)>(dlsym(RTLD_NEXT, "XNextEvent"));
    record = mapRecordNamedBy<SwapRecord>(swapRecordVariable);
}

}  // namespace

// Parameter names as in <GL/glx.h>.
extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    realSwap(dpy, drawable);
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

// freeglut reads every event through XNextEvent.
extern "C" int XNextEvent(Display* display, XEvent* event_return)
{
    eventSinceSwap = true;
    return realNextEvent(display, event_return);
}
