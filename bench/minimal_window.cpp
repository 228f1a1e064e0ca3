// The benchmarks' baseline: the program's window through the same adapter,
// with the same display mode and geometry, and a display handler that only
// clears and swaps. What vadrun costs beyond it is the scene's.
#include "toolkit.h"

#include <GL/gl.h>

namespace {

void clearAndSwap()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    swapBuffers();
}

}  // namespace

int main()
{
    setDisplayMode(DISPLAY_DOUBLE | DISPLAY_STENCIL | DISPLAY_DEPTH16);
    setWindowPositionAndSize(100, 100, 500, 500);
    openWindow("Vadrun");
    // No reshape handler: the toolkit's default sets the viewport, all that
    // a clear needs.
    runEventLoop(clearAndSwap);
    return 0;
}
