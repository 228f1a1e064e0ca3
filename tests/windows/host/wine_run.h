// What the Windows tests take from the Windows build that runs them: the
// exe, the installer and the Wine prefix, named in their environment.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// The value of the variable, or "" if it is unset.
std::string fromEnvironment(const char* name);

// `wine PATH` as the harness starts a program: the executable and its
// arguments, in Wine's own environment.
struct WineCommand {
    std::string executable;
    std::vector<std::string> arguments;
};

WineCommand underWine(const std::string& windowsProgram, const std::vector<std::string>& arguments = {});

// A Windows program under Wine to its end, and what it wrote to standard error.
struct WineRun {
    std::string status;  // as describeWaitStatus gives it, or why there is none
    std::string output;
};

// Runs command (the Windows program, then its arguments) on the X display,
// none if it is "", for at most timeout.
WineRun runUnderWine(const std::string& display, const std::vector<std::string>& command,
                     std::chrono::seconds timeout = std::chrono::seconds(60));


// Waits until no Wine desktop of this prefix runs. Wine's desktop is a
// process of its own, started by the first program that needs it, with
// that program's display, and gone about a second after the last one: a
// window test started before the last test's desktop is gone gets that
// desktop, whose display may be gone or absent, and "Error creating the
// window". False if one still runs after the timeout.
bool waitForNoWineDesktop(std::chrono::seconds timeout = std::chrono::seconds(30));

// Ends every Wine process of the prefix and starts its server and services
// again on the display, as the wine.start test does with none: like
// signing out and in again on Windows, the new session reads the prefix's
// settings anew, and its services take the screen of that display. Empty
// on success, otherwise what failed.
std::string restartWineSession(const std::string& display);
