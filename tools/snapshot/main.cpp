// vadrun-snapshot [--] FILE [WIDTH HEIGHT]: draws the program's frame at
// WIDTH x HEIGHT (500 x 500 unless given) offscreen through EGL, with no X
// server, and saves it as a PNG ("-": standard output). Status 0 once the
// picture is written, 1 when it cannot be drawn, 2 for a usage or file error.
#include "camera.h"
#include "command_line.h"
#include "frame.h"
#include "offscreen_context.h"
#include "png_file.h"
#include "report.h"
#include "target_file.h"

#include <cstdint>
#include <memory>
#include <new>

namespace {

// Draws the frame, reads it back and encodes it; reports the step that
// failed and returns false if any did.
bool render(int width, int height, EncodedPng& png)
{
    OffscreenContext context;
    const char* failure = nullptr;
    if (!openOffscreenContext(width, height, context, failure)) {
        report("cannot render %d x %d: %s", width, height, failure);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    const std::unique_ptr<std::uint8_t[]> rgb(new (std::nothrow) std::uint8_t[size]);
    const char* cause = nullptr;
    if (rgb == nullptr) {
        failure = "allocating the pixels read back failed";
        cause = "out of memory";
    } else {
        reshape(width, height);
        Main_part();
        if ((cause = pendingGlError()) != nullptr) {
            failure = "drawing the frame failed";
        } else {
            readRgbInto(width, height, rgb.get(), failure);
        }
    }
    closeOffscreenContext(context);
    if (failure == nullptr && !encodePng(rgb.get(), width, height, png, cause)) {
        failure = "encoding the PNG failed";
    }
    if (failure != nullptr) {
        report("cannot render %d x %d: %s%s%s", width, height, failure, cause != nullptr ? ": " : "",
               cause != nullptr ? cause : "");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const Request request = readCommandLine(argc, argv);
    switch (request.action) {
    case Request::Action::Help:
        printHelp();
        return 0;
    case Request::Action::Version:
        printVersion();
        return 0;
    case Request::Action::UsageError:
        return 2;
    case Request::Action::Snapshot:
        break;
    }
    // Before drawing, so that a place the picture cannot go is reported at once.
    static Target target;
    if (!openTarget(request.file, target)) {
        return 2;
    }
    EncodedPng png;
    if (!render(request.width, request.height, png)) {
        abandonTarget(target);
        return 1;
    }
    return writeTarget(target, png.bytes, png.size) ? 0 : 2;
}
