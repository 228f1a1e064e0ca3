// The window request realised on Win32 and WGL. This file and no other
// includes <windows.h>.
//
// [x] First frame: the loop reshapes for the client area and paints.
// [x] Resize: WM_SIZE reshapes and asks for one paint.
// [x] Paint or expose: WM_PAINT draws the frame.
// [x] Close: WM_DESTROY ends the loop.
// [x] Keys: Escape, with Control up, ends the process with status 0.
// [x] Errors: a failure to open writes one "Error" line and ends with
//     status 1.
// [x] Pixel density: the manifest declares the program per-monitor aware,
//     so the client area is in real pixels.
// [ ] A change of pixel density (WM_DPICHANGED, a move to a monitor of
//     another scale) is left to the system's default.
// [ ] Context loss: WGL does not report a lost context to the program.
#include "toolkit.h"

#include "resource_ids.h"
#include "window_request.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char windowClassName[] = "Vadrun";

// The window procedure carries no user data of ours: it reads the request here.
const WindowRequest* requested = nullptr;
HWND window = nullptr;
HDC deviceContext = nullptr;
HGLRC renderingContext = nullptr;
// The scene is drawn and reshaped from the loop's start until the window is
// destroyed; reshape is first called by the loop itself, with the size then
// current.
bool looping = false;

// The last Windows error as text, without the line break FormatMessage ends it with.
void describeLastError(char* text, DWORD size)
{
    const DWORD code = GetLastError();
    // Some failures set no error (Wine's CreateWindow with no X display),
    // whose text would read "Success".
    if (code == ERROR_SUCCESS) {
        std::snprintf(text, size, "the system gave no reason");
        return;
    }
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  text, size, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
        --length;
    }
    if (length == 0) {
        std::snprintf(text, size, "Windows error %lu", code);
        return;
    }
    text[length] = '\0';
}

// A console program: the reason goes to standard error, where a message box
// would stop a script until someone clicked it. The window, if any, goes
// with the process.
[[noreturn]] void failOpening(const char* step)
{
    char reason[512];
    describeLastError(reason, sizeof reason);
    std::fprintf(stderr, "Error %s: %s\n", step, reason);
    std::fflush(stderr);
    std::_Exit(1);
}

void releaseContext()
{
    wglMakeCurrent(nullptr, nullptr);
    if (renderingContext != nullptr) {
        wglDeleteContext(renderingContext);
        renderingContext = nullptr;
    }
}

void resize(int width, int height)
{
    requested->reshape(width, height);
    // InvalidateRect adds to a pending paint, so at most one follows.
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK onMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // every paint covers the whole client area: no erase, no flicker
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        if (looping && requested->display != nullptr) {
            requested->display();
        }
        EndPaint(hwnd, &paint);  // validates the window
        return 0;
    }
    case WM_SIZE:
        if (looping && requested->reshape != nullptr) {
            resize(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_KEYDOWN:
        // Control with Escape is the system's; Escape alone ends the program.
        // DestroyWindow waits about 2 s under Wine with no window manager,
        // and the window goes with the process anyway.
        if (wParam == VK_ESCAPE && (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
            releaseContext();
            std::_Exit(0);
        }
        return 0;
    case WM_DESTROY:
        releaseContext();
        looping = false;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

PIXELFORMATDESCRIPTOR pixelFormatWanted(unsigned displayFlags)
{
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if ((displayFlags & DISPLAY_DOUBLE) != 0) {
        format.dwFlags |= PFD_DOUBLEBUFFER;
    }
    format.iPixelType = (displayFlags & DISPLAY_INDEX) != 0 ? PFD_TYPE_COLORINDEX : PFD_TYPE_RGBA;
    format.cColorBits = (displayFlags & DISPLAY_INDEX) != 0 ? 8 : 24;
    format.cDepthBits = (displayFlags & DISPLAY_DEPTH16) != 0 ? 16 : 0;
    format.cStencilBits = (displayFlags & DISPLAY_STENCIL) != 0 ? 4 : 0;
    format.iLayerType = PFD_MAIN_PLANE;
    return format;
}

void registerWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = onMessage;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(VADRUN_ICON), IMAGE_ICON, 0, 0,
                                                      LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(VADRUN_ICON), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.lpszClassName = windowClassName;
    if (RegisterClassExA(&windowClass) == 0) {
        failOpening("registering the window class");
    }
}

}  // namespace

void openPlatformWindow(const WindowRequest& request)
{
    requested = &request;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    registerWindowClass(instance);

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    RECT outer = {0, 0, request.width, request.height};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    window = CreateWindowExA(0, windowClassName, request.title, style, request.x, request.y,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        failOpening("creating the window");
    }
    deviceContext = GetDC(window);  // CS_OWNDC: kept for the whole run
    if (deviceContext == nullptr) {
        failOpening("getting the window's device context");
    }
    const PIXELFORMATDESCRIPTOR wanted = pixelFormatWanted(request.displayFlags);
    const int format = ChoosePixelFormat(deviceContext, &wanted);
    if (format == 0) {
        failOpening("choosing the pixel format");
    }
    if (SetPixelFormat(deviceContext, format, &wanted) == FALSE) {
        failOpening("setting the pixel format");
    }
    renderingContext = wglCreateContext(deviceContext);
    if (renderingContext == nullptr) {
        failOpening("creating the OpenGL context");
    }
    if (wglMakeCurrent(deviceContext, renderingContext) == FALSE) {
        failOpening("making the OpenGL context current");
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ShowWindow(window, SW_SHOWNORMAL);
}

void runPlatformLoop(const WindowRequest& request)
{
    RECT client;
    GetClientRect(window, &client);
    looping = true;
    if (request.reshape != nullptr) {
        resize(client.right, client.bottom);
    }
    // GetMessage sleeps until a message comes: no timer, no idle work.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void swapBuffers()
{
    SwapBuffers(deviceContext);
}
