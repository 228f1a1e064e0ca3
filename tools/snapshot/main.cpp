// vadrun-snapshot FILE.png [WIDTH HEIGHT]: draws the program's frame at
// WIDTH x HEIGHT (500 x 500 unless given) offscreen through EGL, with no X
// server, and saves it as a PNG. Status 2 for bad arguments or a file that
// cannot be written, 1 when no OpenGL context can be had.
#include "camera.h"
#include "frame.h"
#include "offscreen_context.h"
#include "png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const int defaultSize = 500;
// Well past any screen; larger sizes are refused before EGL is asked.
const long largestSize = 16384;

int complain(const char* format, const char* what, const char* why = "")
{
    std::fputs("vadrun-snapshot: ", stderr);
    std::fprintf(stderr, format, what, why);
    std::fputc('\n', stderr);
    return 2;
}

// Digits only: no sign, no blanks, no fraction, no exponent.
bool parseSize(const char* text, int& out)
{
    long value = 0;
    if (*text == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + (*c - '0');
        if (value > largestSize) {
            return false;
        }
    }
    out = static_cast<int>(value);
    return value > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        return complain("usage: vadrun-snapshot FILE.png [WIDTH HEIGHT]%s%s", "");
    }
    int width = defaultSize;
    int height = defaultSize;
    if (argc == 4) {
        if (!parseSize(argv[2], width)) {
            return complain("width \"%s\" is not a whole number from 1 to 16384%s", argv[2]);
        }
        if (!parseSize(argv[3], height)) {
            return complain("height \"%s\" is not a whole number from 1 to 16384%s", argv[3]);
        }
    }
    const char* target = argv[1];
    // Before drawing, so that an unwritable place is reported at once.
    PendingPng png;
    if (!beginPng(target, png)) {
        return complain("cannot write %s: %s", target, std::strerror(errno));
    }

    OffscreenContext context;
    const char* failure = nullptr;
    if (!openOffscreenContext(width, height, context, failure)) {
        abandonPng(png);
        complain("no OpenGL context: %s failed%s", failure);
        return 1;
    }
    reshape(width, height);
    Main_part();
    const auto rgb = readRgb(width, height);
    closeOffscreenContext(context);

    if (!finishPng(png, rgb.data(), width, height, failure)) {
        return complain("cannot write %s: %s", target, failure);
    }
    return 0;
}
