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

class GoldenPicture : public ProgramOnX {};

TEST_F(GoldenPicture, SnapshotEqualsTheWindowPixelForPixel)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    const Image screen = waitForScene(500, 500);
    ASSERT_EQ(screen.width, 500);
    ASSERT_EQ(screen.height, 500);

    const TemporaryDirectory directory("golden");
    ASSERT_NE(directory.path(), "");
    const std::string file = directory.path() + "/snapshot.png";
    Program snapshot;
    ASSERT_TRUE(snapshot.start({"", {file, "500", "500"}, {}, VADRUN_SNAPSHOT}));
    const std::optional<int> status = snapshot.waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status) << "vadrun-snapshot still running 10 s later; killed";
    ASSERT_EQ(describeWaitStatus(*status), "exited with status 0") << snapshot.errorOutput();
    const Image picture = readPng(file);
    ASSERT_EQ(picture.width, 500);
    ASSERT_EQ(picture.height, 500);

    EXPECT_TRUE(samePicture(picture, screen, channelTolerance)) << "expected: the snapshot, seen: the window";
}

}  // namespace
