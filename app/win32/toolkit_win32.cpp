// The window request realised on Win32 and WGL. Only this folder includes
// <windows.h>. The client area is the size asked for at 96 dots per inch,
// scaled to the window's own DPI.
//
// [x] First frame: the loop reshapes for the client area and paints.
// [x] Resize: WM_SIZE reshapes and asks for one paint.
// [x] Paint or expose: WM_PAINT draws the frame.
// [x] Close: WM_DESTROY ends the loop.
// [x] Keys: Escape, with Control up, ends the process with status 0.
// [x] Errors: a failure to open writes one "Error" line and ends with
//     status 1, or shows it in a message box where there is no standard
//     error (the windowed build started from the Start menu).
// [x] Pixel density: the manifest declares the program per-monitor aware,
//     so the client area is in real pixels, sized at the window's DPI.
// [x] A change of pixel density (WM_GETDPISCALEDSIZE, WM_DPICHANGED, a move
//     to a monitor of another scale) keeps the client area at the new DPI;
//     WM_SIZE then reshapes.
// [ ] Context loss: WGL does not report a lost context to the program.
#include "toolkit.h"

#include "pixel_format.h"
#include "resource_ids.h"
#include "window_request.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char windowClassName[] = "Vadrun";
const DWORD windowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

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

// The reason goes to standard error, where a message box would stop a
// script until someone clicked it. The windowed build started from the
// Start menu or Explorer has no standard error: there the line is the
// text of a message box. The window, if any, goes with the process.
[[noreturn]] void failOpening(const char* step)
{
    char reason[512];
    describeLastError(reason, sizeof reason);
    char line[600];
    std::snprintf(line, sizeof line, "Error %s: %s", step, reason);
    const HANDLE errorOutput = GetStdHandle(STD_ERROR_HANDLE);
    if (errorOutput == nullptr || errorOutput == INVALID_HANDLE_VALUE) {
        MessageBoxA(nullptr, line, "Vadrun", MB_OK | MB_ICONERROR);
    } else {
        std::fprintf(stderr, "%s\n", line);
        std::fflush(stderr);
    }
    std::_Exit(1);
}

// Windows 10 (1607) and later size a window for its own DPI; earlier ones
// have one DPI for the whole desktop. Looked up at run time, so that the
// exe still starts where they are missing.
using AdjustForDpi = BOOL(WINAPI*)(RECT* rect, DWORD style, BOOL menu, DWORD extendedStyle, UINT dpi);
using DpiOfWindow = UINT(WINAPI*)(HWND window);
AdjustForDpi adjustForDpi = nullptr;
DpiOfWindow dpiOfWindow = nullptr;

template <typename Function>
Function fromUser32(const char* name)
{
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    const FARPROC address = user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
    // Through void (*)(), which GCC accepts as any function's type.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

UINT windowDpi(HWND hwnd)
{
    if (dpiOfWindow != nullptr) {
        return dpiOfWindow(hwnd);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The outer size of a window whose client area is width x height at dpi.
SIZE outerSize(int width, int height, UINT dpi)
{
    RECT outer = {0, 0, width, height};
    if (adjustForDpi != nullptr) {
        adjustForDpi(&outer, windowStyle, FALSE, 0, dpi);
    } else {
        AdjustWindowRectEx(&outer, windowStyle, FALSE, 0);
    }
    return {outer.right - outer.left, outer.bottom - outer.top};
}

// The outer size at toDpi of a client area of width x height at fromDpi.
SIZE outerSizeScaled(int width, int height, UINT fromDpi, UINT toDpi)
{
    const int to = static_cast<int>(toDpi);
    const int from = static_cast<int>(fromDpi);
    return outerSize(MulDiv(width, to, from), MulDiv(height, to, from), toDpi);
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
    case WM_GETDPISCALEDSIZE: {
        // Asked before a move to a monitor of another scale, or a change of
        // scale: the same client area at the new DPI, frame included.
        RECT client;
        GetClientRect(hwnd, &client);
        *reinterpret_cast<SIZE*>(lParam) =
            outerSizeScaled(client.right, client.bottom, windowDpi(hwnd), static_cast<UINT>(LOWORD(wParam)));
        return TRUE;
    }
    case WM_DPICHANGED: {
        // The rectangle Windows suggests has the size given above.
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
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

    adjustForDpi = fromUser32<AdjustForDpi>("AdjustWindowRectExForDpi");
    dpiOfWindow = fromUser32<DpiOfWindow>("GetDpiForWindow");

    const SIZE guess = outerSize(request.width, request.height, USER_DEFAULT_SCREEN_DPI);
    window = CreateWindowExA(0, windowClassName, request.title, windowStyle, request.x, request.y, guess.cx, guess.cy,
                             nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        failOpening("creating the window");
    }
    // Only the window knows the DPI of the monitor it landed on; it is
    // sized for it before it is shown.
    const SIZE outer = outerSizeScaled(request.width, request.height, USER_DEFAULT_SCREEN_DPI, windowDpi(window));
    SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    deviceContext = GetDC(window);  // CS_OWNDC: kept for the whole run
    if (deviceContext == nullptr) {
        failOpening("getting the window's device context");
    }
    const PIXELFORMATDESCRIPTOR wanted = pixelFormatFor(request.displayFlags);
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
