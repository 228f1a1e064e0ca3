// What the tests start keeps its files in the build folder: with the test's
// own HOME, XDG folders and Mesa cache pointed at a home of its own, openbox
// and vadrun drawing under it leave that home empty.
#include "child_process.h"
#include "program_on_x.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where each of these would put the programs' files: openbox's log,
// fontconfig's cache, Mesa's shader cache, a window manager's autostart.
const char* const homeVariables[][2] = {
    {"HOME", ""},
    {"XDG_CACHE_HOME", "/.cache"},
    {"XDG_CONFIG_HOME", "/.config"},
    {"XDG_DATA_HOME", "/.local/share"},
    {"MESA_SHADER_CACHE_DIR", "/mesa"},
};

std::vector<std::string> filesBelow(const std::string& directory)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(directory, error)) {
        paths.push_back(entry.path().string());
    }
    return paths;
}

std::string valueIn(const std::vector<std::string>& environment, const std::string& name)
{
    for (const std::string& assignment : environment) {
        if (assignment.rfind(name + "=", 0) == 0) {
            return assignment.substr(name.size() + 1);
        }
    }
    return "";
}

class UsersHome : public ProgramOnX {};

TEST_F(UsersHome, StaysEmptyWhileOpenboxAndVadrunRun)
{
    const TemporaryDirectory home("home");
    ASSERT_FALSE(home.path().empty());
    for (const auto& variable : homeVariables) {
        ASSERT_EQ(setenv(variable[0], (home.path() + variable[1]).c_str(), 1), 0);
    }

    XServerOptions options;
    options.windowManager = true;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(showsScene(waitForScene(500, 500), 500, 500));
    program.stop();
    server.stop();

    EXPECT_EQ(filesBelow(home.path()), std::vector<std::string>{});
    // They did write: into the home the harness gives them.
    const std::string buildHome = valueIn(environmentWithout({}), "XDG_CACHE_HOME");
    EXPECT_TRUE(fs::exists(buildHome + "/openbox/openbox.log")) << "no openbox log in " << buildHome;
}

}  // namespace
