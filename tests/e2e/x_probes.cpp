// Xlib and XTest calls behind the probes; every call that changes something
// is flushed to the server before it returns.
#include "x_probes.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// Keeps the type as the server's atom beside the value, so cardinalProperty can compare atoms
// directly; value.type stays empty until windowProperty looks the name up.
struct RawProperty {
    Atom type = None;
    WindowProperty value;
};

// A property the window lacks and a request that failed both come back with type None and no
// items, so callers need a single test for the two.
RawProperty readProperty(Display* display, Window window, const char* name)
{
    RawProperty property;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Up to 4 MiB: an icon holds thousands of items.
    const long longestProperty = 1L << 20;
    // The length is counted in 32-bit units, so 1 << 20 of them make the 4 MiB. AnyPropertyType
    // leaves the judging of the type to the caller, and the False before it keeps the property on
    // the window.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, longestProperty, False,
                           AnyPropertyType, &property.type, &format, &count, &after, &data) != Success) {
        property.type = None;
    }
    property.value.format = format;
    // Xlib hands format-16 items as shorts and format-32 items as longs.
    if (property.type != None && format == 8) {
        property.value.bytes.assign(reinterpret_cast<const char*>(data), count);
    } else if (property.type != None && format == 16) {
        const auto* items = reinterpret_cast<const unsigned short*>(data);
        property.value.numbers.assign(items, items + count);
    } else if (property.type != None && format == 32) {
        // Xlib widens the 32-bit items with their sign; the server's are unsigned.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            // On a platform with 64-bit longs an item of 0xffffffff arrives as -1, that is
            // 0xffffffffffffffff; the mask brings it back to 4294967295.
            property.value.numbers.push_back(items[i] & 0xffffffffUL);
        }
    }
    // Xlib allocates a buffer even for a property of zero length, so it is freed by its pointer
    // and not by the count.
    if (data != nullptr) {
        XFree(data);
    }
    return property;
}

// Demands the exact type and 32-bit items. A property of another type gives the same empty list as
// an absent one, so callers check the number of items before they index.
std::vector<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type)
{
    const RawProperty property = readProperty(display, window, name);
    if (property.type != type || property.value.format != 32) {
        return {};
    }
    return property.value.numbers;
}

// Climbs from parent to parent until the next step would be the root. For a client inside a frame,
// the first pass moves to the frame, and the second finds the root above it and returns the frame.
// If a query fails on the way, the window reached so far is returned.
Window topLevelAround(Display* display, Window window)
{
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return window;
        }
        // Xlib allocates the list of children on each query, though the climb needs just the
        // parent.
        if (children != nullptr) {
            XFree(children);
        }
        // The root itself has no parent and reports 0, which ends the loop if the climb was
        // started there.
        if (parent == root || parent == 0) {
            return window;
        }
        window = parent;
    }
}

// Where the window's pointer and keyboard input go.
void focus(Display* display, Window window, int x, int y)
{
    const Area client = clientArea(display, window);
    // XTest takes screen coordinates, so the point inside the window is shifted by the window's
    // place on the screen. The last argument is a delay in milliseconds; CurrentTime is 0, hence
    // no wait.
    XTestFakeMotionEvent(display, DefaultScreen(display), client.x + x, client.y + y, CurrentTime);
    // The server refuses the focus to a window that is not viewable, so the window must be on the
    // screen by now. Should it vanish later, the focus falls to whatever is under the pointer.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
}

XEvent clientMessage(Display* display, Window window, const char* type, long first, long second)
{
    // Zeroed first, so the three data items not set below go out as 0.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    return event;
}

// The shift that brings a colour mask down to bit 0: 0xff0000 gives 16. An empty mask gives 0;
// without the test for it the loop would not end.
int lowestBit(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

bool windowManagerPresent(Display* display)
{
    return cardinalProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).size() == 1;
}

std::vector<Window> clientWindows(Display* display)
{
    const Window root = DefaultRootWindow(display);
    // A manager usually puts clients inside frames, so the root's children would then be the
    // frames; its own list names the clients.
    if (windowManagerPresent(display)) {
        const std::vector<unsigned long> listed = cardinalProperty(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
        return {listed.begin(), listed.end()};
    }
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> mapped;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // A child may be destroyed after the tree was read; its attributes then cannot be
            // fetched and it is skipped. Override-redirect windows, such as menus and tooltips,
            // are not counted as clients.
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && attributes.override_redirect == False) {
                mapped.push_back(children[i]);
            }
        }
        XFree(children);
    }
    return mapped;
}

std::string windowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

Window windowOfProcess(Display* display, pid_t pid)
{
    // With several windows of one process, the first in the order of clientWindows wins.
    for (Window window : clientWindows(display)) {
        const std::vector<unsigned long> owner = cardinalProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
        if (owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid)) {
            return window;
        }
    }
    return 0;
}

WindowProperty windowProperty(Display* display, Window window, const char* name)
{
    RawProperty property = readProperty(display, window, name);
    if (property.type != None) {
        // The name costs another round trip to the server, which is why readProperty leaves it
        // out.
        char* type = XGetAtomName(display, property.type);
        if (type != nullptr) {
            property.value.type = type;
            XFree(type);
        }
    }
    return property.value;
}

long windowState(Display* display, Window window)
{
    const WindowProperty state = windowProperty(display, window, "WM_STATE");
    // WM_STATE serves as the name of both the property and its type. The state is the first item;
    // the items after it are not used.
    if (state.type != "WM_STATE" || state.format != 32 || state.numbers.empty()) {
        return WithdrawnState;
    }
    return static_cast<long>(state.numbers[0]);
}

ClassHint classHint(Display* display, Window window)
{
    XClassHint hint = {nullptr, nullptr};
    if (XGetClassHint(display, window, &hint) == 0) {
        return {false, "", ""};
    }
    ClassHint result = {true, hint.res_name != nullptr ? hint.res_name : "",
                        hint.res_class != nullptr ? hint.res_class : ""};
    // The strings belong to Xlib and were copied into the result above, so they can go now.
    for (char* text : {hint.res_name, hint.res_class}) {
        if (text != nullptr) {
            XFree(text);
        }
    }
    return result;
}

Area clientArea(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return {0, 0, 0, 0};
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a frame, so the
    // window's origin is translated to the root instead. That origin lies inside the border.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

Area outerArea(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, topLevelAround(display, window), &attributes) == 0) {
        return {0, 0, 0, 0};
    }
    // A top-level window's position is its border's outer corner.
    const int border = attributes.border_width;
    // The width and height leave the border out: 800 wide with a border of 1 gives 802.
    return {attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
}

FrameExtents frameExtents(Display* display, Window window)
{
    const std::vector<unsigned long> values = cardinalProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (values.size() != 4) {
        return {false, 0, 0, 0, 0};
    }
    // The property lists left, right, top, bottom, the same order as the fields of FrameExtents.
    return {true, static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
            static_cast<int>(values[3])};
}

Image screenshot(Display* display, Window window)
{
    Image picture;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return picture;
    }
    // Fails for a window that is unmapped or reaches past the screen. The null is seen here only
    // if an error handler that returns is installed, as XvfbServer::start does; Xlib's default one
    // ends the process.
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return picture;
    }
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    // The size is set once the image is in hand, so a failed screenshot comes back as a default
    // Image.
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgb.reserve(3 * static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            for (unsigned long mask : masks) {
                // Channels narrower than 8 bits are scaled up to 0..255.
                const unsigned long maximum = mask >> lowestBit(mask);
                // With a green mask of 0x07e0 the shift is 5 and the maximum 63, so a raw 32
                // becomes 32 * 255 / 63 = 129. An 8-bit channel has the maximum 255 and stays as
                // it is.
                const unsigned long value = (pixel & mask) >> lowestBit(mask);
                // A visual without colour masks reports 0 for them; the test avoids a division by
                // zero.
                picture.rgb.push_back(static_cast<std::uint8_t>(maximum == 0 ? 0 : value * 255 / maximum));
            }
        }
    }
    XDestroyImage(image);
    return picture;
}

void pressKeys(Display* display, Window window, const std::vector<KeySym>& chord)
{
    const Area client = clientArea(display, window);
    focus(display, window, client.width / 2, client.height / 2);
    // The chord lists modifiers first. Control and then Q goes down in that order and up in
    // reverse, so Control is still held while Q is released.
    for (KeySym key : chord) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    }
    for (auto key = chord.rbegin(); key != chord.rend(); ++key) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
    }
    // Waits until the server has processed the input, not until the program has reacted to it; a
    // test must still wait for the effect.
    XSync(display, False);
}

void drag(Display* display, Window window, unsigned button, int x, int y, int dx, int dy)
{
    focus(display, window, x, y);
    const Area client = clientArea(display, window);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    // The pointer jumps to the end in one motion. In a window at x = 100, a press at 10 with dx =
    // 30 goes down at 110 and up at 140; with dx and dy both 0 the drag is a plain click.
    XTestFakeMotionEvent(display, DefaultScreen(display), client.x + x + dx, client.y + y + dy, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void sendDeleteWindow(Display* display, Window window)
{
    const auto deleteWindow = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XEvent event = clientMessage(display, window, "WM_PROTOCOLS", deleteWindow, CurrentTime);
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected, so this works with no window manager.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void askWindowManagerToClose(Display* display, Window window)
{
    const long fromPager = 2;
    XEvent event = clientMessage(display, window, "_NET_CLOSE_WINDOW", CurrentTime, fromPager);
    // Sent to the root, where the substructure masks route it to the window manager; the event's
    // window field still names the window to close.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

void resizeWindow(Display* display, Window window, int width, int height)
{
    // Under a window manager this arrives as a request that the manager may change or refuse, so
    // read the size back instead of assuming it.
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

void coverAndExpose(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return;
    }
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height));
    XFreeGC(display, gc);
    // A width and height of 0 reach to the window's far edges, and True asks for the Expose event.
    // It must follow the fill, or the owner could repaint first and have its picture covered in
    // white.
    XClearArea(display, window, 0, 0, 0, 0, True);
    XSync(display, False);
}
