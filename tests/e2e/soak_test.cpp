// A long run of the real program under openbox: a thousand resizes from 1 x 1
// to 1200 x 900, two hundred exposures by another window and fifty iconify
// and restore cycles, played three times. It keeps painting, shows the first
// picture again at 500 x 500, holds on to no memory per event and still ends
// on Escape.
#include "heap_watch.h"
#include "program_on_x.h"
#include "resident_memory.h"
#include "window_actions.h"
#include "x_probes.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Fixed, so that a failure plays again the same way.
constexpr unsigned seed = 1000200050;
constexpr int resizeCount = 1000;
constexpr int exposureCount = 200;
constexpr int iconifyCount = 50;
constexpr int maxWidth = 1200;
constexpr int maxHeight = 900;
// How often the soak stops to see that the program still paints.
constexpr int checkEvery = 100;
// Below this the picture is too small for the probes; a paint is enough.
constexpr int smallestProbed = 200;
// The first round also fills caches and pools that stay; the later ones show
// what each event keeps.
constexpr int rounds = 3;
// What the program may add to its heap in a round after the first: a block
// for each 19 of the round's 1250 events, 26 bytes for each. Rounds of the
// sound program differ by a dozen blocks and a few KiB, loaded or not.
// Something still in flight when the figures are read (a paint that holds
// the renderer's bins, for one) can add hundreds of KiB to one round and
// gives them back in the next; a leak grows the heap in every round.
constexpr std::int64_t allowedHeapBlocks = 64;
constexpr std::int64_t allowedHeapBytes = std::int64_t{32} * 1024;
// The heap is read once it has stayed the same this long.
constexpr milliseconds heapQuiet(200);
constexpr milliseconds heapSettleTimeout = seconds(3);
// Resident memory also tells of pages taken outside malloc, but the pages
// that malloc and Mesa keep or drop vary with the machine's load, by several
// hundred KiB in one round. A leak grows it in every round; noise does not.
constexpr long allowedGrowthKiB = 256;
// AddressSanitizer replaces malloc and holds freed memory in its quarantine,
// so there neither count tells what the program keeps; in that build
// LeakSanitizer checks for leaks at exit instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memoryTellsLeaks = false;
#else
constexpr bool memoryTellsLeaks = true;
#endif
// glibc's malloc raises its mmap threshold whenever a large block is freed,
// so freed frame buffers stay resident and identical rounds differ by
// megabytes. With the threshold and the trim fixed, freed memory goes back
// to the kernel and what stays resident is what the program still holds.
const char* const steadyMalloc = "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=65536:glibc.malloc.trim_threshold=131072";
// The window manager and the server answer within milliseconds; this only
// ends a hang.
constexpr milliseconds actionTimeout = seconds(5);

struct Size {
    int width;
    int height;
};

enum class Action { resize, expose, iconify };

struct Plan {
    std::vector<Action> actions;
    std::vector<Size> sizes;  // one for each resize, in order
};

// The edges of the range first among the sizes, then random ones; every
// action shuffled among the others.
Plan planSoak(unsigned planSeed)
{
    std::mt19937 random(planSeed);
    Plan plan;
    plan.sizes = {{1, 1}, {1, maxHeight}, {maxWidth, 1}, {maxWidth, maxHeight}};
    std::uniform_int_distribution<int> width(1, maxWidth);
    std::uniform_int_distribution<int> height(1, maxHeight);
    while (plan.sizes.size() < resizeCount) {
        plan.sizes.push_back({width(random), height(random)});
    }
    std::shuffle(plan.sizes.begin(), plan.sizes.end(), random);
    plan.actions.insert(plan.actions.end(), resizeCount, Action::resize);
    plan.actions.insert(plan.actions.end(), exposureCount, Action::expose);
    plan.actions.insert(plan.actions.end(), iconifyCount, Action::iconify);
    std::shuffle(plan.actions.begin(), plan.actions.end(), random);
    return plan;
}

class SoakedProgram : public ProgramOnX {
protected:
    void SetUp() override
    {
        XServerOptions options;
        options.windowManager = WindowManager::openbox;
        // Room for the largest client with openbox's frame around it, so
        // that the whole window stays on the screen for XGetImage.
        options.screen = "1600x1200x24";
        ASSERT_NO_FATAL_FAILURE(startServer(options));
        std::vector<std::string> environment = {steadyMalloc};
        if (memoryTellsLeaks) {
            const std::string failure = heap.open(HEAP_RECORD_DIRECTORY);
            ASSERT_EQ(failure, "");
            for (const std::string& variable : heap.environment(HEAP_COUNTER_PATH)) {
                environment.push_back(variable);
            }
        }
        ASSERT_NO_FATAL_FAILURE(launch({}, environment));
        watchWindow(x(), window);
    }

    // Plays every action of the plan in turn; fails fatally at the first one
    // that the server, openbox or the program does not finish in time.
    void play(const Plan& plan)
    {
        std::size_t nextSize = 0;
        for (std::size_t i = 0; i < plan.actions.size(); ++i) {
            const std::string where = "action " + std::to_string(i) + " at " + std::to_string(size.width) +
                                      " x " + std::to_string(size.height);
            switch (plan.actions[i]) {
            case Action::resize:
                size = plan.sizes[nextSize++];
                ASSERT_TRUE(resizeAndWait(x(), window, size.width, size.height, actionTimeout))
                    << where << ": not resized to " << size.width << " x " << size.height << "; it is "
                    << clientArea(x(), window).width << " x " << clientArea(x(), window).height;
                break;
            case Action::expose:
                ASSERT_TRUE(coverAndUncover(x(), window, actionTimeout)) << where << ": no exposure";
                break;
            case Action::iconify:
                ASSERT_TRUE(iconifyAndWait(x(), window, actionTimeout)) << where << ": not iconified";
                ASSERT_TRUE(restoreAndWait(x(), window, actionTimeout)) << where << ": not restored";
                break;
            }
            if ((i + 1) % checkEvery == 0) {
                ASSERT_NO_FATAL_FAILURE(checkPainting(where));
            }
        }
    }

    // The program is alive and paints at the current size within the
    // deadline; big enough, that paint passes the scene's probes.
    void checkPainting(const std::string& where)
    {
        ASSERT_TRUE(program.running()) << where << ": the program ended. Its error output:\n"
                                       << program.errorOutput();
        ASSERT_TRUE(waitForRepaint(size.width, size.height)) << where << ": not painted again within 5 s";
        if (size.width >= smallestProbed && size.height >= smallestProbed) {
            ASSERT_TRUE(showsScene(waitForScene(size.width, size.height), size.width, size.height)) << where;
        }
    }

    Size size = {500, 500};
    HeapWatch heap;
};

struct AfterRound {
    HeapFigures heap;
    long residentKiB;
};

TEST_F(SoakedProgram, KeepsPaintingTheSamePictureInTheSameMemoryAndEndsOnEscape)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    RecordProperty("seed", std::to_string(seed));
    const auto started = std::chrono::steady_clock::now();
    const Image first = waitForScene(500, 500);
    ASSERT_TRUE(showsScene(first, 500, 500));
    const Plan plan = planSoak(seed);

    std::vector<AfterRound> after;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_NO_FATAL_FAILURE(play(plan));
        size = {500, 500};
        ASSERT_TRUE(resizeAndWait(x(), window, 500, 500, actionTimeout));
        ASSERT_TRUE(waitForRepaint(500, 500));
        EXPECT_TRUE(samePicture(first, waitForScene(500, 500)));
        after.push_back({heap.settled(heapQuiet, heapSettleTimeout), residentKiB(program.pid())});
    }
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    RecordProperty("events", static_cast<int>(rounds * plan.actions.size()));
    RecordProperty("soakMilliseconds", std::to_string(took.count()));
    std::printf("soak: %zu events in %lld ms\n", rounds * plan.actions.size(), static_cast<long long>(took.count()));
    for (int round = 0; round < rounds; ++round) {
        const AfterRound& a = after[static_cast<std::size_t>(round)];
        const std::string prefix = "afterRound" + std::to_string(round + 1);
        RecordProperty(prefix + "HeapBlocks", std::to_string(a.heap.blocks));
        RecordProperty(prefix + "HeapBytes", std::to_string(a.heap.bytes));
        RecordProperty(prefix + "ResidentKiB", std::to_string(a.residentKiB));
        std::printf("  after round %d: %lld heap blocks, %lld heap bytes, %ld KiB resident\n", round + 1,
                    static_cast<long long>(a.heap.blocks), static_cast<long long>(a.heap.bytes), a.residentKiB);
    }
    if (memoryTellsLeaks) {
        bool blocksGrewEveryRound = true;
        bool bytesGrewEveryRound = true;
        bool residentGrewEveryRound = true;
        for (std::size_t round = 1; round < after.size(); ++round) {
            const AfterRound& before = after[round - 1];
            const AfterRound& now = after[round];
            blocksGrewEveryRound = blocksGrewEveryRound && now.heap.blocks - before.heap.blocks > allowedHeapBlocks;
            bytesGrewEveryRound = bytesGrewEveryRound && now.heap.bytes - before.heap.bytes > allowedHeapBytes;
            residentGrewEveryRound = residentGrewEveryRound && now.residentKiB - before.residentKiB > allowedGrowthKiB;
        }
        EXPECT_FALSE(blocksGrewEveryRound) << "the program kept more than " << allowedHeapBlocks
                                           << " heap blocks more in every round after the first";
        EXPECT_FALSE(bytesGrewEveryRound) << "the program kept more than " << allowedHeapBytes
                                          << " heap bytes more in every round after the first";
        EXPECT_FALSE(residentGrewEveryRound) << "resident memory grew by more than " << allowedGrowthKiB
                                             << " KiB in every round after the first";
    }

    pressKeys(x(), window, {XK_Escape});
    expectCleanExit();
}

}  // namespace
