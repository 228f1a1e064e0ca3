// What goes wrong around the running program: the X server dies under it,
// and thousands of random keys, clicks and motions come in. A display that
// refuses the pixel format or the OpenGL context is covered where opening
// fails (FailedOpening in ending_test.cpp: no GLX, an 8-bit screen, a
// refused indirect context).
#include "program_on_x.h"
#include "random_input.h"
#include "server_death.h"
#include "x_probes.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <csignal>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct ServerDeath {
    const char* name;
    WindowManager windowManager;
    int signal;
};

void PrintTo(const ServerDeath& c, std::ostream* out) { *out << c.name; }

const ServerDeath serverDeaths[] = {
    {"killed", WindowManager::none, SIGKILL},
    {"shutDown", WindowManager::none, SIGTERM},
    {"killedUnderOpenbox", WindowManager::openbox, SIGKILL},
    {"shutDownUnderOpenbox", WindowManager::openbox, SIGTERM},
};

class DyingServer : public ProgramOnX, public testing::WithParamInterface<ServerDeath> {};

TEST_P(DyingServer, EndsTheProgramWithinASecondWithOneLineAndStatus1)
{
    XServerOptions options;
    options.windowManager = GetParam().windowManager;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    const pid_t xvfb = serverProcess(x());
    ASSERT_GT(xvfb, 0) << "no process at the other end of the connection";
    outliveServer(x());

    const auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(xvfb, GetParam().signal), 0);
    const std::optional<int> status = program.waitForExit(seconds(5));
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - killed);
    ASSERT_TRUE(status) << "still running 5 s after the server died; killed";
    RecordProperty("exitMilliseconds", std::to_string(took.count()));
    std::printf("server %s: vadrun ended %lld ms later\n", GetParam().name, static_cast<long long>(took.count()));

    EXPECT_LT(took, seconds(1));
    // Neither a signal nor a core dump: the program ends itself.
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 1");
    EXPECT_TRUE(isOneErrorLine(program.errorOutput(), server.display()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DyingServer, testing::ValuesIn(serverDeaths), caseName<ServerDeath>);

// Fixed, so that a failure plays again the same way.
constexpr unsigned inputSeed = 2;
constexpr int inputEventCount = 3000;
// Keys that type Escape's character, 27, without being Escape.
const std::vector<std::vector<KeySym>> escapesLookalikes = {
    {XK_Control_L, XK_bracketleft},
    {XK_Control_R, XK_Shift_L, XK_bracketleft},
    {XK_Control_L, XK_3},
};

class RandomlyUsedProgram : public ProgramOnX {};

// With no window manager, so that none of its bindings takes a key. The
// random input follows the keys that look like Escape to the program. The
// uncovering after it is painted only once every event before has been
// handled.
TEST_F(RandomlyUsedProgram, KeepsRunningWithTheSamePicture)
{
    SCOPED_TRACE("seed " + std::to_string(inputSeed));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    const Image first = waitForScene(500, 500);
    ASSERT_TRUE(showsScene(first, 500, 500));
    const Area placed = clientArea(x(), window);

    for (const std::vector<KeySym>& chord : escapesLookalikes) {
        pressKeys(x(), window, chord);
    }
    ASSERT_TRUE(waitForRepaint(500, 500) && program.running())
        << "a key with Control that types Escape's character ended it";

    RandomInput input(x(), window, inputSeed);
    constexpr int burst = 500;
    for (int sent = 0; sent < inputEventCount; sent += burst) {
        input.send(burst);
        ASSERT_TRUE(program.running()) << "ended within " << sent + burst << " events; its error output:\n"
                                       << program.errorOutput();
    }
    input.releaseAll();
    std::printf("random input: %d events, vadrun still running\n", inputEventCount);

    coverAndExpose(x(), window);
    EXPECT_TRUE(samePicture(first, waitForScene(500, 500)));
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(sameArea(placed, clientArea(x(), window)));
    EXPECT_EQ(program.errorOutput(), "");
}

}  // namespace
