// vadrun-snapshot short of address space (RLIMIT_AS in the child), from
// limits where llvmpipe itself cannot start to ones where only the largest
// buffers fail. Every run ends with the tool's one line, a non-zero status
// and no file, or with a picture that passes the scene's probes; never a
// wrong picture with status 0, an uncaught exception or a temporary file.
// Mesa may die of a signal at low limits (llvmpipe reserves address space
// for its threads and LLVM aborts when it runs out), or hang when only some
// of its rasterizer threads could start; that death, or the kill that ends
// the hang, must leave nothing behind either, and each run's ending is
// printed to record it.
#include "png_file.h"
#include "scene_probes.h"
#include "snapshot_run.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Pressure {
    int width = 0;
    int height = 0;
    int megabytes = 0;      // the address-space limit, in MiB as ulimit -v counts
    bool oldFile = false;  // a picture.png is there before; a failed run keeps it as it was
    // So short that llvmpipe may start only some of its threads, and then
    // wait for the others for ever (about one run in sixty at 1 GiB).
    bool driverMayHang = false;
};

// The longest sound runs are the 16384 x 16384 pictures that succeed: on
// 2 cores (taskset -c 0,1) with a CPU hog on each they took 18 to 24 s, so
// 90 s leaves about four times the slowest measured. One still going after
// this has hung.
constexpr std::chrono::seconds hangAfter(90);

void expectNoFalseSuccess(const Pressure& p)
{
    const std::string size = std::to_string(p.width) + " x " + std::to_string(p.height);
    const std::string name =
        size + " under " + std::to_string(p.megabytes) + " MiB" + (p.oldFile ? ", over an old file" : "");
    SCOPED_TRACE(name);
    const TemporaryDirectory folder("snapshot-pressure");
    ASSERT_NE(folder.path(), "");
    SnapshotStart start{{folder.path() + "/picture.png", std::to_string(p.width), std::to_string(p.height)}};
    start.addressSpace = static_cast<unsigned long long>(p.megabytes) << 20U;
    start.longest = hangAfter;
    const std::string oldContents = "an older picture";
    if (p.oldFile) {
        std::ofstream(folder.path() + "/picture.png") << oldContents;
    }

    const SnapshotRun run = runSnapshot(start);

    std::printf("%s: %s; %s", name.c_str(), describe(run).c_str(), run.errors.empty() ? "\n" : run.errors.c_str());
    // A hang that was killed goes on to the checks of what is left on disk.
    if (!run.hung || !p.driverMayHang) {
        ASSERT_GE(run.waitStatus, 0) << "it " << describe(run);
    }
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.find("terminate called"), std::string::npos) << "an uncaught exception: " << run.errors;
    const bool exited = run.waitStatus >= 0 && WIFEXITED(run.waitStatus);
    if (exited && WEXITSTATUS(run.waitStatus) == 0) {
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"picture.png"});
        const Image picture = readPng(folder.path() + "/picture.png");
        ASSERT_EQ(picture.width, p.width);
        ASSERT_EQ(picture.height, p.height);
        const std::vector<std::string> failures = checkResizedScenePicture(picture);
        EXPECT_TRUE(failures.empty()) << "status 0 with a wrong picture; first failing probe: " << failures.front();
        return;
    }
    if (exited) {
        EXPECT_EQ(WEXITSTATUS(run.waitStatus), 1) << run.errors;
        const std::string line = "vadrun-snapshot: cannot render " + size + ": ";
        EXPECT_EQ(run.errors.rfind(line, 0), 0U) << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "not one line: " << run.errors;
    }
    if (p.oldFile) {
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"picture.png"}) << "a temporary file was left";
        EXPECT_EQ(contentsOf(folder.path() + "/picture.png"), oldContents);
    } else {
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{}) << "a file or a temporary file was left";
    }
}

class SnapshotUnderMemoryPressure : public testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves terabytes of shadow memory at start, so
        // under any of these limits the tool would fail before main.
        GTEST_SKIP() << "address-space limits cannot apply to a program built with AddressSanitizer";
#endif
    }
};

TEST_F(SnapshotUnderMemoryPressure, DefaultSizeWhereLlvmpipeBarelyStarts)
{
    for (const Pressure& p : {Pressure{500, 500, 1024, false, true}, Pressure{500, 500, 1229, false, true},
                              Pressure{500, 500, 1229, true, true}, Pressure{500, 500, 1536}, Pressure{500, 500, 3072}}) {
        expectNoFalseSuccess(p);
    }
}

TEST_F(SnapshotUnderMemoryPressure, LargePictureWhereTheToolsOwnBuffersFail)
{
    for (const Pressure& p : {Pressure{8192, 8192, 1843}, Pressure{8192, 8192, 2458}, Pressure{8192, 8192, 2458, true},
                              Pressure{8192, 8192, 3072}}) {
        expectNoFalseSuccess(p);
    }
}

// Under 768 MiB the tool's own 768 MiB of pixels cannot be had at all.
TEST_F(SnapshotUnderMemoryPressure, LargestPictureWhereOpenGLRunsOut)
{
    for (const Pressure& p : {Pressure{16384, 16384, 768}, Pressure{16384, 16384, 3584}, Pressure{16384, 16384, 4608}}) {
        expectNoFalseSuccess(p);
    }
}

}  // namespace
