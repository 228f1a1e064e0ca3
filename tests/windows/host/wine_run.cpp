// The Windows build's files and Wine, as the tests under Wine start them.
#include "wine_run.h"

#include <cstdlib>

#ifndef WINE_PATH
#error "WINE_PATH names Wine's launcher"
#endif

std::string fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

WineCommand underWine(const std::string& windowsProgram, const std::vector<std::string>& arguments)
{
    WineCommand command{WINE_PATH, {windowsProgram}};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return command;
}
