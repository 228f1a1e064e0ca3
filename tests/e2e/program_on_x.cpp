// Starting, finding and ending the program on the test's X server.
#include "program_on_x.h"

#include "png_file.h"
#include "scene_probes.h"
#include "wait_until.h"
#include "x_probes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>

#ifndef FAILED_PICTURE_DIRECTORY
#error "FAILED_PICTURE_DIRECTORY names where failed pictures are saved"
#endif

namespace {

using std::chrono::seconds;

// Bounds both the wait for a window in launch and the wait for its disappearance in endProgram.
constexpr auto windowTimeout = seconds(10);
constexpr auto sceneTimeout = seconds(5);

// Where the current test's failed picture goes.
std::string pictureFileName()
{
    // GoogleTest gives a null pointer here when no test is running, so this may only be called
    // from within a test.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + ".png";
    for (char& c : name) {
        // Parameterized tests have slashes in their names, which would otherwise name folders:
        // "Sizes/Scene.Fits/0" becomes "Sizes_Scene.Fits_0.png".
        if (c == '/') {
            c = '_';
        }
    }
    return FAILED_PICTURE_DIRECTORY "/" + name;
}

}  // namespace

void ProgramOnX::startServer(const XServerOptions& options)
{
    ASSERT_TRUE(server.start(options));
}

void ProgramOnX::launch(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    ASSERT_TRUE(program.start({server.display(), arguments, environment, executable}));
    // The wait below takes a nonzero window as found, so a handle left from an earlier launch has
    // to go first.
    window = 0;
    const bool shown = waitUntil(
        [this] {
            const std::vector<Window> windows = clientWindows(x());
            // Exactly one client window counts, and only once it is viewable. While there are two,
            // window stays 0 and the wait goes on.
            if (windows.size() == 1 && viewable(x(), windows[0])) {
                window = windows[0];
            }
            // A program that has ended can show no window any more, so its end stops the wait
            // early instead of using up the timeout.
            return window != 0 || !program.running();
        },
        windowTimeout);
    // The wait also succeeds when the program ended without a window, so shown alone proves
    // nothing and window is tested too.
    ASSERT_TRUE(shown && window != 0) << "no window of vadrun on " << server.display() << " within "
                                      << windowTimeout.count() << " s; its error output:\n"
                                      << program.errorOutput();
}

void ProgramOnX::endProgram()
{
    // The program is stopped first; the server then drops its window in its own time, hence the
    // wait. The handle is reset only after the window is gone, because a failed ASSERT_TRUE
    // returns at once.
    program.stop();
    ASSERT_TRUE(waitUntil([this] { return clientWindows(x()).empty(); }, windowTimeout));
    window = 0;
}

Image ProgramOnX::waitForScene(int width, int height)
{
    Image picture;
    // The result of the wait is dropped on purpose: the caller gets the last picture and has to
    // judge it, for example with showsScene, which runs the same probes and reports those that
    // fail.
    waitUntil(
        [&] {
            picture = screenshot(x(), window);
            // The size is compared first, so the probes run only on a picture of the expected
            // size.
            return picture.width == width && picture.height == height && checkResizedScenePicture(picture).empty();
        },
        sceneTimeout);
    return picture;
}

bool ProgramOnX::waitForRepaint(int width, int height)
{
    // This has to come before the polling: a window still showing its earlier picture has no white
    // and would pass at once.
    coverAndExpose(x(), window);
    return waitUntil(
        [&] {
            const Image picture = screenshot(x(), window);
            if (picture.width != width || picture.height != height) {
                return false;
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const Rgb pixel = picture.at(x, y);
                    // Only pure white counts as not yet painted; (255, 255, 254) passes. One white
                    // pixel is enough to take another screenshot.
                    if (pixel.r == 255 && pixel.g == 255 && pixel.b == 255) {
                        return false;  // the scene has no white
                    }
                }
            }
            return true;
        },
        sceneTimeout);
}

void ProgramOnX::expectCleanExit()
{
    const std::optional<int> status = program.waitForExit(seconds(2));
    // An empty status means the time ran out. The fatal check returns here, before the status is
    // dereferenced below.
    ASSERT_TRUE(status) << "still running 2 s later; killed";
    // Comparing the description rather than the number makes a failure message say how the program
    // ended. Both expectations are nonfatal, so a bad status does not hide the error output.
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 0");
    EXPECT_EQ(program.errorOutput(), "");
}

testing::AssertionResult showsScene(const Image& picture, int width, int height)
{
    if (picture.width != width || picture.height != height) {
        return testing::AssertionFailure() << "the picture is " << picture.width << " x " << picture.height
                                           << ", not " << width << " x " << height;
    }
    const std::vector<std::string> failures = checkResizedScenePicture(picture);
    if (failures.empty()) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult result = testing::AssertionFailure() << "probes that failed:\n";
    for (const std::string& failure : failures) {
        result << failure << "\n";
    }
    // Only failed probes save a picture; a wrong size has returned above. The name depends on the
    // test alone, so a second failure in the same test goes to the same file.
    const std::string file = pictureFileName();
    return result << (savePng(picture, file) ? "picture saved as " : "could not save ") << file;
}

testing::AssertionResult samePicture(const Image& expected, const Image& seen, int tolerance)
{
    // The loops below run over the size of seen and read expected at the same places, so the sizes
    // must agree first.
    if (expected.width != seen.width || expected.height != seen.height) {
        return testing::AssertionFailure() << "the picture is " << seen.width << " x " << seen.height
                                           << ", not " << expected.width << " x " << expected.height;
    }
    int differing = 0;
    int largest = 0;
    std::ostringstream examples;
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            const Rgb a = expected.at(x, y);
            const Rgb b = seen.at(x, y);
            // A pixel's difference is that of its worst channel, not a sum: (10, 20, 30) against
            // (12, 20, 25) gives 2, 0 and 5, so 5. It passes with tolerance 5 and is counted with
            // tolerance 4.
            const int difference = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            largest = std::max(largest, difference);
            // The order of the conditions matters: differing goes up only for pixels beyond the
            // tolerance. It counts all of them, but only the first ten, row by row from the top,
            // are written out.
            if (difference > tolerance && ++differing <= 10) {
                examples << "\n  (" << x << ", " << y << "): expected (" << a.r << ", " << a.g << ", " << a.b
                         << "), seen (" << b.r << ", " << b.g << ", " << b.b << ")";
            }
        }
    }
    if (differing > 0) {
        return testing::AssertionFailure() << differing << " pixels differ by more than " << tolerance
                                           << " (largest difference " << largest << "); the first ones:"
                                           << examples.str();
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult sameArea(const Area& expected, const Area& seen)
{
    if (expected.x == seen.x && expected.y == seen.y && expected.width == seen.width &&
        expected.height == seen.height) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << seen.width << " x " << seen.height << " at (" << seen.x << ", " << seen.y
                                       << "), not " << expected.width << " x " << expected.height << " at ("
                                       << expected.x << ", " << expected.y << ")";
}

testing::AssertionResult isOneErrorLine(const std::string& output, const std::string& display)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also turns away empty output, for which size() - 1 below would wrap to npos and equal a
    // failed find.
    if (output.rfind("Error", 0) != 0) {
        return testing::AssertionFailure() << "does not start with \"Error\":\n" << output;
    }
    // The first newline must be the last character: in "Error x\n" it is at 7 of 8 characters. A
    // missing newline or a second one fails.
    if (output.find('\n') != output.size() - 1 || output.find('\r') != std::string::npos) {
        return testing::AssertionFailure() << "not one line:\n" << output;
    }
    // The closing quote is part of the search, so display ":1" is not found in a line that names
    // ":10".
    if (output.find("display \"" + display + "\"") == std::string::npos) {
        return testing::AssertionFailure() << "names no display \"" << display << "\":\n" << output;
    }
    return testing::AssertionSuccess();
}
