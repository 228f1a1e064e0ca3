// What does not change the program: keys other than Escape, mouse input,
// arguments and environment; and what it does while nothing happens.
#include "program_on_x.h"
#include "x_probes.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct Drag {
    unsigned button;
    int x;
    int y;
    int dx;
    int dy;
};

struct Input {
    const char* name;
    std::vector<std::vector<KeySym>> chords;
    std::vector<Drag> drags;
};

void PrintTo(const Input& c, std::ostream* out) { *out << c.name; }

const Input inputs[] = {
    {"letters", {{XK_q}, {XK_x}, {XK_Shift_L, XK_Q}, {XK_a}}, {}},
    {"whitespaceAndEditing", {{XK_space}, {XK_Return}, {XK_Tab}, {XK_BackSpace}, {XK_Delete}}, {}},
    {"functionAndArrowKeys", {{XK_F1}, {XK_F4}, {XK_F11}, {XK_Up}, {XK_Left}, {XK_Page_Down}, {XK_Home}}, {}},
    {"withModifiers", {{XK_Control_L, XK_c}, {XK_Control_L, XK_q}, {XK_Alt_L, XK_F4}, {XK_Control_L, XK_w}}, {}},
    {"clicks", {}, {{1, 250, 250, 0, 0}, {2, 100, 400, 0, 0}, {3, 400, 100, 0, 0}}},
    {"wheel", {}, {{4, 250, 250, 0, 0}, {5, 250, 250, 0, 0}}},
    {"drags", {}, {{1, 250, 250, 120, -80}, {3, 100, 100, 300, 300}}},
};

class IgnoredInput : public ProgramOnX, public testing::WithParamInterface<Input> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(launch());
    }
};

// The repaint that the uncovering asks for comes after every input event,
// so the picture it gives shows whatever the input changed.
TEST_P(IgnoredInput, ChangesNothing)
{
    const Image before = waitForScene(500, 500);
    ASSERT_TRUE(showsScene(before, 500, 500));
    const Area placed = clientArea(x(), window);

    for (const std::vector<KeySym>& chord : GetParam().chords) {
        pressKeys(x(), window, chord);
    }
    for (const Drag& motion : GetParam().drags) {
        drag(x(), window, motion.button, motion.x, motion.y, motion.dx, motion.dy);
    }
    coverAndExpose(x(), window);

    EXPECT_TRUE(samePicture(before, waitForScene(500, 500)));
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(sameArea(placed, clientArea(x(), window)));
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredInput, testing::ValuesIn(inputs), caseName<Input>);

struct Startup {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

void PrintTo(const Startup& c, std::ostream* out) { *out << c.name; }

const Startup startups[] = {
    {"toolkitArguments", {"-display", ":99", "-geometry", "10x10+0+0", "--help"}, {}},
    {"otherArguments", {"-iconic", "-gldebug", "--fullscreen", "junk", ""}, {}},
    {"environment",
     {},
     {"GEOMETRY=10x10+0+0", "WIDTH=10", "HEIGHT=10", "TITLE=junk", "VADRUN=--help", "LANG=xx_XX.junk",
      "LC_ALL=xx_XX.junk", "HOME=/nonexistent", "TERM=junk"}},
};

class StartedWithJunk : public ProgramOnX, public testing::WithParamInterface<Startup> {};

TEST_P(StartedWithJunk, OpensTheSameWindowWithTheSamePicture)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    const Image plain = waitForScene(500, 500);
    ASSERT_TRUE(showsScene(plain, 500, 500));
    const std::string plainName = windowName(x(), window);
    const Area plainArea = clientArea(x(), window);
    ASSERT_NO_FATAL_FAILURE(endProgram());

    ASSERT_NO_FATAL_FAILURE(launch(GetParam().arguments, GetParam().environment));
    EXPECT_EQ(windowName(x(), window), plainName);
    EXPECT_TRUE(sameArea(plainArea, clientArea(x(), window)));
    EXPECT_TRUE(samePicture(plain, waitForScene(500, 500)));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartedWithJunk, testing::ValuesIn(startups), caseName<Startup>);

class IdleProgram : public ProgramOnX {};

// No timer, no idle handler, no polling: between events the process sleeps.
// A loop that spins without ever sleeping has no wake-ups to count (see
// idle_test.cpp) and may go unpreempted on an idle core; its CPU time shows.
TEST_F(IdleProgram, UsesNoCpuTime)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));

    const milliseconds before = program.cpuTime();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const milliseconds used = program.cpuTime() - before;
    // One clock tick is the smallest amount /proc can show.
    EXPECT_LE(used.count(), 10) << "used " << used.count() << " ms of CPU time in 3 s with nothing to do";
    EXPECT_TRUE(program.running());
}

}  // namespace
