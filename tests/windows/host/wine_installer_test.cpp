// The NSIS installer installed and uninstalled silently under Wine: the
// files, the Start-menu shortcut and the Add/Remove Programs entry are
// there after the one and gone after the other.
#include "child_process.h"
#include "program.h"
#include "temporary_directory.h"
#include "wait_until.h"
#include "wine_run.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

const char uninstallKey[] = R"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vadrun)";

const char shortcut[] = "ProgramData/Microsoft/Windows/Start Menu/Programs/vadrun/Vadrun.lnk";

struct InstalledFile {
    const char* path;  // in the prefix's drive C
};

const InstalledFile installedFiles[] = {
    {"Program Files/vadrun/vadrun.exe"},
    {"Program Files/vadrun/LICENSE.txt"},
    {"Program Files/vadrun/README.txt"},
    {"Program Files/vadrun/Uninstall.exe"},
    {shortcut},
};

// A Windows program under Wine to its end, and what it wrote.
struct WineRun {
    std::string status;
    std::string output;
};

WineRun runUnderWine(const std::string& display, const std::vector<std::string>& command)
{
    const WineCommand wine = underWine(command.front(), {command.begin() + 1, command.end()});
    Program program;
    if (!program.start({display, wine.arguments, {}, wine.executable})) {
        return {"not started", ""};
    }
    // The installer's output goes to the error file only where it has any.
    const std::optional<int> status = program.waitForExit(seconds(60));
    return {status ? describeWaitStatus(*status) : "killed after 60 s", program.errorOutput()};
}

std::string contentsOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The entry's values as `reg query` lists them, or "" with no entry.
std::string uninstallEntry(const std::string& display)
{
    // The harness keeps only a program's error output: reg writes a file.
    const TemporaryDirectory directory("uninstall-entry");
    const fs::path output = fs::path(directory.path()) / "entry.txt";
    const WineRun run = runUnderWine(display, {"cmd.exe", "/c", "reg", "query", uninstallKey, ">",
                                               "Z:" + output.string()});
    return run.status == "exited with status 0" ? contentsOf(output) : "";
}

std::string missingFiles(const fs::path& driveC, bool wanted)
{
    std::string wrong;
    for (const InstalledFile& file : installedFiles) {
        if (fs::exists(driveC / file.path) != wanted) {
            wrong += std::string("\n  ") + file.path;
        }
    }
    return wrong;
}

TEST(WineInstaller, InstallsAndUninstallsSilently)
{
    const std::string installer = fromEnvironment("VADRUN_INSTALLER");
    ASSERT_TRUE(fs::exists(installer)) << "no installer at \"" << installer << "\"";
    const fs::path driveC = fs::path(fromEnvironment("WINEPREFIX")) / "drive_c";
    // NSIS's silent installer still opens Windows' user interface.
    XvfbServer server;
    ASSERT_EQ(server.start(), "");

    const WineRun install = runUnderWine(server.display(), {installer, "/S"});
    ASSERT_EQ(install.status, "exited with status 0") << install.output;
    EXPECT_EQ(missingFiles(driveC, true), "") << "missing after installing:";
    const std::string entry = uninstallEntry(server.display());
    const std::string values[] = {
        "DisplayName    REG_SZ    vadrun",
        std::string("DisplayVersion    REG_SZ    ") + VADRUN_VERSION,
        "Publisher    REG_SZ    The vadrun developers",
        R"(DisplayIcon    REG_SZ    C:\Program Files\vadrun\vadrun.exe)",
        "UninstallString    REG_SZ    ",
    };
    for (const std::string& value : values) {
        EXPECT_NE(entry.find(value), std::string::npos) << "no \"" << value << "\" in the entry:\n" << entry;
    }
    // The shortcut starts the installed exe, and so shows its icon.
    EXPECT_NE(contentsOf(driveC / shortcut).find(R"(C:\Program Files\vadrun\vadrun.exe)"), std::string::npos)
        << R"(the shortcut names no C:\Program Files\vadrun\vadrun.exe)";

    // The uninstaller copies itself away and runs from there: its end is
    // seen in what it removes.
    const WineRun uninstall = runUnderWine(server.display(), {"C:/Program Files/vadrun/Uninstall.exe", "/S"});
    ASSERT_EQ(uninstall.status, "exited with status 0") << uninstall.output;
    EXPECT_TRUE(waitUntil([&] { return missingFiles(driveC, false).empty(); }, seconds(30)))
        << "still there after uninstalling:" << missingFiles(driveC, false);
    EXPECT_FALSE(fs::exists(driveC / "Program Files/vadrun"));
    EXPECT_EQ(uninstallEntry(server.display()), "") << "the Add/Remove Programs entry is still there";
}

}  // namespace
