// Starting a program with a chosen command line and environment, and reading
// back its exit status, its error output and its CPU time.
#include "program.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#ifndef VADRUN_PATH
#error "VADRUN_PATH names the built program"
#endif
#ifndef TEST_SCRATCH_DIRECTORY
#error "TEST_SCRATCH_DIRECTORY names the folder for the tests' own files"
#endif

Program::Program()
{
    char path[] = TEST_SCRATCH_DIRECTORY "/stderr-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        close(fd);
        errorFile_ = path;
    }
}

Program::~Program()
{
    process_.stop();
    if (!errorFile_.empty()) {
        unlink(errorFile_.c_str());
    }
}

testing::AssertionResult Program::start(const ProgramStart& how)
{
    Spawn spawn;
    spawn.argv = {how.executable.empty() ? VADRUN_PATH : how.executable};
    spawn.argv.insert(spawn.argv.end(), how.arguments.begin(), how.arguments.end());
    spawn.environment = environmentOnDisplay(how.display, how.extraEnvironment);
    spawn.errorFile = errorFile_;
    if (errorFile_.empty() || !process_.start(spawn)) {
        return testing::AssertionFailure() << "cannot start " << spawn.argv[0];
    }
    return testing::AssertionSuccess();
}

std::optional<int> Program::waitForExit(std::chrono::milliseconds timeout)
{
    std::optional<int> status = process_.waitForExit(timeout);
    if (!status) {
        process_.stop();
    }
    return status;
}

std::string Program::errorOutput() const
{
    std::ifstream file(errorFile_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::chrono::milliseconds Program::cpuTime() const
{
    std::ifstream file("/proc/" + std::to_string(process_.pid()) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the fields after it don't.
    // utime and stime are the 14th and 15th fields, the 12th and 13th after it.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 11; ++i) {
        fields >> field;
    }
    long long userTicks = 0;
    long long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    return std::chrono::milliseconds((userTicks + systemTicks) * 1000 / sysconf(_SC_CLK_TCK));
}
