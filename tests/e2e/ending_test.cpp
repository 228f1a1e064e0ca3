// How the program ends: Escape and a close request end it with status 0;
// a display it cannot open a window with ends it with one "Error" line and
// status 1, never with a crash or a hang.
#include "program_on_x.h"
#include "x_probes.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using std::chrono::seconds;

void pressEscape(Display* display, Window window)
{
    pressKeys(display, window, {XK_Escape});
}

struct Ending {
    const char* name;
    WindowManager windowManager;
    void (*end)(Display*, Window);
};

void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

const Ending endings[] = {
    {"escape", WindowManager::none, pressEscape},
    {"escapeUnderOpenbox", WindowManager::openbox, pressEscape},
    {"escapeUnderI3", WindowManager::i3, pressEscape},
    // With no window manager the test sends the request one would send.
    {"deleteWindowRequest", WindowManager::none, sendDeleteWindow},
    {"closedByOpenbox", WindowManager::openbox, askWindowManagerToClose},
    {"closedByI3", WindowManager::i3, askWindowManagerToClose},
};

class EndedProgram : public ProgramOnX, public testing::WithParamInterface<Ending> {};

TEST_P(EndedProgram, ExitsWithStatus0WithinTwoSeconds)
{
    XServerOptions options;
    options.windowManager = GetParam().windowManager;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    ASSERT_NO_FATAL_FAILURE(launch());
    const Area client = clientArea(x(), window);  // i3 tiles it
    ASSERT_TRUE(showsScene(waitForScene(client.width, client.height), client.width, client.height));

    GetParam().end(x(), window);
    expectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(Cases, EndedProgram, testing::ValuesIn(endings), caseName<Ending>);

enum class DisplayVariable {
    unset,
    malformed,      // no display name at all
    missingScreen,  // screen 1 of the test's server, which has only screen 0
    server,         // the test's server itself
};

struct OpeningFailure {
    const char* name;
    DisplayVariable display;
    XServerOptions server;
    std::vector<std::string> environment;
    const char* failure;  // the step the error line must name
};

void PrintTo(const OpeningFailure& c, std::ostream* out) { *out << c.name; }

const OpeningFailure openingFailures[] = {
    {"noDisplayVariable", DisplayVariable::unset, {}, {}, "connecting to the X server"},
    {"malformedDisplayName", DisplayVariable::malformed, {}, {}, "connecting to the X server"},
    {"noSuchScreen", DisplayVariable::missingScreen, {}, {}, "connecting to the X server"},
    // The connection works; what is missing is OpenGL on it.
    {"serverWithoutGlx",
     DisplayVariable::server,
     {"1280x1024x24", {"-extension", "GLX"}, WindowManager::none},
     {},
     "finding OpenGL (GLX)"},
    // Xvfb offers no GLX on an 8-bit screen.
    {"eightBitScreen", DisplayVariable::server, {"640x480x8", {}, WindowManager::none}, {}, "finding OpenGL (GLX)"},
    // Xvfb refuses indirect contexts unless started with +iglx.
    {"contextRefused",
     DisplayVariable::server,
     {},
     {"LIBGL_ALWAYS_INDIRECT=1"},
     "creating the window and its OpenGL context"},
};

class FailedOpening : public ProgramOnX, public testing::WithParamInterface<OpeningFailure> {};

TEST_P(FailedOpening, WritesOneErrorLineAndExitsWithStatus1)
{
    const OpeningFailure& failure = GetParam();
    std::string display;
    if (failure.display == DisplayVariable::malformed) {
        display = "no-such-display";
    } else if (failure.display != DisplayVariable::unset) {
        ASSERT_NO_FATAL_FAILURE(startServer(failure.server));
        display = server.display() + (failure.display == DisplayVariable::missingScreen ? ".1" : "");
    }

    ASSERT_TRUE(program.start({display, {}, failure.environment}));
    const std::optional<int> status = program.waitForExit(seconds(5));
    ASSERT_TRUE(status) << "still running 5 s later; killed. Its error output:\n" << program.errorOutput();
    EXPECT_EQ(describeWaitStatus(*status), "exited with status 1");

    const std::string output = program.errorOutput();
    EXPECT_TRUE(isOneErrorLine(output, display));
    const std::string step = std::string("Error ") + failure.failure + " on display";
    EXPECT_EQ(output.rfind(step, 0), 0U) << "does not name the step \"" << failure.failure << "\":\n" << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedOpening, testing::ValuesIn(openingFailures), caseName<OpeningFailure>);

}  // namespace
