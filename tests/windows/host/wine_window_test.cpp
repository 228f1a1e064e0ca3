// vadrun.exe under Wine on Xvfb with openbox, watched as the Linux window is:
// its picture against vadrun-snapshot's, its title and size, at 96 and 192
// DPI, its pixel format, a resize, the ways it ends and the key that must
// not end it, its sleep between events, a start as Explorer starts it, and
// a start with no display, from Unix and from cmd.
// GoogleTest before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include "gl_visual.h"
#include "png_file.h"
#include "program_on_x.h"
#include "temporary_directory.h"
#include "thread_switches.h"
#include "wait_until.h"
#include "wine_run.h"

#include <GL/glx.h>
#include <X11/keysym.h>

#include <algorithm>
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

// The windowed build's GL child window, which Wine makes inside the window
// with the visual of the pixel format the program set: the one descendant
// whose visual is not the window's own.
Window glChildWindow(Display* display, Window window)
{
    XWindowAttributes outer{};
    XGetWindowAttributes(display, window, &outer);
    std::vector<Window> pending = {window};
    Window found = 0;
    while (!pending.empty()) {
        const Window parent = pending.back();
        pending.pop_back();
        Window root = 0;
        Window grandparent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0) {
            continue;
        }
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.visual != outer.visual) {
                found = children[i];
            }
            pending.push_back(children[i]);
        }
        XFree(children);
    }
    return found;
}

class WineWindow : public ProgramOnX {
public:
    // Every test's screen is the same size, large enough for the window at
    // 200 %.
    static XServerOptions screen(WindowManager manager)
    {
        XServerOptions options;
        options.screen = "1400x1300x24";
        options.windowManager = manager;
        return options;
    }

protected:
    void SetUp() override { ASSERT_TRUE(waitForNoWineDesktop()) << "the last test's Wine desktop still runs"; }

    void launchExe(const std::vector<std::string>& environment = {})
    {
        const WineCommand command = underWine(fromEnvironment("VADRUN_EXE"));
        executable = command.executable;
        launch(command.arguments, environment);
    }

    void startWithWindowManager()
    {
        ASSERT_NE(fromEnvironment("VADRUN_EXE"), "") << "VADRUN_EXE names no vadrun.exe";
        ASSERT_NO_FATAL_FAILURE(startServer(screen(WindowManager::openbox)));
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

// Asked for double buffering, a 16-bit depth and a 4-bit stencil buffer
// (main's display flags); WGL may give more of each, never less.
TEST_F(WineWindow, DrawsThroughADoubleBufferedVisualWithDepthAndStencil)
{
    ASSERT_NO_FATAL_FAILURE(startWithWindowManager());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    const Window gl = glChildWindow(x(), window);
    ASSERT_NE(gl, 0u) << "no child window of its own visual in the window";
    const std::vector<VisualMinimum> asked = {
        {"GLX_USE_GL", GLX_USE_GL, 1},
        {"GLX_RGBA", GLX_RGBA, 1},
        {"GLX_DOUBLEBUFFER", GLX_DOUBLEBUFFER, 1},
        {"GLX_DEPTH_SIZE", GLX_DEPTH_SIZE, 16},
        {"GLX_STENCIL_SIZE", GLX_STENCIL_SIZE, 4},
    };
    EXPECT_EQ(visualShortfalls(x(), gl, asked), "");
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

TEST_F(WineWindow, ControlEscapeLeavesItRunningAndEscapeEndsItWithStatus0)
{
    ASSERT_NO_FATAL_FAILURE(startWithWindowManager());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    // Wine takes keys only once it has made its window the active one, some
    // time after the window manager focused it; a key before that is lost.
    // Control+Escape is pressed for 4 s, several times what that took in
    // every run here, loaded or not, and must not end it.
    const auto controlEscapeFor = seconds(4);
    waitUntil(
        [&] {
            pressKeys(x(), window, {XK_Control_L, XK_Escape});
            std::this_thread::sleep_for(milliseconds(200));
            return !program.running();
        },
        controlEscapeFor);
    ASSERT_TRUE(program.running()) << "Control+Escape ended it; its error output:\n" << program.errorOutput();
    // Then Escape is pressed again until the program ends, which only an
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
    ASSERT_NO_FATAL_FAILURE(startServer(screen(WindowManager::none)));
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

// Each way a person or a script starts it with no display: either build
// from a Unix shell, and `vadrun` typed in cmd, which must find the console
// build and hand its status on.
struct NoDisplayStart {
    const char* name;
    std::vector<std::string> command;  // after wine
};

class WineWithoutDisplay : public testing::TestWithParam<NoDisplayStart> {
protected:
    void SetUp() override { ASSERT_TRUE(waitForNoWineDesktop()) << "the last test's Wine desktop still runs"; }
};

TEST_P(WineWithoutDisplay, PrintsOneErrorLineAndEndsWithStatus1)
{
    ASSERT_NE(fromEnvironment("VADRUN_EXE"), "") << "VADRUN_EXE names no vadrun.exe";
    const WineRun run = runUnderWine("", GetParam().command, seconds(30));
    EXPECT_EQ(run.status, "exited with status 1");
    const std::string& output = run.output;
    // Wine with no X display refuses the window, with a reason that depends
    // on what its server has running; no reason at all must not read as
    // the text of error 0. The C library's text-mode stderr ends the line
    // as Windows does.
    const std::string start = "Error creating the window: ";
    EXPECT_EQ(output.rfind(start, 0), 0u) << output;
    const std::string reason = output.substr(std::min(output.size(), start.size()));
    EXPECT_GT(reason.size(), 2u) << "no reason given:\n" << output;
    for (const char* success : {"Success", "completed successfully"}) {
        EXPECT_EQ(reason.find(success), std::string::npos) << "error 0's text as the reason:\n" << output;
    }
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "not one line:\n" << output;
    EXPECT_EQ(output.find('\r'), output.size() - 2) << "not one Windows line:\n" << output;
}

// The folder's `vadrun`, without extension, as cmd looks it up.
std::string commandName()
{
    const std::string exe = fromEnvironment("VADRUN_EXE");
    return "Z:" + exe.substr(0, exe.rfind('.'));
}

INSTANTIATE_TEST_SUITE_P(Starts, WineWithoutDisplay,
                         testing::Values(NoDisplayStart{"windowed", {fromEnvironment("VADRUN_EXE")}},
                                         NoDisplayStart{"console", {fromEnvironment("VADRUN_CONSOLE_EXE")}},
                                         NoDisplayStart{"fromCmd", {"cmd.exe", "/c", commandName()}}),
                         [](const testing::TestParamInfo<NoDisplayStart>& info) { return info.param.name; });

// Typed in cmd, `vadrun` is the console build: the one cmd and PowerShell
// wait for on Windows, whose status they see. Wine names the window's
// class after the program that made it.
TEST_F(WineWindow, TypedInCmdItIsTheConsoleBuild)
{
    ASSERT_NE(fromEnvironment("VADRUN_EXE"), "") << "VADRUN_EXE names no vadrun.exe";
    ASSERT_NO_FATAL_FAILURE(startServer(screen(WindowManager::none)));
    const WineCommand command = underWine("cmd.exe", {"/c", commandName()});
    executable = command.executable;
    ASSERT_NO_FATAL_FAILURE(launch(command.arguments));
    EXPECT_EQ(classHint(x(), window).instance, "vadrun.com");
}

// Explorer and the Start menu start a program in a new process with no
// console; `start` does the same. A console program would get a console
// window of its own beside the scene: the windowed build gets none.
TEST_F(WineWindow, StartedAsExplorerStartsItOpensNoConsole)
{
    ASSERT_NE(fromEnvironment("VADRUN_EXE"), "") << "VADRUN_EXE names no vadrun.exe";
    ASSERT_NO_FATAL_FAILURE(startServer(screen(WindowManager::openbox)));
    const WineCommand command = underWine("start", {"/wait", "/unix", fromEnvironment("VADRUN_EXE")});
    ASSERT_TRUE(program.start({server.display(), command.arguments, {}, command.executable}));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Window client : clientWindows(x())) {
                if (windowName(x(), client) == "Vadrun" && viewable(x(), client)) {
                    window = client;
                }
            }
            return window != 0;
        },
        seconds(60)))
        << "no window titled Vadrun; the error output:\n" << program.errorOutput();
    expectSnapshotPicture(500, 500);
    // A console is made before the program in it starts; by the picture it
    // has long been shown.
    std::string others;
    for (const Window client : clientWindows(x())) {
        if (client != window) {
            others += "\n  \"" + windowName(x(), client) + "\" of " + classHint(x(), client).instance;
        }
    }
    EXPECT_EQ(others, "") << "windows beside the scene:";
}

// At 200 % (192 DPI) the client area is 1000 x 1000 device pixels, and the
// picture is the snapshot's at that size. The DPI is the prefix's, set for
// this test alone (every window test holds the desktop's lock) and taken
// by a new Wine session on the test's screen, as Windows takes a new scale
// at sign-in. The session wine.start makes has no display, and Wine's
// services then hold a screen of 1024 x 768, to which Wine limits every
// window's height.
class WineWindowAt192Dpi : public WineWindow {
protected:
    static void reg(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {"reg"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        // With no display: its desktop, if any, ends a second after it.
        const WineRun run = runUnderWine("", command);
        ASSERT_EQ(run.status, "exited with status 0") << "reg " << arguments.front() << ": " << run.output;
        ASSERT_TRUE(waitForNoWineDesktop()) << "reg's Wine desktop still runs";
    }
    void TearDown() override
    {
        program.stop();
        reg({"delete", desktopKey, "/v", "LogPixels", "/f"});
        // The next tests get the session wine.start made, before this
        // test's screen goes.
        EXPECT_EQ(restartWineSession(""), "");
    }
    static constexpr const char* desktopKey = R"(HKCU\Control Panel\Desktop)";
};

TEST_F(WineWindowAt192Dpi, ShowsTheSnapshotsPictureAt1000By1000)
{
    ASSERT_NO_FATAL_FAILURE(reg({"add", desktopKey, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "192", "/f"}));
    ASSERT_NO_FATAL_FAILURE(startServer(screen(WindowManager::openbox)));
    ASSERT_EQ(restartWineSession(server.display()), "");
    ASSERT_NO_FATAL_FAILURE(launchExe());
    const Area client = clientArea(x(), window);
    EXPECT_EQ(client.width, 1000);
    EXPECT_EQ(client.height, 1000);
    expectSnapshotPicture(1000, 1000);
}

}  // namespace
