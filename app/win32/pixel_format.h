// The pixel format the Win32 adapter asks WGL for, apart from the window, so
// that a test can read exactly what the program will ask Windows for.
#pragma once

#include <windows.h>

// The descriptor ChoosePixelFormat gets for these display flags (toolkit.h).
PIXELFORMATDESCRIPTOR pixelFormatFor(unsigned displayFlags);
