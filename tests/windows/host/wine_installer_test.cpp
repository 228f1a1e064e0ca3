// The NSIS installer installed and uninstalled silently under Wine: the
// files, the Start-menu shortcut and the Add/Remove Programs entry are
// there after the one, and after the other drive C and the registry hold
// nothing that was not there before. Installed again, into the same folder
// or another, it leaves one copy; uninstalled while the program runs, it
// stops and removes nothing.
#include "child_process.h"
#include "program.h"
#include "temporary_directory.h"
#include "wine_run.h"
#include "wait_until.h"
#include "x_probes.h"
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

const char shortcut[] = "ProgramData/Microsoft/Windows/Start Menu/Programs/Vadrun/Vadrun.lnk";

// The folders the tests install into, as Windows names them and as drive C
// holds them.
struct Folder {
    const char* windows;
    const char* inDriveC;
};

const Folder defaultFolder = {R"(C:\Program Files\vadrun)", "Program Files/vadrun"};
const Folder customFolder = {R"(C:\My Programs\vadrun)", "My Programs/vadrun"};
const Folder otherFolder = {R"(C:\Other Place\vadrun)", "Other Place/vadrun"};

const char* const folderFiles[] = {"vadrun.exe", "vadrun.com", "LICENSE.txt", "README.txt", "Uninstall.exe"};

// A path as words: Wine quotes an argument with a space, and NSIS takes the
// folder after "/D=" or "_?=" unquoted to the line's end.
std::vector<std::string> asWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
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

std::string missingFiles(const fs::path& driveC, const Folder& folder)
{
    std::string missing;
    for (const char* file : folderFiles) {
        if (!fs::exists(driveC / folder.inDriveC / file)) {
            missing += std::string("\n  ") + folder.inDriveC + "/" + file;
        }
    }
    if (!fs::exists(driveC / shortcut)) {
        missing += std::string("\n  ") + shortcut;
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

class WineInstaller : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(installer)) << "no installer at \"" << installer << "\"";
        ASSERT_TRUE(waitForNoWineDesktop()) << "the last test's Wine desktop still runs";
        // NSIS's silent installer still opens Windows' user interface.
        ASSERT_EQ(server.start(), "");
        filesBefore = entriesOf(driveC);
        keysBefore = registryKeys(server.display());
        ASSERT_FALSE(filesBefore.empty() || keysBefore.empty()) << "drive C or the registry unread";
    }

    // The silent installer, into the folder if there is one.
    WineRun install(const Folder* folder = nullptr)
    {
        std::vector<std::string> command = {installer, "/S"};
        if (folder != nullptr) {
            const std::vector<std::string> words = asWords(std::string("/D=") + folder->windows);
            command.insert(command.end(), words.begin(), words.end());
        }
        return runUnderWine(server.display(), command);
    }

    // Started as Add/Remove Programs starts it, the uninstaller copies
    // itself away, starts the copy and returns at once. Doing that here,
    // with the copy outside drive C, gives the copy's end to wait for.
    WineRun uninstall(const Folder& folder)
    {
        const TemporaryDirectory directory("uninstaller");
        const fs::path uninstaller = fs::path(directory.path()) / "Uninstall.exe";
        std::error_code copied;
        fs::copy_file(driveC / folder.inDriveC / "Uninstall.exe", uninstaller, copied);
        if (copied) {
            return {"no uninstaller to copy: " + copied.message(), ""};
        }
        std::vector<std::string> command = {uninstaller.string(), "/S"};
        const std::vector<std::string> words = asWords(std::string("_?=") + folder.windows);
        command.insert(command.end(), words.begin(), words.end());
        return runUnderWine(server.display(), command);
    }

    void expectNothingLeft()
    {
        const std::set<std::string> filesAfter = entriesOf(driveC);
        const std::set<std::string> keysAfter = registryKeys(server.display());
        ASSERT_FALSE(filesAfter.empty() || keysAfter.empty()) << "drive C or the registry unread";
        const std::string files = added(filesBefore, filesAfter);
        EXPECT_TRUE(files.empty()) << "left in drive C after uninstalling:" << files;
        const std::string keys = added(keysBefore, keysAfter);
        EXPECT_TRUE(keys.empty()) << "left in the registry after uninstalling:" << keys;
    }

    const std::string installer = fromEnvironment("VADRUN_INSTALLER");
    const fs::path driveC = fs::path(fromEnvironment("WINEPREFIX")) / "drive_c";
    XvfbServer server;
    std::set<std::string> filesBefore;
    std::set<std::string> keysBefore;
};

TEST_F(WineInstaller, InstallsAndUninstallsSilently)
{
    const WineRun installed = install();
    ASSERT_EQ(installed.status, "exited with status 0") << installed.output;
    EXPECT_EQ(missingFiles(driveC, defaultFolder), "") << "missing after installing:";
    const std::string entry = uninstallEntry(server.display());
    // One name, the one the shortcut and the window show.
    const std::string values[] = {
        "DisplayName    REG_SZ    Vadrun",
        std::string("DisplayVersion    REG_SZ    ") + VADRUN_VERSION,
        "Publisher    REG_SZ    The vadrun developers",
        R"(DisplayIcon    REG_SZ    C:\Program Files\vadrun\vadrun.exe)",
        R"(InstallLocation    REG_SZ    C:\Program Files\vadrun)",
        "EstimatedSize    REG_DWORD    0x",
        "UninstallString    REG_SZ    ",
    };
    for (const std::string& value : values) {
        EXPECT_NE(entry.find(value), std::string::npos) << "no \"" << value << "\" in the entry:\n" << entry;
    }
    EXPECT_EQ(entry.find("EstimatedSize    REG_DWORD    0x0\r"), std::string::npos) << "a size of 0:\n" << entry;
    // The shortcut starts the installed exe, and so shows its icon.
    EXPECT_NE(contentsOf(driveC / shortcut).find(R"(C:\Program Files\vadrun\vadrun.exe)"), std::string::npos)
        << R"(the shortcut names no C:\Program Files\vadrun\vadrun.exe)";

    const WineRun uninstalled = uninstall(defaultFolder);
    ASSERT_EQ(uninstalled.status, "exited with status 0") << uninstalled.output;
    expectNothingLeft();
}

// The second install of each pair: without a folder it offers the last
// one's again; into another it removes the first copy.
struct Reinstall {
    const char* name;
    const Folder* second;  // null: none given
    const Folder* kept;
};

void PrintTo(const Reinstall& reinstall, std::ostream* out)
{
    *out << reinstall.name;
}

// The folders' parents are the person's, there before and after: the
// uninstaller removes its own folder only.
class WineReinstall : public WineInstaller, public testing::WithParamInterface<Reinstall> {
protected:
    void SetUp() override
    {
        for (const Folder* folder : {&customFolder, &otherFolder}) {
            fs::create_directories((driveC / folder->inDriveC).parent_path());
        }
        WineInstaller::SetUp();
    }
    void TearDown() override
    {
        for (const Folder* folder : {&customFolder, &otherFolder}) {
            std::error_code ignored;
            fs::remove((driveC / folder->inDriveC).parent_path(), ignored);
        }
    }
};

TEST_P(WineReinstall, LeavesOneCopyAndOneEntry)
{
    const WineRun first = install(&customFolder);
    ASSERT_EQ(first.status, "exited with status 0") << first.output;
    const WineRun second = install(GetParam().second);
    ASSERT_EQ(second.status, "exited with status 0") << second.output;

    const Folder& kept = *GetParam().kept;
    EXPECT_EQ(missingFiles(driveC, kept), "") << "missing after installing again:";
    for (const Folder* folder : {&defaultFolder, &customFolder, &otherFolder}) {
        if (folder != &kept) {
            EXPECT_FALSE(fs::exists(driveC / folder->inDriveC)) << "a second copy in " << folder->windows;
        }
    }
    const std::string entry = uninstallEntry(server.display());
    EXPECT_NE(entry.find(std::string("InstallLocation    REG_SZ    ") + kept.windows), std::string::npos)
        << "the entry is not the kept copy's:\n" << entry;

    const WineRun uninstalled = uninstall(kept);
    ASSERT_EQ(uninstalled.status, "exited with status 0") << uninstalled.output;
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Folders, WineReinstall,
                         testing::Values(Reinstall{"noFolder", nullptr, &customFolder},
                                         Reinstall{"anotherFolder", &otherFolder, &otherFolder}),
                         [](const testing::TestParamInfo<Reinstall>& info) { return info.param.name; });

// Windows cannot remove a running program's files: the uninstaller says so
// and stops with a failing status, before it removes anything, or it
// succeeds and leaves nothing; never success with files left.
TEST_F(WineInstaller, UninstallWhileItRunsStopsOrLeavesNothing)
{
    const WineRun installed = install();
    ASSERT_EQ(installed.status, "exited with status 0") << installed.output;
    Program running;
    const WineCommand command = underWine(std::string(defaultFolder.windows) + R"(\vadrun.exe)");
    ASSERT_TRUE(running.start({server.display(), command.arguments, {}, command.executable}));
    ASSERT_TRUE(waitUntil([&] { return !clientWindows(server.connection()).empty(); }, seconds(60)))
        << "the installed program showed no window; its error output:\n" << running.errorOutput();

    const WineRun whileRunning = uninstall(defaultFolder);
    if (whileRunning.status == "exited with status 0") {
        expectNothingLeft();
    } else {
        EXPECT_EQ(whileRunning.status, "exited with status 2") << whileRunning.output;
        EXPECT_EQ(missingFiles(driveC, defaultFolder), "") << "removed though it stopped:";
        EXPECT_NE(uninstallEntry(server.display()), "") << "the entry went though the files stayed";
    }
    running.stop();
    if (whileRunning.status != "exited with status 0") {
        const WineRun uninstalled = uninstall(defaultFolder);
        ASSERT_EQ(uninstalled.status, "exited with status 0") << uninstalled.output;
        expectNothingLeft();
    }
}

}  // namespace
