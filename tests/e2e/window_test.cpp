// The window as the X server and a window manager see it: its title, what
// it tells taskbars about itself, its size and place, and the scene it
// shows, first and after being uncovered or resized.
#include "png_file.h"
#include "preload.h"
#include "program_on_x.h"
#include "request_record.h"
#include "shared_record.h"
#include "swap_record.h"
#include "x_probes.h"

#include <gtest/gtest.h>

#include <X11/Xproto.h>

#include <algorithm>

#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef ICON_DIRECTORY
#error "ICON_DIRECTORY names the folder of the desktop icons"
#endif

namespace {

struct Setting {
    const char* name;
    WindowManager windowManager;
};

void PrintTo(const Setting& c, std::ostream* out) { *out << c.name; }

const Setting settings[] = {
    {"noWindowManager", WindowManager::none},
    {"openbox", WindowManager::openbox},
};

class OpenedWindow : public ProgramOnX, public testing::WithParamInterface<Setting> {
protected:
    void SetUp() override
    {
        XServerOptions options;
        options.windowManager = GetParam().windowManager;
        ASSERT_NO_FATAL_FAILURE(startServer(options));
        ASSERT_NO_FATAL_FAILURE(launch());
    }
};

TEST_P(OpenedWindow, IsTheOnlyWindowAndTitledVadrun)
{
    const std::vector<Window> windows = clientWindows(x());
    ASSERT_EQ(windows.size(), 1U);
    EXPECT_EQ(windowName(x(), windows[0]), "Vadrun");
}

// WM_CLASS, the UTF-8 name and the owner's pid, which taskbars and window
// managers read. They are set as the window opens; once it has painted the
// scene they must all be there.
TEST_P(OpenedWindow, TellsTheDesktopItsClassNameAndProcess)
{
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));

    const ClassHint hint = classHint(x(), window);
    EXPECT_TRUE(hint.present) << "no WM_CLASS";
    EXPECT_EQ(hint.instance, "vadrun");
    EXPECT_EQ(hint.windowClass, "Vadrun");

    const WindowProperty name = windowProperty(x(), window, "_NET_WM_NAME");
    EXPECT_EQ(name.type, "UTF8_STRING");
    EXPECT_EQ(name.format, 8);
    EXPECT_EQ(name.bytes, "Vadrun");

    const WindowProperty pid = windowProperty(x(), window, "_NET_WM_PID");
    EXPECT_EQ(pid.type, "CARDINAL");
    EXPECT_EQ(pid.format, 32);
    EXPECT_EQ(pid.numbers, std::vector<unsigned long>{static_cast<unsigned long>(program.pid())});
}

// Whether the pixels of an icon in _NET_WM_ICON, from item at on, are those
// of the icon file of that size.
testing::AssertionResult isIconFile(const std::vector<unsigned long>& items, std::size_t at, int size)
{
    const std::string path = ICON_DIRECTORY "/vadrun-" + std::to_string(size) + ".png";
    const ArgbImage expected = readPngArgb(path);
    if (expected.width != size || expected.height != size) {
        return testing::AssertionFailure() << "no " << size << " x " << size << " icon in " << path;
    }
    int wrong = 0;
    std::ostringstream first;
    for (std::size_t i = 0; i < expected.argb.size(); ++i) {
        if (items[at + i] != expected.argb[i] && wrong++ == 0) {
            first << std::hex << "first at (" << std::dec << i % size << ", " << i / size << "): expected 0x"
                  << std::hex << expected.argb[i] << ", seen 0x" << items[at + i];
        }
    }
    if (wrong != 0) {
        return testing::AssertionFailure() << wrong << " pixels of the " << size << " x " << size
                                           << " icon differ from " << path << "; " << first.str();
    }
    return testing::AssertionSuccess();
}

// _NET_WM_ICON holds, one after another, each size's width, height and ARGB
// pixels: title bars and taskbars show it. The window carries the desktop
// entry's icon at 16, 32, 48 and 64 pixels, pixel for pixel.
TEST_P(OpenedWindow, CarriesTheDesktopIcon)
{
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));

    const WindowProperty icon = windowProperty(x(), window, "_NET_WM_ICON");
    EXPECT_EQ(icon.type, "CARDINAL");
    ASSERT_EQ(icon.format, 32) << "no _NET_WM_ICON";
    std::vector<std::pair<unsigned long, unsigned long>> sizes;
    std::size_t at = 0;
    while (at + 2 <= icon.numbers.size()) {
        const unsigned long width = icon.numbers[at];
        const unsigned long height = icon.numbers[at + 1];
        at += 2;
        sizes.emplace_back(width, height);
        ASSERT_LE(width * height, icon.numbers.size() - at) << width << " x " << height << " icon cut short";
        if (width == height) {
            EXPECT_TRUE(isIconFile(icon.numbers, at, static_cast<int>(width)));
        }
        at += width * height;
    }
    EXPECT_EQ(at, icon.numbers.size()) << "items left over after the last icon";
    const std::vector<std::pair<unsigned long, unsigned long>> expectedSizes = {{16, 16}, {32, 32}, {48, 48}, {64, 64}};
    EXPECT_EQ(sizes, expectedSizes);
}

TEST_P(OpenedWindow, HasA500By500ClientArea)
{
    const Area client = clientArea(x(), window);
    EXPECT_EQ(client.width, 500);
    EXPECT_EQ(client.height, 500);
}

TEST_P(OpenedWindow, HasItsOuterCornerAt100And100)
{
    const Area outer = outerArea(x(), window);
    EXPECT_EQ(outer.x, 100);
    EXPECT_EQ(outer.y, 100);

    const Area client = clientArea(x(), window);
    const FrameExtents frame = frameExtents(x(), window);
    if (GetParam().windowManager != WindowManager::none) {
        ASSERT_TRUE(frame.present) << "openbox set no _NET_FRAME_EXTENTS";
        EXPECT_GT(frame.top, 0) << "no title bar";
        EXPECT_EQ(client.x - frame.left, 100);
        EXPECT_EQ(client.y - frame.top, 100);
    } else {
        EXPECT_EQ(client.x, 100);
        EXPECT_EQ(client.y, 100);
    }
}

// The scene is right on the first paint only if the view was set up for the
// client size before it.
TEST_P(OpenedWindow, ShowsTheScene)
{
    EXPECT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
}

TEST_P(OpenedWindow, PaintsTheSceneAgainWhenUncovered)
{
    const Image first = waitForScene(500, 500);
    ASSERT_TRUE(showsScene(first, 500, 500));
    coverAndExpose(x(), window);
    const Image again = waitForScene(500, 500);
    EXPECT_TRUE(showsScene(again, 500, 500));
    EXPECT_TRUE(samePicture(first, again));
}

INSTANTIATE_TEST_SUITE_P(Settings, OpenedWindow, testing::ValuesIn(settings), caseName<Setting>);

// Managers that resize the window as they map it, before its first paint:
// i3 tiles it to fill the screen, the stand-in makes it 800 x 600. The slow
// stand-in takes the screen 2 s after it names itself, so the harness must
// wait until it manages windows.
const Setting resizingManagers[] = {
    {"i3", WindowManager::i3},
    {"standIn", WindowManager::standIn},
    {"slowStandIn", WindowManager::slowStandIn},
};

using ManagedWindow = OpenedWindow;

// The first paint is the only one: nothing here sends an Expose, and no
// event comes after it that would paint again.
TEST_P(ManagedWindow, FirstPaintShowsTheSceneAtTheManagedSize)
{
    const Area client = clientArea(x(), window);
    EXPECT_FALSE(client.width == 500 && client.height == 500) << "the window manager did not resize the window";
    EXPECT_TRUE(showsScene(waitForScene(client.width, client.height), client.width, client.height));
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagedWindow, testing::ValuesIn(resizingManagers), caseName<Setting>);

// A manager reads a window's identity once, at its MapRequest, to match
// its rules; the stand-in writes down what it read there.
using IdentifiedWindow = OpenedWindow;

TEST_P(IdentifiedWindow, CarriesItsIdentityAtTheMapRequest)
{
    std::ostringstream expected;
    expected << "MapRequest 0x" << std::hex << window << std::dec
             << " WM_CLASS=vadrun,Vadrun _NET_WM_NAME=Vadrun _NET_WM_PID=" << program.pid() << "\n";
    const std::string seen = server.windowManagerOutput();
    EXPECT_NE(seen.find(expected.str()), std::string::npos) << "expected the line\n"
                                                             << expected.str() << "the manager wrote:\n"
                                                             << seen;
}

// A manager that grabs the server at the MapRequest reads only what the
// server applied before the map; so the identity must reach the server
// ahead of the map, not merely in the same buffer.
class IdentityOrder : public ProgramOnX, public testing::WithParamInterface<Setting> {};

TEST_P(IdentityOrder, ReachesTheServerBeforeTheMap)
{
    XServerOptions options;
    options.windowManager = GetParam().windowManager;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    RequestRecord record;
    ASSERT_EQ(record.start(server.display()), "");
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::vector<RecordedRequest> requests = record.stop();

    std::vector<std::string> setBeforeTheMap;
    bool mapped = false;
    for (const RecordedRequest& request : requests) {
        if (request.window != window) {
            continue;
        }
        if (request.opcode == X_MapWindow) {
            mapped = true;
            break;
        }
        char* name = XGetAtomName(x(), request.property);
        setBeforeTheMap.emplace_back(name != nullptr ? name : "");
        XFree(name);
    }
    EXPECT_TRUE(mapped) << "no map of the window recorded";
    for (const char* property : {"WM_CLASS", "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_ICON"}) {
        EXPECT_NE(std::find(setBeforeTheMap.begin(), setBeforeTheMap.end(), property), setBeforeTheMap.end())
            << property << " was not set before the window was mapped";
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, IdentityOrder, testing::ValuesIn(settings), caseName<Setting>);

#ifndef SWAP_COUNTER
#error "SWAP_COUNTER names the library that counts a program's buffer swaps"
#endif

struct Size {
    int width;
    int height;
};

struct FrameCount {
    const char* name;
    WindowManager windowManager;
    std::vector<Size> resizes;  // after the first paint, one after another
    std::uint64_t framesDrawnAgain;
};

void PrintTo(const FrameCount& c, std::ostream* out) { *out << c.name; }

// The first paint draws one frame; the program draws it once more, with no
// event between, only when the window was resized before it (the driver
// takes a new size only at a swap). Every later paint, at whatever size,
// draws once. How many frames the window's events bring depends on how they
// are batched, so that total is not counted.
const FrameCount frameCounts[] = {
    {"noWindowManager", WindowManager::none, {}, 0},
    {"standIn", WindowManager::standIn, {}, 1},
    {"noWindowManagerResized", WindowManager::none, {{800, 400}, {400, 800}}, 0},
    {"standInResized", WindowManager::standIn, {{640, 480}}, 1},
};

class CountedFrames : public ProgramOnX, public testing::WithParamInterface<FrameCount> {};

// Counted over the whole run, up to its end, so the count is final and no
// wait decides it.
TEST_P(CountedFrames, DrawsOnceMoreOnlyWhenResizedBeforeTheFirstFrame)
{
    SharedRecord<SwapRecord> record;
    ASSERT_EQ(record.open(SWAP_RECORD_DIRECTORY), "");

    XServerOptions options;
    options.windowManager = GetParam().windowManager;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    ASSERT_NO_FATAL_FAILURE(launch({}, preloading({SWAP_COUNTER}, {record.assignment(swapRecordVariable)})));
    const Area client = clientArea(x(), window);
    EXPECT_TRUE(showsScene(waitForScene(client.width, client.height), client.width, client.height));
    for (const Size& size : GetParam().resizes) {
        resizeWindow(x(), window, size.width, size.height);
        EXPECT_TRUE(showsScene(waitForScene(size.width, size.height), size.width, size.height))
            << "at " << size.width << " x " << size.height;
    }
    sendDeleteWindow(x(), window);
    expectCleanExit();

    const SwapRecord& counted = *record.get();
    EXPECT_GE(counted.swaps.load(), 1U) << "frames drawn from start to close";
    EXPECT_EQ(counted.swapsWithoutEvent.load(), GetParam().framesDrawnAgain)
        << "frames drawn straight after another, with no event between";
}

INSTANTIATE_TEST_SUITE_P(Managers, CountedFrames, testing::ValuesIn(frameCounts), caseName<FrameCount>);

INSTANTIATE_TEST_SUITE_P(Managers, IdentifiedWindow, testing::ValuesIn(resizingManagers + 1, std::end(resizingManagers)),
                         caseName<Setting>);

struct Resizes {
    const char* name;
    std::vector<Size> sizes;  // one after another
};

void PrintTo(const Resizes& c, std::ostream* out) { *out << c.name; }

const Resizes resizes[] = {
    {"wide", {{800, 400}}},
    {"tall", {{400, 800}}},
    {"smaller", {{300, 300}}},
    {"tinyThenWide", {{1, 1}, {800, 400}}},
    {"manyInARow", {{600, 500}, {500, 600}, {700, 350}, {250, 500}}},
};

class ResizedWindow : public ProgramOnX, public testing::WithParamInterface<Resizes> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(launch());
    }
};

// Without a window manager the resize takes effect at once. Every size
// shows the whole scene with the vertical field of view kept, neither
// stretched nor left over from an earlier size, and going back to 500 x 500
// gives the first picture again.
TEST_P(ResizedWindow, ShowsTheSceneAtEachSize)
{
    const Image first = waitForScene(500, 500);
    ASSERT_TRUE(showsScene(first, 500, 500));

    for (const Size& size : GetParam().sizes) {
        resizeWindow(x(), window, size.width, size.height);
        if (size.width < 100 || size.height < 100) {
            // Too small for the probes; a paint at this size is enough.
            EXPECT_TRUE(waitForRepaint(size.width, size.height)) << "not painted at " << size.width << " x "
                                                                 << size.height;
            continue;
        }
        EXPECT_TRUE(showsScene(waitForScene(size.width, size.height), size.width, size.height))
            << "at " << size.width << " x " << size.height;
    }

    resizeWindow(x(), window, 500, 500);
    EXPECT_TRUE(samePicture(first, waitForScene(500, 500)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResizedWindow, testing::ValuesIn(resizes), caseName<Resizes>);

}  // namespace
