// The picture vadrun-snapshot draws offscreen against the one the real
// program shows in its window on Xvfb: the same renderer drawing the same
// frame into buffers of the same format must give the same pixels.
#include "png_file.h"
#include "program_on_x.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

// Exact: both pictures come from Mesa's llvmpipe on this machine running the
// same code for the same calls into an 8-bit-a-channel RGB colour buffer, so
// any difference at all is a fault (another frame, another state, another
// pixel format), never rounding. The depth buffers may differ in precision,
// but the nearest surfaces the scene stacks (shadow over floor) lie many
// steps of a 16-bit depth buffer apart.
constexpr int channelTolerance = 0;

struct Size {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Size& c, std::ostream* out) { *out << c.name; }

// The window's first size, and sizes where width and height differ both
// ways, as the 1920 x 1080 of a screen does.
const Size sizes[] = {
    {"first", 500, 500},
    {"wide", 800, 450},
    {"tall", 450, 800},
};

class GoldenPicture : public ProgramOnX, public testing::WithParamInterface<Size> {};

// The window is resized to the size first, with no window manager to
// change it.
TEST_P(GoldenPicture, SnapshotEqualsTheWindowPixelForPixel)
{
    const Size& size = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    if (size.width != 500 || size.height != 500) {
        ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
        resizeWindow(x(), window, size.width, size.height);
    }
    const Image screen = waitForScene(size.width, size.height);
    ASSERT_EQ(screen.width, size.width);
    ASSERT_EQ(screen.height, size.height);

    const TemporaryDirectory directory("golden");
    ASSERT_NE(directory.path(), "");
    const std::string file = directory.path() + "/snapshot.png";
    Program snapshot;
    ASSERT_TRUE(
        snapshot.start({"", {file, std::to_string(size.width), std::to_string(size.height)}, {}, VADRUN_SNAPSHOT}));
    const std::optional<int> status = snapshot.waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status) << "vadrun-snapshot still running 10 s later; killed";
    ASSERT_EQ(describeWaitStatus(*status), "exited with status 0") << snapshot.errorOutput();
    const Image picture = readPng(file);
    ASSERT_EQ(picture.width, size.width);
    ASSERT_EQ(picture.height, size.height);

    EXPECT_TRUE(samePicture(picture, screen, channelTolerance)) << "expected: the snapshot, seen: the window";
}

INSTANTIATE_TEST_SUITE_P(Sizes, GoldenPicture, testing::ValuesIn(sizes), caseName<Size>);

}  // namespace
