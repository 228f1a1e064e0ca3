// What the Windows tests take from the Windows build that runs them: the
// exe, the installer and the Wine prefix, named in their environment.
#pragma once

#include <string>
#include <vector>

// The value of the variable, or "" if it is unset.
std::string fromEnvironment(const char* name);

// `wine PATH` as the harness starts a program: the executable and its arguments.
struct WineCommand {
    std::string executable;
    std::vector<std::string> arguments;
};

WineCommand underWine(const std::string& windowsProgram, const std::vector<std::string>& arguments = {});
