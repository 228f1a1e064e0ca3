// The Windows build's files and Wine, as the tests under Wine start them.
#include "wine_run.h"

#include "program.h"
#include "wait_until.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#ifndef WINE_PATH
#error "WINE_PATH names Wine's launcher"
#endif
#ifndef WINESERVER_PATH
#error "WINESERVER_PATH names Wine's server"
#endif



std::string fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

namespace {

// The harness gives the programs it starts the native tests' home and
// temporary folder; Wine keeps the Windows build's, in which its one
// server has its socket. With another TMPDIR a second server would start
// on the same prefix, with its own copy of the registry and its own
// desktop.
WineCommand inWinesEnvironment(const std::string& executable, const std::vector<std::string>& arguments)
{
    WineCommand command{"/usr/bin/env", {}};
    for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        command.arguments.push_back(std::string(name) + "=" + fromEnvironment(name));
    }
    command.arguments.push_back(executable);
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return command;
}

}  // namespace

WineCommand underWine(const std::string& windowsProgram, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {windowsProgram};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return inWinesEnvironment(WINE_PATH, all);
}

std::string restartWineSession(const std::string& display)
{
    // Its output elsewhere: a server started by a test's program would keep
    // ctest's pipe open long after the test.
    const WineCommand shell = inWinesEnvironment(
        "/bin/sh", {"-c", "\"$0\" -k; \"$0\" -w; { \"$0\" -p && \"$1\" cmd.exe /c exit; } >/dev/null 2>&1 </dev/null",
                    WINESERVER_PATH, WINE_PATH});
    Program program;
    if (!program.start({display, shell.arguments, {}, shell.executable})) {
        return "sh not started";
    }
    const std::optional<int> status = program.waitForExit(std::chrono::seconds(60));
    if (!status) {
        return "Wine's server not restarted within 60 s";
    }
    return describeWaitStatus(*status) == "exited with status 0" ? "" : describeWaitStatus(*status);
}

WineRun runUnderWine(const std::string& display, const std::vector<std::string>& command,
                     std::chrono::seconds timeout)
{
    const WineCommand wine = underWine(command.front(), {command.begin() + 1, command.end()});
    Program program;
    if (!program.start({display, wine.arguments, {}, wine.executable})) {
        return {"not started", ""};
    }
    const std::optional<int> status = program.waitForExit(timeout);
    return {status ? describeWaitStatus(*status) : "killed after " + std::to_string(timeout.count()) + " s",
            program.errorOutput()};
}

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whether a process runs Wine's desktop for this prefix: its command line,
// as Wine sets it, is explorer's with /desktop, and its environment names
// the same WINEPREFIX. An ended one's are empty.
bool isThisPrefixsDesktop(const std::filesystem::path& process, const std::string& prefixSetting)
{
    const std::string commandLine = fileText(process / "cmdline");
    if (commandLine.find("explorer.exe") == std::string::npos ||
        commandLine.find("/desktop") == std::string::npos) {
        return false;
    }
    const std::string environment = fileText(process / "environ");
    for (size_t start = 0; start < environment.size();) {
        const size_t end = std::min(environment.find('\0', start), environment.size());
        if (environment.compare(start, end - start, prefixSetting) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool wineDesktopRuns(const std::string& prefixSetting)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos && isThisPrefixsDesktop(entry.path(), prefixSetting)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool waitForNoWineDesktop(std::chrono::seconds timeout)
{
    const std::string prefixSetting = "WINEPREFIX=" + fromEnvironment("WINEPREFIX");
    return waitUntil([&] { return !wineDesktopRuns(prefixSetting); }, timeout);
}
