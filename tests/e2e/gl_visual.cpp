// A window's visual looked up among the server's and asked of GLX.
#include "gl_visual.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <sstream>

std::string visualShortfalls(Display* display, Window window, const std::vector<VisualMinimum>& minimums)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return "no window";
    }
    XVisualInfo wanted{};
    // Only the visual's ID goes into the template, matching VisualIDMask; the other fields are
    // ignored in the search.
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    std::ostringstream shortfalls;
    if (visual == nullptr) {
        shortfalls << "no visual 0x" << std::hex << wanted.visualid << " on the server";
        return shortfalls.str();
    }
    for (const VisualMinimum& minimum : minimums) {
        int value = 0;
        // glXGetConfig returns 0 on success; any other result leaves value meaningless, so the
        // attribute is reported as unread.
        if (glXGetConfig(display, visual, minimum.attribute, &value) != 0) {
            shortfalls << minimum.name << " unread\n";
        } else if (value < minimum.least) {
            // std::hex stays in force on the stream, so std::dec must follow the ID: a value of 16
            // would otherwise print as 10.
            shortfalls << minimum.name << " of visual 0x" << std::hex << wanted.visualid << std::dec << " is "
                       << value << ", not at least " << minimum.least << "\n";
        }
    }
    // The list from XGetVisualInfo belongs to the caller.
    XFree(visual);
    return shortfalls.str();
}
