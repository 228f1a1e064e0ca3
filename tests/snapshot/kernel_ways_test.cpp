// vadrun-snapshot on each kernel's way to a file: a new picture's mode
// follows the umask, and a failure at any step after the temporary file was
// made (writing it, syncing it, naming it, renaming it, drawing the frame)
// leaves no temporary file and an old picture as it was.
#include "kernel_ways.h"
#include "png_file.h"
#include "snapshot_run.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifndef GL_FAULTS
#error "GL_FAULTS names the preloaded library that fails the frame"
#endif

namespace {

class SnapshotOnKernel : public testing::TestWithParam<KernelWay> {
protected:
    void SetUp() override
    {
        ASSERT_NE(folder_.path(), "");
        // As the kernel names it in /proc, where the shim compares it.
        char real[PATH_MAX];
        ASSERT_NE(realpath(folder_.path().c_str(), real), nullptr);
        directory = real;
        target = directory + "/picture.png";
    }

    // Status, or -1 if the tool did not exit.
    int run(const std::vector<std::string>& libraries, const std::vector<std::string>& more)
    {
        SnapshotStart start{{target, "20", "10"}};
        start.environment = environmentOn(GetParam(), libraries, more);
        const SnapshotRun done = runSnapshot(start);
        errors = done.errors;
        return done.waitStatus >= 0 && WIFEXITED(done.waitStatus) ? WEXITSTATUS(done.waitStatus) : -1;
    }

    std::string directory;
    std::string target;
    std::string errors;

private:
    TemporaryDirectory folder_{"snapshot-kernel"};
};

TEST_P(SnapshotOnKernel, MakesANewPictureWithTheModeTheUmaskLeaves)
{
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    for (const Case& c : {Case{022, 0644}, Case{077, 0600}, Case{0, 0666}}) {
        char name[16];
        std::snprintf(name, sizeof name, "umask %04o", static_cast<unsigned>(c.umask));
        SCOPED_TRACE(name);
        const mode_t before = umask(c.umask);
        const int status = run({}, {});
        umask(before);
        EXPECT_EQ(status, 0) << errors;
        EXPECT_EQ(readPng(target).width, 20);
        struct stat made = {};
        ASSERT_EQ(stat(target.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, c.mode);
        EXPECT_EQ(filesIn(directory), std::vector<std::string>{"picture.png"});
        std::remove(target.c_str());
    }
}

TEST_P(SnapshotOnKernel, LeavesNoTemporaryFileAndTheOldPictureWhenAFileStepFails)
{
    const KernelWay& way = GetParam();
    for (const char* step : {"write", "fsync", "link", "rename"}) {
        for (const bool old : {false, true}) {
            const std::string name = std::string(step) + (old ? " over an old file" : " of a new file");
            // Only O_TMPFILE's file is linked; a new one needs no rename there.
            const std::string taken = step;
            if ((taken == "link" && !way.tmpfile) || (taken == "rename" && way.tmpfile && !old)) {
                continue;
            }
            SCOPED_TRACE(name);
            if (old) {
                std::ofstream(target) << "old";
            }
            EXPECT_EQ(run({FILE_FAULTS}, {std::string("VADRUN_FAULT_STEP=") + step, "VADRUN_FAULT_DIRECTORY=" + directory}), 2);
            EXPECT_TRUE(isOneMessage(errors, "cannot write " + target));
            EXPECT_EQ(filesIn(directory), old ? std::vector<std::string>{"picture.png"} : std::vector<std::string>{});
            if (old) {
                EXPECT_EQ(contentsOf(target), "old");
            }
            std::remove(target.c_str());
        }
    }
}

// The driver fails inside the frame: the line names the drawing and the
// cause, the status is rendering's.
TEST_P(SnapshotOnKernel, ReportsAFailingFrameAsTheDrawingWithStatus1)
{
    struct Case {
        const char* fault;
        const char* mentions;
    };
    const Case cases[] = {
        {"error", "cannot render 20 x 10: drawing the frame failed: GL_OUT_OF_MEMORY"},
        {"bad_alloc", "cannot render 20 x 10: drawing the frame failed: out of memory"},
    };
    for (const Case& c : cases) {
        for (const bool old : {false, true}) {
            SCOPED_TRACE(std::string(c.fault) + (old ? " over an old file" : ""));
            if (old) {
                std::ofstream(target) << "old";
            }
            EXPECT_EQ(run({GL_FAULTS}, {std::string("VADRUN_FAULT_GL=") + c.fault}), 1);
            EXPECT_TRUE(isOneMessage(errors, c.mentions));
            EXPECT_EQ(filesIn(directory), old ? std::vector<std::string>{"picture.png"} : std::vector<std::string>{});
            if (old) {
                EXPECT_EQ(contentsOf(target), "old");
            }
            std::remove(target.c_str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SnapshotOnKernel, testing::ValuesIn(kernelWays), caseName<KernelWay>);

}  // namespace
