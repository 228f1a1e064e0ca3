// What the tests start keeps its files in the build folder: with the test's
// own HOME, XDG folders and Mesa cache pointed at a home of its own, each
// window manager and vadrun drawing under it leave that home empty.
#include "case_name.h"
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

struct Manager {
    const char* name;
    WindowManager manager;
};

void PrintTo(const Manager& c, std::ostream* out) { *out << c.name; }

const Manager managers[] = {
    {"openbox", WindowManager::openbox},
    {"i3", WindowManager::i3},
};

class UsersHome : public ProgramOnX, public testing::WithParamInterface<Manager> {};

TEST_P(UsersHome, StaysEmptyWhileAWindowManagerAndVadrunRun)
{
    const TemporaryDirectory home("home");
    ASSERT_FALSE(home.path().empty());
    for (const auto& variable : homeVariables) {
        ASSERT_EQ(setenv(variable[0], (home.path() + variable[1]).c_str(), 1), 0);
    }

    XServerOptions options;
    options.windowManager = GetParam().manager;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    ASSERT_NO_FATAL_FAILURE(launch());
    // i3 tiles: the scene at whatever size the manager gave the window.
    const Area area = clientArea(x(), window);
    ASSERT_TRUE(showsScene(waitForScene(area.width, area.height), area.width, area.height));
    program.stop();
    server.stop();

    EXPECT_EQ(filesBelow(home.path()), std::vector<std::string>{});
    // They did write: into the home the harness gives them.
    const std::string buildCache = valueIn(environmentWithout({}), "XDG_CACHE_HOME");
    EXPECT_TRUE(fs::exists(buildCache + "/mesa_shader_cache")) << "no shader cache in " << buildCache;
}

INSTANTIATE_TEST_SUITE_P(Managers, UsersHome, testing::ValuesIn(managers), caseName<Manager>);

}  // namespace
