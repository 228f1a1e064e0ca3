// The NSIS installer installed and uninstalled silently under Wine: the
// files, the Start-menu shortcut and the Add/Remove Programs entry are
// there after the one, and after the other drive C and the registry hold
// nothing that was not there before.
#include "child_process.h"
#include "program.h"
#include "temporary_directory.h"
#include "wine_run.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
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

std::string missingFiles(const fs::path& driveC)
{
    std::string missing;
    for (const InstalledFile& file : installedFiles) {
        if (!fs::exists(driveC / file.path)) {
            missing += std::string("\n  ") + file.path;
        }
    }
    return missing;
}

// Every file and folder in drive C but the temporary folders, which Wine
// and NSIS's plug-ins fill and empty as they run; none if it is unread.
std::set<std::string> entriesOf(const fs::path& driveC)
{
    std::set<std::string> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(driveC, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name == "Temp" || name == "temp") {
            entry.disable_recursion_pending();
            continue;
        }
        entries.insert(entry->path().lexically_relative(driveC).generic_string());
    }
    return error ? std::set<std::string>() : entries;
}

// The registry's key names under HKLM\Software and HKCU\Software, or none
// if either is unread.
std::set<std::string> registryKeys(const std::string& display)
{
    std::set<std::string> keys;
    const TemporaryDirectory directory("registry");
    for (const char* root : {R"(HKLM\Software)", R"(HKCU\Software)"}) {
        const fs::path file = fs::path(directory.path()) / (std::string(root, 4) + ".reg");
        if (runUnderWine(display, {"reg", "export", root, "Z:" + file.string(), "/y"}).status !=
            "exited with status 0") {
            return {};
        }
        // reg writes UTF-16; the key names here are ASCII.
        std::string text;
        for (const char c : contentsOf(file)) {
            if (c != '\0') {
                text += c;
            }
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
                keys.insert(line.substr(1, line.size() - 2));
            }
        }
    }
    return keys;
}

std::string added(const std::set<std::string>& before, const std::set<std::string>& after)
{
    std::string list;
    for (const std::string& entry : after) {
        if (before.count(entry) == 0) {
            list += "\n  " + entry;
        }
    }
    return list;
}

TEST(WineInstaller, InstallsAndUninstallsSilently)
{
    const std::string installer = fromEnvironment("VADRUN_INSTALLER");
    ASSERT_TRUE(fs::exists(installer)) << "no installer at \"" << installer << "\"";
    const fs::path driveC = fs::path(fromEnvironment("WINEPREFIX")) / "drive_c";
    ASSERT_TRUE(waitForNoWineDesktop()) << "the last test's Wine desktop still runs";
    // NSIS's silent installer still opens Windows' user interface.
    XvfbServer server;
    ASSERT_EQ(server.start(), "");

    const std::set<std::string> filesBefore = entriesOf(driveC);
    const std::set<std::string> keysBefore = registryKeys(server.display());
    ASSERT_FALSE(filesBefore.empty() || keysBefore.empty()) << "drive C or the registry unread";

    const WineRun install = runUnderWine(server.display(), {installer, "/S"});
    ASSERT_EQ(install.status, "exited with status 0") << install.output;
    EXPECT_EQ(missingFiles(driveC), "") << "missing after installing:";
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

    // Started as Add/Remove Programs starts it, the uninstaller copies itself
    // away, starts the copy and returns at once. Doing that here, with the
    // copy outside drive C, gives the copy's end to wait for. NSIS takes the
    // folder after "_?=" unquoted to the line's end, and Wine quotes an
    // argument with a space: so the folder goes as its words.
    const TemporaryDirectory directory("uninstaller");
    const fs::path uninstaller = fs::path(directory.path()) / "Uninstall.exe";
    std::error_code copied;
    fs::copy_file(driveC / "Program Files/vadrun/Uninstall.exe", uninstaller, copied);
    ASSERT_FALSE(copied) << "no uninstaller to copy: " << copied.message();
    const WineRun uninstall =
        runUnderWine(server.display(), {uninstaller.string(), "/S", R"(_?=C:\Program)", R"(Files\vadrun)"});
    ASSERT_EQ(uninstall.status, "exited with status 0") << uninstall.output;
    const std::set<std::string> filesAfter = entriesOf(driveC);
    const std::set<std::string> keysAfter = registryKeys(server.display());
    ASSERT_FALSE(filesAfter.empty() || keysAfter.empty()) << "drive C or the registry unread";
    const std::string files = added(filesBefore, filesAfter);
    EXPECT_TRUE(files.empty()) << "left in drive C after uninstalling:" << files;
    const std::string keys = added(keysBefore, keysAfter);
    EXPECT_TRUE(keys.empty()) << "left in the registry after uninstalling:" << keys;
}

}  // namespace
