// The picture vadrun-snapshot draws offscreen against the one the real
// program shows in its window on Xvfb: the same renderer drawing the same
// frame into buffers of the same format must give the same pixels.
// GoogleTest before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include "image.h"
#include "png_file.h"
#include "xvfb_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Exact: both pictures come from Mesa's llvmpipe on this machine running the
// same code for the same calls into an 8-bit-a-channel RGB colour buffer, so
// any difference at all is a fault (another frame, another state, another
// pixel format), never rounding. The depth buffers may differ in precision,
// but the nearest surfaces the scene stacks (shadow over floor) lie many
// steps of a 16-bit depth buffer apart.
constexpr int channelTolerance = 0;

int runSnapshot(const std::string& file)
{
    const std::string command = std::string(VADRUN_SNAPSHOT) + " " + file + " 500 500";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GoldenPicture : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string failure = startXvfb(server_);
        ASSERT_EQ(failure, "");
        display_ = XOpenDisplay(server_.display.c_str());
        ASSERT_NE(display_, nullptr) << "cannot connect to " << server_.display;
    }

    void TearDown() override
    {
        stopProgram(program_);
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        stopXvfb(server_);
    }

    XvfbServer server_;
    Display* display_ = nullptr;
    pid_t program_ = -1;
};

TEST_F(GoldenPicture, SnapshotEqualsTheWindowPixelForPixel)
{
    program_ = startProgram(VADRUN_PROGRAM, server_);
    const Window window = findWindowOfProcess(display_, program_, 10.0);
    ASSERT_NE(window, None) << "vadrun's window did not appear";
    const Image screen = captureSettledWindow(display_, window, 10.0);
    ASSERT_EQ(screen.width, 500);
    ASSERT_EQ(screen.height, 500);

    char directory[] = "/tmp/vadrun-golden-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string file = std::string(directory) + "/snapshot.png";
    ASSERT_EQ(runSnapshot(file), 0);
    const Image snapshot = readPng(file);
    std::remove(file.c_str());
    rmdir(directory);
    ASSERT_EQ(snapshot.width, 500);
    ASSERT_EQ(snapshot.height, 500);

    int stray = 0;
    int largest = 0;
    std::ostringstream examples;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 500; ++x) {
            const Rgb s = screen.at(x, y);
            const Rgb o = snapshot.at(x, y);
            const int difference =
                std::max({std::abs(s.r - o.r), std::abs(s.g - o.g), std::abs(s.b - o.b)});
            largest = std::max(largest, difference);
            if (difference > channelTolerance && ++stray <= 10) {
                examples << "\n  (" << x << ", " << y << "): window " << s.r << ' ' << s.g << ' ' << s.b
                         << ", snapshot " << o.r << ' ' << o.g << ' ' << o.b;
            }
        }
    }
    EXPECT_EQ(stray, 0) << stray << " pixels differ by more than " << channelTolerance
                                         << " (largest difference " << largest << "), first ones:"
                                         << examples.str();
}

}  // namespace
