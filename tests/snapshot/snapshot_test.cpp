// vadrun-snapshot as a user runs it: what it writes for good arguments, and
// for bad ones its one line on standard error, status 2 and no file at all.
#include "png_file.h"
#include "program.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
};

Outcome runSnapshot(const std::vector<std::string>& arguments)
{
    Outcome run;
    Program snapshot;
    if (!snapshot.start({"", arguments, {}, VADRUN_SNAPSHOT})) {
        return run;
    }
    const std::optional<int> status = snapshot.waitForExit(std::chrono::seconds(10));
    run.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    run.errors = snapshot.errorOutput();
    return run;
}

std::vector<std::string> filesIn(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(listing);
    return names;
}

class Snapshot : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(directory(), ""); }

    [[nodiscard]] const std::string& directory() const { return directory_.path(); }

private:
    TemporaryDirectory directory_{"snapshot-test"};
};

TEST_F(Snapshot, WritesAPngOfTheGivenOrDefaultSize)
{
    struct Case {
        std::vector<std::string> size;
        int width;
        int height;
    };
    const Case cases[] = {{{}, 500, 500}, {{"640", "480"}, 640, 480}, {{"1", "1"}, 1, 1}, {{"007", "9"}, 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.empty() ? "default size" : c.size[0] + " x " + c.size[1]);
        std::vector<std::string> arguments = {directory() + "/picture.png"};
        arguments.insert(arguments.end(), c.size.begin(), c.size.end());
        const Outcome run = runSnapshot(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        const Image picture = readPng(directory() + "/picture.png");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(filesIn(directory()), std::vector<std::string>{"picture.png"}) << "a temporary file was left";
    }
}

TEST_F(Snapshot, ReportsBadArgumentsOnOneLineWithStatus2AndWritesNothing)
{
    const std::string target = directory() + "/picture.png";
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {{}, "usage"},
        {{target, "500"}, "usage"},
        {{target, "500", "500", "1"}, "usage"},
        {{target, "0", "500"}, "\"0\""},
        {{target, "500", "0"}, "\"0\""},
        {{target, "-5", "500"}, "\"-5\""},
        {{target, "+5", "500"}, "\"+5\""},
        {{target, "5.5", "500"}, "\"5.5\""},
        {{target, "1e3", "500"}, "\"1e3\""},
        {{target, "500", "abc"}, "\"abc\""},
        {{target, "500", ""}, "\"\""},
        {{target, " 500", "500"}, "\" 500\""},
        {{target, "99999999999999999999", "500"}, "\"99999999999999999999\""},
        {{directory() + "/missing/picture.png"}, "cannot write"},
        {{directory()}, "cannot write"},
    };
    for (const Case& c : cases) {
        std::ostringstream name;
        for (const std::string& argument : c.arguments) {
            name << '[' << argument << "] ";
        }
        SCOPED_TRACE(name.str());
        const Outcome run = runSnapshot(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors.rfind("vadrun-snapshot: ", 0), 0U) << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "not one line: " << run.errors;
        EXPECT_NE(run.errors.find(c.mentions), std::string::npos) << run.errors;
        EXPECT_EQ(filesIn(directory()), std::vector<std::string>{});
    }
}

TEST_F(Snapshot, LeavesAnExistingFileAloneWhenTheArgumentsAreBad)
{
    const std::string target = directory() + "/picture.png";
    std::ofstream(target) << "kept";
    EXPECT_EQ(runSnapshot({target, "0", "0"}).status, 2);
    std::ifstream kept(target);
    const std::string contents((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "kept");
    EXPECT_EQ(filesIn(directory()), std::vector<std::string>{"picture.png"});
}

}  // namespace
