// vadrun on headless Wayland compositors that the tests start themselves:
// its picture against vadrun-snapshot at scale 1, after a resize and at
// scale 2; its frames and its sleep; its endings; which window system it
// picks; and what it tells the compositor about itself.
#include "compositor.h"
#include "png_file.h"
#include "preload.h"
#include "program.h"
#include "program_on_x.h"
#include "shared_record.h"
#include "swap_record.h"
#include "temporary_directory.h"
#include "thread_switches.h"
#include "wait_until.h"
#include "x_probes.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Exact, as on X11: the same llvmpipe draws the same frame into an 8-bit
// RGB buffer of the device size, and both compositors copy it unscaled.
constexpr int channelTolerance = 0;
// A frame and the compositor's copy of it take well under a second on two
// loaded cores; the waits end as soon as the thing waited for is seen.
constexpr auto frameTimeout = seconds(20);
constexpr auto quietPeriod = seconds(5);

const char* kindName(CompositorKind kind)
{
    return kind == CompositorKind::sway ? "sway" : "weston";
}

class OnWayland : public testing::Test {
protected:
    // Most cases here need sway; where it cannot run, none is tried.
    void SetUp() override
    {
        const std::string why = compositor.whySwayCannotRun();
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    void startCompositor(const CompositorOptions& options)
    {
        ASSERT_TRUE(compositor.start(options));
    }

    // vadrun on the compositor with its swaps counted; waits for its first.
    void launch(const std::vector<std::string>& extra = {})
    {
        ASSERT_EQ(swaps.open(TEST_SCRATCH_DIRECTORY), "");
        std::vector<std::string> environment = compositor.clientEnvironment();
        environment.push_back(swaps.assignment(swapRecordVariable));
        environment.insert(environment.end(), extra.begin(), extra.end());
        environment = preloading({SWAP_COUNTER}, environment);
        ASSERT_TRUE(program.start({"", {}, environment}));
        ASSERT_TRUE(waitForFrames(1)) << "no frame within " << frameTimeout.count() << " s; its error output:\n"
                                      << program.errorOutput();
    }

    [[nodiscard]] std::uint64_t frames() const { return swaps.get()->swaps.load(); }

    bool waitForFrames(std::uint64_t count)
    {
        return waitUntil([&] { return frames() >= count || !program.running(); }, frameTimeout) &&
               frames() >= count;
    }

    // Frames drawn once the program has had time to draw more than asked.
    std::uint64_t framesAfterSettling()
    {
        std::this_thread::sleep_for(milliseconds(500));
        return frames();
    }

    // Resizes vadrun's floating window on sway and puts it back at (0, 0).
    void swayResize(int width, int height)
    {
        const std::string size = std::to_string(width) + " " + std::to_string(height);
        ASSERT_TRUE(compositor.sway({"[app_id=vadrun] resize set " + size + ", move position 0 0"}))
            << compositor.lastFailure();
    }

    std::string swayTree()
    {
        const std::optional<std::string> tree = compositor.sway({"-t", "get_tree"});
        return tree ? *tree : "";
    }

    Compositor compositor;
    Program program;
    SharedRecord<SwapRecord> swaps;
};

Image snapshotPicture(int width, int height)
{
    const TemporaryDirectory directory("wayland-snapshot");
    const std::string file = directory.path() + "/snapshot.png";
    Program snapshot;
    if (!snapshot.start({"", {file, std::to_string(width), std::to_string(height)}, {}, VADRUN_SNAPSHOT})) {
        return {};
    }
    const std::optional<int> status = snapshot.waitForExit(seconds(20));
    return status && describeWaitStatus(*status) == "exited with status 0" ? readPng(file) : Image{};
}

struct PictureCase {
    const char* name;
    CompositorKind kind;
    int scale;
    int width;  // logical; 500 x 500 is the window's first size
    int height;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

// weston has no command that resizes a window.
const PictureCase pictureCases[] = {
    {"sway_scale1", CompositorKind::sway, 1, 500, 500},
    {"sway_resized", CompositorKind::sway, 1, 640, 480},
    {"sway_scale2", CompositorKind::sway, 2, 500, 500},
    {"weston_scale1", CompositorKind::weston, 1, 500, 500},
    {"weston_scale2", CompositorKind::weston, 2, 500, 500},
};

// Where weston placed the window: the one place in the screenshot where
// the picture's corners and middle are, if the whole picture is there.
testing::AssertionResult showsPicture(const Image& screen, const Image& expected)
{
    const int width = expected.width;
    const int height = expected.height;
    const auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    for (int y = 0; y + height <= screen.height; ++y) {
        for (int x = 0; x + width <= screen.width; ++x) {
            if (!same(screen.at(x, y), expected.at(0, 0)) ||
                !same(screen.at(x + width - 1, y + height - 1), expected.at(width - 1, height - 1)) ||
                !same(screen.at(x + width / 2, y + height / 2), expected.at(width / 2, height / 2))) {
                continue;
            }
            Image window;
            window.width = width;
            window.height = height;
            for (int row = 0; row < height; ++row) {
                const auto start = screen.rgb.begin() + 3 * (static_cast<std::ptrdiff_t>(y + row) * screen.width + x);
                window.rgb.insert(window.rgb.end(), start, start + 3 * static_cast<std::ptrdiff_t>(width));
            }
            if (samePicture(expected, window, channelTolerance)) {
                return testing::AssertionSuccess();
            }
        }
    }
    return testing::AssertionFailure() << "no " << width << " x " << height
                                       << " part of the screen equals the snapshot";
}

class WaylandPicture : public OnWayland, public testing::WithParamInterface<PictureCase> {};

// At scale 2 the window stays 500 x 500 on the screen and is drawn at
// 1000 x 1000 device pixels, as sharp as vadrun-snapshot at that size.
TEST_P(WaylandPicture, EqualsTheSnapshotAtTheDeviceSize)
{
    const PictureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startCompositor({c.kind, c.scale}));
    ASSERT_NO_FATAL_FAILURE(launch());
    if (c.width != 500 || c.height != 500) {
        ASSERT_NO_FATAL_FAILURE(swayResize(c.width, c.height));
        ASSERT_TRUE(waitForFrames(2)) << "no frame for the new size";
    }
    const Image expected = snapshotPicture(c.width * c.scale, c.height * c.scale);
    ASSERT_EQ(expected.width, c.width * c.scale) << "vadrun-snapshot failed";
    // The compositor shows a frame a little after the swap that sent it.
    Image seen;
    const auto shown = [&] {
        seen = compositor.screenshot(c.width, c.height);
        return c.kind == CompositorKind::sway ? samePicture(expected, seen, channelTolerance)
                                              : showsPicture(seen, expected);
    };
    waitUntil([&] { return static_cast<bool>(shown()); }, seconds(10));
    const testing::AssertionResult same = shown();
    const std::string saved = std::string(FAILED_PICTURE_DIRECTORY) + "/" + c.name + ".png";
    EXPECT_TRUE(same) << "expected: the snapshot, seen: the screen, saved as "
                      << (!same && savePng(seen, saved) ? saved : "nothing");
}

INSTANTIATE_TEST_SUITE_P(Cases, WaylandPicture, testing::ValuesIn(pictureCases), caseName<PictureCase>);

class WaylandFrames : public OnWayland {};

// One frame at the start, one per new size, one per new scale, and none
// for what changes neither (a configure of the same size, a move).
TEST_F(WaylandFrames, OnePerSizeOrScale)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({CompositorKind::sway, 1}));
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(framesAfterSettling(), 1U) << "at the start";
    ASSERT_NO_FATAL_FAILURE(swayResize(640, 480));
    ASSERT_TRUE(waitForFrames(2));
    EXPECT_EQ(framesAfterSettling(), 2U) << "after one resize";
    ASSERT_TRUE(compositor.sway({"[app_id=vadrun] move position 10 10"}));
    EXPECT_EQ(framesAfterSettling(), 2U) << "after a move";
    ASSERT_TRUE(compositor.sway({"output HEADLESS-1 scale 2"}));
    ASSERT_TRUE(waitForFrames(3));
    EXPECT_EQ(framesAfterSettling(), 3U) << "after the scale changed";
}

struct StartCase {
    const char* name;
    CompositorKind kind;
    int scale;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

const StartCase startCases[] = {
    {"sway_scale1", CompositorKind::sway, 1},
    {"sway_scale2", CompositorKind::sway, 2},
    {"weston_scale1", CompositorKind::weston, 1},
    {"weston_scale2", CompositorKind::weston, 2},
};

class WaylandFirstFrame : public OnWayland, public testing::WithParamInterface<StartCase> {};

// One frame for the configures that come as the window is shown (the first,
// then those for focus), and on an output of scale 2 it is already the
// sharp one: the scale is known before the window is first shown.
TEST_P(WaylandFirstFrame, IsTheOnlyOne)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({GetParam().kind, GetParam().scale}));
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(framesAfterSettling(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaylandFirstFrame, testing::ValuesIn(startCases), caseName<StartCase>);

bool allAsleep(const Switches& threads)
{
    return !threads.empty() && std::all_of(threads.begin(), threads.end(),
                                           [](const auto& thread) { return thread.second.state == 'S'; });
}

class WaylandIdle : public OnWayland, public testing::WithParamInterface<CompositorKind> {};

// As on X11: once the first frame is out, no thread of the program wakes
// (an exact count of the kernel's), it uses no CPU time and draws nothing.
TEST_P(WaylandIdle, NoWakeUpNoTickNoFrame)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({GetParam(), 1}));
    ASSERT_NO_FATAL_FAILURE(launch());
    Switches before = contextSwitches(program.pid());
    waitUntil(
        [&] {
            std::this_thread::sleep_for(milliseconds(500));
            const Switches now = contextSwitches(program.pid());
            const bool settled = allAsleep(before) && allAsleep(now) && sameCounts(before, now);
            before = now;
            return settled;
        },
        seconds(10));
    const auto cpuBefore = program.cpuTime();
    const std::uint64_t framesBefore = frames();
    std::this_thread::sleep_for(quietPeriod);
    const Switches after = contextSwitches(program.pid());
    ASSERT_TRUE(program.running()) << program.errorOutput();
    EXPECT_TRUE(sameCounts(before, after)) << "threads woke:" << describeWakeUps(before, after);
    EXPECT_EQ(program.cpuTime().count(), cpuBefore.count()) << "CPU time (ms) while idle";
    EXPECT_EQ(frames(), framesBefore) << "frames while idle";
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandIdle, testing::Values(CompositorKind::sway, CompositorKind::weston),
                         [](const testing::TestParamInfo<CompositorKind>& info) { return kindName(info.param); });

class WaylandEnding : public OnWayland {};

TEST_F(WaylandEnding, EscapeEndsWithStatus0)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({CompositorKind::sway, 1}));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(compositor.run({WTYPE_PATH, "-k", "Escape"})) << compositor.lastFailure();
    const std::optional<int> status = program.waitForExit(seconds(10));
    ASSERT_TRUE(status) << "still running 10 s after Escape";
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 0");
    EXPECT_EQ(program.errorOutput(), "");
}

// Control with Escape is not Escape; Escape after it still is.
TEST_F(WaylandEnding, ControlEscapeIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({CompositorKind::sway, 1}));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(compositor.run({WTYPE_PATH, "-M", "ctrl", "-k", "Escape", "-m", "ctrl"})) << compositor.lastFailure();
    std::this_thread::sleep_for(seconds(1));
    ASSERT_TRUE(program.running()) << "Control+Escape ended it: " << program.errorOutput();
    ASSERT_TRUE(compositor.run({WTYPE_PATH, "-k", "Escape"})) << compositor.lastFailure();
    const std::optional<int> status = program.waitForExit(seconds(10));
    ASSERT_TRUE(status) << "still running 10 s after Escape";
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 0");
}

// sway's kill asks the window to close (xdg_toplevel.close), as a click on
// a frame's close button does.
TEST_F(WaylandEnding, CompositorsCloseEndsWithStatus0)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({CompositorKind::sway, 1}));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(compositor.sway({"[app_id=vadrun] kill"})) << compositor.lastFailure();
    const std::optional<int> status = program.waitForExit(seconds(10));
    ASSERT_TRUE(status) << "still running 10 s after the close";
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 0");
    EXPECT_EQ(program.errorOutput(), "");
}

class WaylandCompositorDeath : public OnWayland, public testing::WithParamInterface<CompositorKind> {};

TEST_P(WaylandCompositorDeath, GivesOneErrorLineAndStatus1)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({GetParam(), 1}));
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::string socket = compositor.clientEnvironment()[0].substr(std::string("WAYLAND_DISPLAY=").size());
    compositor.kill();
    const std::optional<int> status = program.waitForExit(seconds(10));
    ASSERT_TRUE(status) << "still running 10 s after the compositor died";
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 1");
    EXPECT_TRUE(isOneErrorLine(program.errorOutput(), socket));
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandCompositorDeath,
                         testing::Values(CompositorKind::sway, CompositorKind::weston),
                         [](const testing::TestParamInfo<CompositorKind>& info) { return kindName(info.param); });

// What the compositor is told: the title, the app_id of the desktop entry,
// and decorations: sway offers its own (xdg-decoration), weston does not, so
// there libdecor draws the frame in subsurfaces of its own. The protocol
// as the program sent it comes from libwayland's WAYLAND_DEBUG.
TEST_F(OnWayland, NamesItselfAndAsksForDecorationsOnSway)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({CompositorKind::sway, 1}));
    ASSERT_NO_FATAL_FAILURE(launch({"WAYLAND_DEBUG=client"}));
    const std::string window = swayWindowOf(swayTree(), "vadrun");
    ASSERT_NE(window, "") << "no window with the app_id vadrun";
    EXPECT_NE(window.find("\"name\": \"Vadrun\""), std::string::npos) << window;
    EXPECT_NE(window.find("\"shell\": \"xdg_shell\""), std::string::npos) << window;
    const std::string protocol = program.errorOutput();
    EXPECT_NE(protocol.find(".get_toplevel_decoration("), std::string::npos) << "no xdg-decoration asked for";
    EXPECT_NE(protocol.find("zxdg_toplevel_decoration_v1@"), std::string::npos);
}

TEST_F(OnWayland, DrawsItsOwnFrameOnWeston)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor({CompositorKind::weston, 1}));
    ASSERT_NO_FATAL_FAILURE(launch({"WAYLAND_DEBUG=client"}));
    const std::string protocol = program.errorOutput();
    EXPECT_NE(protocol.find(".set_title(\"Vadrun\")"), std::string::npos);
    EXPECT_NE(protocol.find(".set_app_id(\"vadrun\")"), std::string::npos);
    EXPECT_NE(protocol.find(".get_subsurface("), std::string::npos) << "libdecor drew no frame";
}

// Wayland when WAYLAND_DISPLAY names a compositor that answers, X11
// otherwise; with neither, one line naming both.
struct ChoiceCase {
    const char* name;
    bool goodWayland;  // WAYLAND_DISPLAY names the running compositor
    bool badWayland;   // it names no compositor
    bool runtimeFolder;  // XDG_RUNTIME_DIR is the compositor's
    bool x11;          // DISPLAY names the running Xvfb
    const char* expected;  // "wayland", "x11" or the start of the error line
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

const ChoiceCase choiceCases[] = {
    {"WaylandAndX11", true, false, true, true, "wayland"},
    {"WaylandAlone", true, false, true, false, "wayland"},
    {"X11Alone", false, false, true, true, "x11"},
    {"NoCompositorThenX11", false, true, true, true, "x11"},
    {"NoRuntimeFolderThenX11", true, false, false, true, "x11"},
    {"NoCompositorNoX11", false, true, true, false,
     R"(Error connecting to the Wayland compositor "wayland-none" (No such file or directory), then to the X server)"},
    {"NoRuntimeFolderNoX11", true, false, false, false,
     R"(Error connecting to the Wayland compositor "wayland-1" (XDG_RUNTIME_DIR is not set), then to the X server)"},
};

class WindowSystemChoice : public OnWayland, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(WindowSystemChoice, FollowsTheEnvironment)
{
    const ChoiceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startCompositor({CompositorKind::sway, 1}));
    XServer server;
    ASSERT_TRUE(server.start());
    // Empty, XDG_RUNTIME_DIR counts as unset (the test's own might be set).
    std::vector<std::string> environment = {c.runtimeFolder ? compositor.clientEnvironment()[1] : "XDG_RUNTIME_DIR="};
    if (c.goodWayland) {
        environment.push_back(compositor.clientEnvironment()[0]);
    } else if (c.badWayland) {
        environment.emplace_back("WAYLAND_DISPLAY=wayland-none");
    }
    ASSERT_TRUE(program.start({c.x11 ? server.display() : "", {}, environment}));
    if (std::string(c.expected).rfind("Error", 0) == 0) {
        const std::optional<int> status = program.waitForExit(seconds(10));
        ASSERT_TRUE(status);
        EXPECT_EQ(describeWaitStatus(*status), "exited with status 1");
        const std::string error = program.errorOutput();
        EXPECT_EQ(error.rfind(c.expected, 0), 0U) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "not one line:\n" << error;
        return;
    }
    bool onX = false;
    bool onWayland = false;
    waitUntil(
        [&] {
            onX = windowOfProcess(server.connection(), program.pid()) != 0;
            onWayland = !swayWindowOf(swayTree(), "vadrun").empty();
            return onX || onWayland || !program.running();
        },
        frameTimeout);
    ASSERT_TRUE(program.running()) << program.errorOutput();
    EXPECT_FALSE(onX && onWayland) << "a window on both";
    EXPECT_EQ(onWayland ? "wayland" : onX ? "x11" : "neither", std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowSystemChoice, testing::ValuesIn(choiceCases), caseName<ChoiceCase>);

}  // namespace
