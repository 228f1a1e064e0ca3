// Installing: `cmake --install` of this build into a staging prefix puts
// vadrun and vadrun-snapshot in its bin/ and the rest under its share/, and
// the staged vadrun on a private Xvfb opens its window, shows the scene and
// ends on Escape with status 0.
#include "child_process.h"
#include "program_on_x.h"
#include "temporary_directory.h"
#include "x_probes.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(CMAKE_COMMAND_PATH) || !defined(BUILD_DIRECTORY)
#error "CMAKE_COMMAND_PATH and BUILD_DIRECTORY name cmake and the build to install"
#endif

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

testing::AssertionResult isExecutableFile(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::is_regular_file(status)) {
        return testing::AssertionFailure() << file << " is not installed";
    }
    if ((status.permissions() & fs::perms::owner_exec) == fs::perms::none) {
        return testing::AssertionFailure() << file << " is not executable";
    }
    return testing::AssertionSuccess();
}

class StagedInstall : public ProgramOnX {
protected:
    void SetUp() override
    {
        ASSERT_NE(work_.path(), "");
        stage_ = fs::path(work_.path()) / "stage";

        ChildProcess install;
        Spawn spawn;
        spawn.argv = {CMAKE_COMMAND_PATH, "--install", BUILD_DIRECTORY, "--prefix", stage_.string()};
        // A DESTDIR from outside would put the files somewhere else.
        spawn.environment = environmentWithout({"DESTDIR"});
        spawn.errorFile = work_.path() + "/install-errors";
        ASSERT_TRUE(install.start(spawn));
        const std::optional<int> status = install.waitForExit(std::chrono::seconds(30));
        ASSERT_TRUE(status) << "cmake --install still running 30 s later; ended";
        ASSERT_EQ(describeWaitStatus(*status), "exited with status 0") << contents(spawn.errorFile);
    }

    TemporaryDirectory work_{"install"};
    fs::path stage_;
};

TEST_F(StagedInstall, PutsBothProgramsInBin)
{
    EXPECT_TRUE(isExecutableFile(stage_ / "bin" / "vadrun"));
    EXPECT_TRUE(isExecutableFile(stage_ / "bin" / "vadrun-snapshot"));
}

// Everything else goes under the prefix's share/, where desktops, man and
// software centres look for it, with nothing beside it: the Debian copyright
// and changelog are the Debian package's alone.
TEST_F(StagedInstall, PutsTheDesktopFilesAndManualPagesUnderShare)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage_ / "share")) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), stage_).string());
        }
    }
    std::sort(files.begin(), files.end());
    const std::vector<std::string> expected = {
        "share/applications/vadrun.desktop",
        "share/icons/hicolor/128x128/apps/vadrun.png",
        "share/icons/hicolor/16x16/apps/vadrun.png",
        "share/icons/hicolor/256x256/apps/vadrun.png",
        "share/icons/hicolor/32x32/apps/vadrun.png",
        "share/icons/hicolor/48x48/apps/vadrun.png",
        "share/icons/hicolor/64x64/apps/vadrun.png",
        "share/man/man1/vadrun-snapshot.1.gz",
        "share/man/man1/vadrun.1.gz",
        "share/metainfo/vadrun.metainfo.xml",
    };
    EXPECT_EQ(files, expected);
}

TEST_F(StagedInstall, StagedVadrunShowsTheSceneAndEndsOnEscape)
{
    executable = (stage_ / "bin" / "vadrun").string();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(launch());
    std::error_code error;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program.pid()) + "/exe", error), executable)
        << "not the staged program";
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));

    pressKeys(x(), window, {XK_Escape});
    expectCleanExit();
}

}  // namespace
