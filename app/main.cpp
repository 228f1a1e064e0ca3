// vadrun: one 500 x 500 window titled "Vadrun" showing a tilted cube and its
// shadow on a grey floor. Escape or closing the window ends it; nothing else
// is read, neither arguments nor environment.
#include "camera.h"
#include "frame.h"
#include "toolkit.h"

int main()
{
    setDisplayMode(DISPLAY_DOUBLE | DISPLAY_STENCIL | DISPLAY_DEPTH16);  // 322, RGBA
    setWindowPositionAndSize(100, 100, 500, 500);
    openWindow("Vadrun");
    setReshapeHandler(reshape);
    runEventLoop(Main_part);
    return 0;
}
