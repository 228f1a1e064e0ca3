// vadrun-snapshot [--] FILE [WIDTH HEIGHT]: draws the program's frame at
// WIDTH x HEIGHT (500 x 500 unless given) offscreen through EGL, with no X
// server, and saves it as a PNG ("-": standard output). Status 0 once the
// picture is written, 1 when it cannot be drawn, 2 for a usage or file error.
#include "camera.h"
#include "command_line.h"
#include "frame.h"
#include "offscreen_context.h"
#include "png_writer.h"
#include "report.h"
#include "target_file.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

namespace {

// For the one line that ends a run, whatever ends it.
int askedWidth = 0;
int askedHeight = 0;
const char* step = "";
// Opened before drawing; a run ended by an exception removes its dot file too.
Target target;

// Mesa's C++ parts can throw std::bad_alloc from inside a GL call when
// memory runs out. No handler can catch it across Mesa's C frames, so it
// ends here: the tool's one line and status 1, not an abort and a core dump.
[[noreturn]] void endOnUncaughtException()
{
    const char* what = "an uncaught exception";
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::bad_alloc&) {
        what = "out of memory";
    } catch (...) {
    }
    report("cannot render %d x %d: %s failed: %s", askedWidth, askedHeight, step, what);
    abandonTarget(target);
    std::_Exit(1);
}

// Draws the frame, reads it back and encodes it; reports the step that
// failed and returns false if any did.
bool render(int width, int height, EncodedPng& png)
{
    // The tool's own buffer first: short of memory, what fails after it is
    // GL's, which the checks below see.
    step = "allocating the pixels to read back";
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    const std::unique_ptr<std::uint8_t[]> rgb(new (std::nothrow) std::uint8_t[size]);
    if (rgb == nullptr) {
        report("cannot render %d x %d: allocating the pixels to read back failed: out of memory", width, height);
        return false;
    }
    OffscreenContext context;
    const char* failure = nullptr;
    step = "making the context current";
    if (!openOffscreenContext(width, height, context, failure)) {
        report("cannot render %d x %d: %s", width, height, failure);
        return false;
    }
    step = "drawing the frame";
    reshape(width, height);
    Main_part();
    const char* cause = pendingGlError();
    if (cause != nullptr) {
        failure = "drawing the frame failed";
    } else {
        step = "reading the pixels back";
        readRgbInto(width, height, rgb.get(), failure);
    }
    step = "releasing the context";
    closeOffscreenContext(context);
    step = "encoding the PNG";
    if (failure == nullptr && !encodePng(rgb.get(), width, height, PngPixels::Rgb, png, cause)) {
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
    case Request::Action::Help: return printHelp() ? 0 : 2;
    case Request::Action::Version: return printVersion() ? 0 : 2;
    case Request::Action::UsageError:
        return 2;
    case Request::Action::Snapshot:
        break;
    }
    askedWidth = request.width;
    askedHeight = request.height;
    std::set_terminate(endOnUncaughtException);
    // Before drawing, so that a place the picture cannot go is reported at once.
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
