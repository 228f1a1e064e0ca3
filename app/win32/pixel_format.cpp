// Display flags to a WGL pixel-format descriptor. Windows may answer a
// descriptor without PFD_SUPPORT_OPENGL with a GDI-only format, and one
// without PFD_DOUBLEBUFFER draws every frame in view.
#include "pixel_format.h"

#include "toolkit.h"

PIXELFORMATDESCRIPTOR pixelFormatFor(unsigned displayFlags)
{
    const bool indexed = (displayFlags & DISPLAY_INDEX) != 0;
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if ((displayFlags & DISPLAY_DOUBLE) != 0) {
        format.dwFlags |= PFD_DOUBLEBUFFER;
    }
    format.iPixelType = indexed ? PFD_TYPE_COLORINDEX : PFD_TYPE_RGBA;
    format.cColorBits = indexed ? 8 : 24;
    format.cDepthBits = (displayFlags & DISPLAY_DEPTH16) != 0 ? 16 : 0;
    format.cStencilBits = (displayFlags & DISPLAY_STENCIL) != 0 ? 4 : 0;
    format.iLayerType = PFD_MAIN_PLANE;
    return format;
}
