// The fixture of the tests on a real X server: a private Xvfb (with openbox
// if asked), vadrun on it and its window; teardown ends them all.
#pragma once

#include "case_name.h"
#include "image.h"
#include "program.h"
#include "x_probes.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

class ProgramOnX : public testing::Test {
protected:
    // Each of these fails the test fatally: call them in ASSERT_NO_FATAL_FAILURE.
    void startServer(const XServerOptions& options = {});
    // Starts vadrun (or the executable) on the server and waits until its one
    // window is shown.
    void launch(const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {});
    // Ends it and waits until its window has left the screen.
    void endProgram();

    // Screenshots the window until it shows the scene at this size, or until
    // the timeout passes; gives the last screenshot either way.
    Image waitForScene(int width, int height);

    // Covers the window and waits until the program has painted it again at
    // this size, whatever it paints.
    bool waitForRepaint(int width, int height);

    // Expects the program to end by itself within 2 s, with status 0 and
    // nothing on standard error; one still running is killed.
    void expectCleanExit();

    [[nodiscard]] Display* x() const { return server.connection(); }

    XServer server;
    Program program;
    std::string executable;  // what launch starts; empty: the vadrun of this build
    Window window = 0;
};

// Whether the picture has this size and passes every scene probe; if not,
// the message says what is wrong and where the picture was saved.
testing::AssertionResult showsScene(const Image& picture, int width, int height);

// Whether two pictures are the same, pixel for pixel: no channel of any
// pixel differs by more than tolerance.
testing::AssertionResult samePicture(const Image& expected, const Image& seen, int tolerance = 0);

// Whether the window areas are the same: place and size.
testing::AssertionResult sameArea(const Area& expected, const Area& seen);

// Whether a program's error output is the one line it ends with: it starts
// with "Error", ends with its only newline and names the display.
testing::AssertionResult isOneErrorLine(const std::string& output, const std::string& display);
