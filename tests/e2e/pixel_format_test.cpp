// The pixel format that vadrun's window really got, read back from the X
// server through the test's own connection.
//
// "Closest match": the program asks for RGBA, double buffering, a depth and
// a stencil buffer; GLX offers only formats that have at least every size
// asked for and then picks among them by its own order. So the window's
// format must meet each minimum; how far beyond it lies is GLX's choice and
// is not checked. freeglut can ask for no depth size, only for a depth
// buffer, so the 16 bits the program wants are checked here rather than
// passed on by it.
// GoogleTest before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include "gl_visual.h"
#include "program_on_x.h"

#include <GL/glx.h>

namespace {

const std::vector<VisualMinimum> asked = {
    {"GLX_USE_GL", GLX_USE_GL, 1},
    {"GLX_RGBA", GLX_RGBA, 1},
    {"GLX_DOUBLEBUFFER", GLX_DOUBLEBUFFER, 1},
    {"GLX_RED_SIZE", GLX_RED_SIZE, 8},  // 24 colour bits on this 24-bit screen
    {"GLX_GREEN_SIZE", GLX_GREEN_SIZE, 8},
    {"GLX_BLUE_SIZE", GLX_BLUE_SIZE, 8},
    {"GLX_DEPTH_SIZE", GLX_DEPTH_SIZE, 16},
    {"GLX_STENCIL_SIZE", GLX_STENCIL_SIZE, 1},
};

class WindowPixelFormat : public ProgramOnX {};

TEST_F(WindowPixelFormat, HasEverythingTheProgramAskedFor)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    // Painted: the window is the one the context draws to, not a stand-in.
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));

    EXPECT_EQ(visualShortfalls(x(), window, asked), "");
}

}  // namespace
