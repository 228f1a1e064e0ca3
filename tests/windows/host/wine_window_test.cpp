// vadrun.exe under Wine on Xvfb with openbox, watched as the Linux window is:
// its picture against vadrun-snapshot's, its title and size, a resize, the
// two ways it ends, its sleep between events, and a start with no display.
#include "png_file.h"
#include "program_on_x.h"
#include "temporary_directory.h"
#include "thread_switches.h"
#include "wait_until.h"
#include "wine_run.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Wine draws the WGL window through this machine's Mesa, the renderer
// vadrun-snapshot draws with: the same frame into an 8-bit RGB buffer gives
// the same pixels, so any difference at all is a fault.
constexpr int channelTolerance = 0;

// Long enough that a timer of a second or two shows several times.
constexpr auto quietPeriod = seconds(5);
constexpr auto settleGap = milliseconds(500);
constexpr auto settleTimeout = seconds(10);

Image snapshotPicture(int width, int height)
{
    const TemporaryDirectory directory("wine-golden");
    const std::string file = directory.path() + "/snapshot.png";
    Program snapshot;
    EXPECT_TRUE(snapshot.start({"", {file, std::to_string(width), std::to_string(height)}, {}, VADRUN_SNAPSHOT}));
    const std::optional<int> status = snapshot.waitForExit(seconds(30));
    EXPECT_TRUE(status && describeWaitStatus(*status) == "exited with status 0") << snapshot.errorOutput();
    return readPng(file);
}

class WineWindow : public ProgramOnX {
protected:
    void launchExe(const std::vector<std::string>& environment = {})
    {
        const WineCommand command = underWine(fromEnvironment("VADRUN_EXE"));
        executable = command.executable;
        launch(command.arguments, environment);
    }

    void startWithWindowManager()
    {
        ASSERT_NE(fromEnvironment("VADRUN_EXE"), "") << "VADRUN_EXE names no vadrun.exe";
        XServerOptions options;
        options.windowManager = WindowManager::openbox;
        ASSERT_NO_FATAL_FAILURE(startServer(options));
        ASSERT_NO_FATAL_FAILURE(launchExe());
    }

    void expectSnapshotPicture(int width, int height)
    {
        const Image screen = waitForScene(width, height);
        ASSERT_TRUE(showsScene(screen, width, height));
        EXPECT_TRUE(samePicture(snapshotPicture(width, height), screen, channelTolerance))
            << "expected: the snapshot, seen: the window at " << width << " x " << height;
    }
};

TEST_F(WineWindow, ShowsTheSnapshotsPictureTitledVadrun)
{
    ASSERT_NO_FATAL_FAILURE(startWithWindowManager());
    EXPECT_EQ(windowName(x(), window), "Vadrun");
    const Area client = clientArea(x(), window);
    EXPECT_EQ(client.width, 500);
    EXPECT_EQ(client.height, 500);
    expectSnapshotPicture(500, 500);
}

TEST_F(WineWindow, ShowsTheSnapshotsPictureAfterEachResize)
{
    ASSERT_NO_FATAL_FAILURE(startWithWindowManager());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{640, 480}, Size{300, 400}}) {
        resizeWindow(x(), window, size.width, size.height);
        expectSnapshotPicture(size.width, size.height);
    }
}

TEST_F(WineWindow, EscapeEndsItWithStatus0)
{
    ASSERT_NO_FATAL_FAILURE(startWithWindowManager());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    // Wine takes keys only once it has made its window the active one, some
    // time after the window manager focused it; a key before that is lost.
    // So Escape is pressed again until the program ends, which only an
    // Escape that reached it does.
    waitUntil(
        [&] {
            pressKeys(x(), window, {XK_Escape});
            std::this_thread::sleep_for(milliseconds(200));
            return !program.running();
        },
        seconds(10));
    expectCleanExit();
}

TEST_F(WineWindow, WindowManagersCloseEndsItWithStatus0)
{
    ASSERT_NO_FATAL_FAILURE(startWithWindowManager());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    askWindowManagerToClose(x(), window);
    expectCleanExit();
}

// The program's own process, found by its window's _NET_WM_PID; Wine's
// server ticks on its own and is not the program.
TEST_F(WineWindow, ItsProcessSleepsWhileNothingHappens)
{
    // No window manager: it would send events of its own.
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launchExe());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    pid_t pid = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Window owned = windowOfProcess(x(), program.pid());
            pid = owned == window ? program.pid() : 0;
            return pid != 0;
        },
        seconds(5)))
        << "the window's _NET_WM_PID is not the process started";

    Switches before = contextSwitches(pid);
    waitUntil(
        [&] {
            std::this_thread::sleep_for(settleGap);
            const Switches now = contextSwitches(pid);
            const bool settled = sameCounts(before, now);
            before = now;
            return settled;
        },
        settleTimeout);
    std::this_thread::sleep_for(quietPeriod);
    const Switches after = contextSwitches(pid);
    ASSERT_TRUE(program.running()) << "the program ended; its error output:\n" << program.errorOutput();
    EXPECT_TRUE(sameCounts(before, after)) << "with nothing happening for " << quietPeriod.count()
                                           << " s, the program's " << after.size()
                                           << " threads woke:" << describeWakeUps(before, after);
}

TEST(WineWithoutDisplay, PrintsOneErrorLineAndEndsWithStatus1)
{
    Program program;
    const WineCommand command = underWine(fromEnvironment("VADRUN_EXE"));
    ASSERT_TRUE(program.start({"", command.arguments, {}, command.executable}));
    const std::optional<int> status = program.waitForExit(seconds(30));
    ASSERT_TRUE(status) << "still running 30 s later; killed";
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 1");
    const std::string output = program.errorOutput();
    // Wine with no X display refuses the window, with a reason that depends
    // on what its server has running. The C library's text-mode stderr ends
    // the line as Windows does.
    const std::string start = "Error creating the window: ";
    EXPECT_EQ(output.rfind(start, 0), 0u) << output;
    EXPECT_GT(output.size(), start.size() + 2) << "no reason given:\n" << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "not one line:\n" << output;
    EXPECT_EQ(output.find('\r'), output.size() - 2) << "not one Windows line:\n" << output;
}

}  // namespace
