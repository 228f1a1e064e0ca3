// Window identity for taskbars and window managers.
#include "window_identity.h"

#include "window_icon_pixels.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

void setWindowIdentity(Display* display, Window window, const char* instance, const char* windowClass,
                       const char* title)
{
    // XClassHint's fields are not const, though Xlib only reads them.
    char instanceName[32] = {};
    char className[32] = {};
    std::strncpy(instanceName, instance, sizeof instanceName - 1);
    std::strncpy(className, windowClass, sizeof className - 1);
    XClassHint hint = {instanceName, className};
    XSetClassHint(display, window, &hint);

    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));

    // Format-32 properties are passed as longs, whatever their width.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);

    // The icon is compiled in: the program reads no files.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(windowIconPixels),
                    static_cast<int>(std::size(windowIconPixels)));
    XFlush(display);
}
